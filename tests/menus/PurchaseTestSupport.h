#pragma once

// A player with a live life, the banner queue and the achievements, and a
// stand-in for the sheet that records what a purchase asks of it.

#include <optional>
#include <string>
#include <vector>

#include "core/CoreTestSupport.h"
#include "menus/CharacterMenuPurchases.h"
#include "online/SocialManager.h"
#include "presentation/OverlayMessageManager.h"

namespace kelvard::test {

class RecordingSheet : public CharacterMenuPurchases::Sheet {
 public:
  explicit RecordingSheet(CharacterData* shown) : shown_(shown) {}

  CharacterData* ShownCharacter() override { return shown_; }
  void Equip(const std::optional<std::string>& itemId, Equipment::Slot slot) override {
    calls.push_back("Equip " + itemId.value_or("none") + " " + std::string(ToString(slot)));
  }
  void EquipSkin(const std::string& skinId) override { calls.push_back("EquipSkin " + skinId); }
  void ShowHomePerks() override { calls.push_back("ShowHomePerks"); }
  void RefreshEpic() override { calls.push_back("RefreshEpic"); }
  void RefreshMoney() override { calls.push_back("RefreshMoney"); }
  void Refresh() override { calls.push_back("Refresh"); }
  void OpenSilverStore() override { calls.push_back("OpenSilverStore"); }
  void OpenEpicStore() override { calls.push_back("OpenEpicStore"); }

  bool Called(const std::string& call) const {
    for (const auto& c : calls) {
      if (c == call) return true;
    }
    return false;
  }

  std::vector<std::string> calls;

 private:
  CharacterData* shown_;
};

class PurchaseTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    Engine(DataRoot());
    PrepareScene();
    managers = MakeManagers();
    // The shipped catalogue: an earlier test may have left an empty one.
    Perk::LoadPerks();
    auto& services = platform::GameObject::Create("Services");
    banners = &services.AddComponent<OverlayMessageManager>();
    social = &services.AddComponent<SocialManager>();
    Player::Load();
    Engine().RunFrames(1);
    character = Player::GetCharacterData().get();
    career = Player::GetCareerData().get();
    sheet = std::make_unique<RecordingSheet>(character);
  }

  // The data the engine reads; the shipped data unless a test needs a scene of its own.
  virtual std::filesystem::path DataRoot() { return ShippedDataRoot(); }
  // Runs before the managers are made (a scene load would take them away).
  virtual void PrepareScene() {}

  PlayerData& playerData() { return *Player::GetPlayerData(); }

  // The banners queued so far, as "title / text".
  std::vector<std::string> Banners() const {
    std::vector<std::string> out;
    for (const auto& m : banners->messages()) out.push_back(m.title + " / " + m.message);
    return out;
  }

  bool Completed(SocialManager::Achievement a) const { return social->IsAchievementCompleted(a); }

  static bool Holds(const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  }

  Managers managers;
  OverlayMessageManager* banners = nullptr;
  SocialManager* social = nullptr;
  CharacterData* character = nullptr;
  CareerData* career = nullptr;
  std::unique_ptr<RecordingSheet> sheet;
};

}  // namespace kelvard::test
