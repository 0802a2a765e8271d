/*
 * Decides whether a hunting spot stays in the scene, whether its requirements are met now, and
 * what opens when it is activated. Start removes a spot whose hunt the career has taken often
 * enough. CheckActivation and GetRequirementsText both read the live player data, one for the
 * symbol and one for the text. Activation hands the spot to the hunt screen without testing the
 * requirements, so a spot that is still closed opens the screen too.
 */
#include "career/HuntingEntryPoint.h"

#include "career/AdventureManager.h"
#include "career/HuntManager.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/Player.h"
#include "core/StringSplit.h"
#include "core/TotalStats.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "rules/Perk.h"
#include "rules/UnlockManager.h"

namespace kelvard {

KELVARD_COMPONENT(HuntingEntryPoint);

namespace {

bool Blank(const std::string& text) { return text::Trim(text).empty(); }

// Without a character the level counts as 0, so a requiredLevel above 1 is unmet.
int CharacterLevel() {
  const auto character = Player::GetCharacterData();
  return character ? character->level : 0;
}

int CareerSilver() {
  const auto career = Player::GetCareerData();
  return career ? career->money : 0;
}

}  // namespace

HuntingEntryPoint::HuntingEntryPoint() {
  RegisterMessage("OnPlayerActivate", [this](const std::any&) { OnPlayerActivate(); });
}

int HuntingEntryPoint::TotalGlory() {
  const Player* player = Player::Instance();
  return player && player->totalStats ? player->totalStats->totalGlory : 0;
}

void HuntingEntryPoint::Start() {
  const auto career = Player::GetCareerData();
  // With maxAmount 1 a single recorded hunt removes the spot; without a career it stays.
  if (career && career->GetHuntCount(HuntName()) >= maxAmount) {
    SetEnabled(false);
    platform::GameObject::Destroy(gameObject());
    return;
  }
  if (!manager) manager = platform::GameObject::FindObjectOfType<HuntManager>(true);
}

bool HuntingEntryPoint::IsGloryLocked() const {
  // requiredGlory only switches the lock on. Whether it still holds is decided by UnlockManager
  // from the hunt's name and the total glory, so changing one positive number to another alters
  // the text but not the threshold.
  return requiredGlory > 0 && UnlockManager::IsLockedhunt(HuntName(), TotalGlory());
}

bool HuntingEntryPoint::CheckActivation() {
  // The tests below can only turn this to false, so every requirement has to hold and their order
  // does not matter.
  bool available = true;
  if (requiredLevel > 1 && CharacterLevel() < requiredLevel) available = false;
  if (!Blank(requiredPerk) && !Player::HasPerk(text::Trim(requiredPerk))) available = false;
  if (IsGloryLocked()) available = false;
  if (costMoney > 0 && CareerSilver() < costMoney) available = false;
  isActive = available;
  if (symbolRenderer) {
    const auto& look = available ? activeMat : inactiveMat;
    // A missing material leaves the symbol's look as it is; isActive has been updated all the
    // same.
    if (look) symbolRenderer->SetSharedMaterial(look);
  }
  return available;
}

std::string HuntingEntryPoint::GetRequirementsText() const {
  if (requiredLevel <= 0 && Blank(requiredPerk) && requiredGlory <= 0 && costMoney <= 0) return {};
  std::string text = "This hunt requires:";
  if (IsGloryLocked()) {
    text += "\n " + std::to_string(requiredGlory) + " total Glory (You have " + std::to_string(TotalGlory()) + ")";
  }
  if (const std::string perkId = text::Trim(requiredPerk); !perkId.empty() && !Player::HasPerk(perkId)) {
    const auto perk = Perk::Get(perkId);
    // A perk id the catalogue does not know is shown as it stands.
    text += "\n perk " + (perk ? perk->name : perkId);
  }
  if (requiredLevel > 1 && CharacterLevel() < requiredLevel) text += "\n level " + std::to_string(requiredLevel);
  // Unlike the lines above, the cost is listed even when the career can pay it.
  if (costMoney > 0) text += "\n $" + std::to_string(costMoney);
  return text;
}

void HuntingEntryPoint::OnPlayerActivate() {
  if (Game::IsPaused()) return;
  const Game* game = Game::Instance();
  if (!game || game->State() != Gamestate::Play) return;
  if (const AdventureManager* overlay = AdventureManager::Instance(); overlay && overlay->enabled()) return;
  // Start may have found no screen, so an empty reference is looked up once more.
  if (!manager) manager = platform::GameObject::FindObjectOfType<HuntManager>(true);
  if (!manager) {
    platform::Debug::LogError("Hunting spot " + gameObject().name + " has no hunt screen");
    return;
  }
  manager->Activate(*this);
}

void HuntingEntryPoint::ApplyFields(const platform::SceneFields& fields) {
  if (auto* screen = fields.ComponentRef<HuntManager>("manager")) manager = screen;
  if (const auto* value = fields.Find("id")) {
    if (value->is_string()) {
      if (const auto parsed = ParseHuntId(value->get<std::string>())) id = *parsed;
    } else if (value->is_number_integer()) {
      const int number = value->get<int>();
      // Numbers outside the name table leave the id unchanged, since the cast itself checks
      // nothing.
      if (number >= 0 && number < static_cast<int>(kHuntIdNames.size())) id = static_cast<HuntId>(number);
    }
  }
  fields.Get("maxAmount", maxAmount);
  fields.Get("requiredLevel", requiredLevel);
  fields.Get("requiredGlory", requiredGlory);
  fields.Get("requiredPerk", requiredPerk);
  fields.Get("costMoney", costMoney);
  std::string path;
  if (fields.Get("activeMat", path), !path.empty()) activeMat = platform::Material::Load(path);
  // Cleared so that an absent inactiveMat does not load the active material's path again.
  path.clear();
  if (fields.Get("inactiveMat", path), !path.empty()) inactiveMat = platform::Material::Load(path);
  if (auto* renderer = fields.ComponentRef<platform::Renderer>("symbolRenderer")) symbolRenderer = renderer;
}

}  // namespace kelvard
