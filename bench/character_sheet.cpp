// One rebuild of the character sheet (header, every section, the health line
// and the posed figure) for a character with an item in every slot, while the
// largest change-equipment view is showing: the goal is at most 8 ms, half a
// frame.

#include <benchmark/benchmark.h>

#include <memory>

#include "BenchDesktop.h"
#include "backend/headless/HeadlessBackend.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/SaveManager.h"
#include "menus/CharacterMainViewController.h"
#include "menus/CharacterMenu.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/gui/GuiLayer.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/ScreenManager.h"
#include "rules/CharacterFactory.h"
#include "rules/EquipmentSelection.h"
#include "rules/Perk.h"

namespace {

using kelvard::Equipment;
// Times CharacterMenu's Refresh on a character dressed for a heavy case. WearEverything fills the
// slots from what EquipmentSelection offers, and LargestOffer then finds the slot with the longest
// list, whose store view is opened beside the sheet. The order matters: the save is loaded before
// the character is changed, and the character is dressed before the sheet opens and the offers are
// counted. If the records or the sheet are missing, the benchmark reports an error and the timed
// loop is not entered.
constexpr Equipment::Slot kWornSlots[] = {Equipment::Slot::Hat, Equipment::Slot::Beard, Equipment::Slot::Chest,
                                          Equipment::Slot::Wrist};
constexpr Equipment::Slot kOfferedSlots[] = {Equipment::Slot::WeaponHand, Equipment::Slot::ShieldHand,
                                             Equipment::Slot::Hat,        Equipment::Slot::Beard,
                                             Equipment::Slot::Chest,      Equipment::Slot::Wrist};

// Something in every slot the sheet lists, besides the weapon and the shield.
void WearEverything(kelvard::CharacterData& character) {
  // Run first, because the loop below leaves out the weapon and shield hands and then replaces
  // what was picked for the other four slots.
  character.AutoSelectEquipment();
  for (const Equipment::Slot slot : kWornSlots) {
    // Held in a local of its own, so the ids stay readable after the temporary selection is gone
    // and the slot has been unequipped. A slot with no offer is skipped and keeps what it had.
    const auto offer = kelvard::EquipmentSelection(slot, character).availableEquipment;
    if (offer.empty()) continue;
    character.Unequip(slot);
    // The id goes into both lists, the character's equipment and the selected part of it.
    character.equipment.push_back(offer.front().id);
    character.selectedEquipment.push_back(offer.front().id);
  }
  // The loop writes to the lists directly, so the perks are set once at the end, from the final
  // selection.
  character.SetEquipmentPerks();
}

// The comparison is strict, so a tie goes to the slot listed first: sizes 3, 5, 5 give the second
// slot. When nothing is offered anywhere, the result is WeaponHand.
Equipment::Slot LargestOffer(const kelvard::CharacterData& character) {
  Equipment::Slot largest = Equipment::Slot::WeaponHand;
  std::size_t most = 0;
  for (const Equipment::Slot slot : kOfferedSlots) {
    const std::size_t n = kelvard::EquipmentSelection(slot, character).availableEquipment.size();
    if (n > most) {
      most = n;
      largest = slot;
    }
  }
  return largest;
}

void BM_CharacterSheetRefreshFullyEquipped(benchmark::State& state) {
  // Outlives the engine block, so the settings are still open while the game's objects are
  // destroyed.
  kelvard::bench::UserData user;
  {
    platform::Engine engine;
    platform::HeadlessBackend backend;
    engine.SetBackend(&backend);
    platform::GuiLayer::Install(engine);
    kelvard::Perk::LoadPerks();
    auto& managers = platform::GameObject::Create("GameManager");
    managers.AddComponent<kelvard::Game>();
    managers.AddComponent<kelvard::SaveManager>();
    managers.AddComponent<kelvard::PlayerController>();
    managers.AddComponent<kelvard::Player>();
    auto& camera = platform::GameObject::Create("Main Camera");
    camera.tag = "MainCamera";
    camera.AddComponent<platform::Camera>();
    platform::GameObject::Create("ScreenManager").AddComponent<kelvard::ScreenManager>();
    platform::GameObject::Create("CharacterFactory").AddComponent<kelvard::CharacterFactory>();
    kelvard::Player::Load();
    engine.RunFrame();
    const auto career = kelvard::Player::GetCareerData();
    const auto character = kelvard::Player::GetCharacterData();
    if (!career || !character) {
      state.SkipWithError("no player records");
    } else {
      character->name = "Sigrun Ironhand";
      character->isAlive = true;
      character->level = 12;
      WearEverything(*character);
      // The sheet receives raw pointers, so career and character must outlive it; both locals last
      // until after Close.
      kelvard::CharacterMenu::Open(career.get(), character.get(), {}, false, nullptr, std::nullopt);
      auto* sheet = platform::GameObject::FindObjectOfType<kelvard::CharacterMenu>();
      if (!sheet || !sheet->mainViewController) {
        state.SkipWithError("the sheet did not open");
      } else {
        sheet->mainViewController->ShowEquipmentStore(LargestOffer(*character));
        // Lets the newly opened store view go through a frame before timing starts.
        engine.RunFrame();
        for (auto _ : state) {
          // Only the rebuild is timed. The frame after it is paused out but still needed, or
          // replaced rows would pile up from one iteration to the next.
          sheet->Refresh();
          state.PauseTiming();
          engine.RunFrame();  // the rebuilt rows' old objects go at the end of a frame
          state.ResumeTiming();
        }
        // Closed and given a last frame while the engine and the records still exist.
        sheet->Close();
        engine.RunFrame();
      }
    }
  }
}
BENCHMARK(BM_CharacterSheetRefreshFullyEquipped)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
