#include "career/AdventureAutoPlay.h"

#include <algorithm>
#include <cctype>

#include "career/AdventureFactory.h"
#include "career/AdventureManager.h"
#include "career/HealingScreen.h"
#include "career/Region.h"
#include "combat/Combat.h"
#include "core/CharacterData.h"
#include "core/Epic.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/GuiQuery.h"
#include "presentation/DebugStartAdventure.h"
#include "presentation/LoadingScreen.h"

namespace kelvard {

KELVARD_COMPONENT(AdventureAutoPlay);

namespace {
// A caption of digits only is a fighter's level on the pre-fight screen: it opens that fighter's sheet.
bool IsLevelButton(const std::string& caption) {
  return !caption.empty() && std::all_of(caption.begin(), caption.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Buttons that change nothing of the life: the font size, the arena's help and the fighters' sheets.
bool Skipped(const std::string& caption) {
  return caption.empty() || caption == "-" || caption == "+" || caption == "Help" || IsLevelButton(caption);
}

// Buttons that answer nothing: they only put the page off for later.
bool PutsOff(const std::string& caption) { return caption == "I'll think about it..." || caption == "Back"; }

bool IsHealing(const std::string& caption) { return caption.rfind("Heal", 0) == 0; }

// A wounded life that can pay for the sauna goes there before its next story:
// a wound carried into a fight is a blow that kills.
bool CanPayForHealing() {
  const auto character = Player::GetCharacterData();
  const auto player = Player::GetPlayerData();
  return character && player && character->wounds >= 1 && player->epicPoints >= Epic::GetHealingCost(*character);
}

// The captions of the fights the overlay's page offers.
std::vector<std::string> FightCaptions() {
  std::vector<std::string> fights;
  const AdventureManager* overlay = AdventureManager::Instance();
  if (!overlay || overlay->AdventureState() != AdventureManager::State::Adventure || !overlay->currentScreen) return fights;
  for (const AdventureChoice& choice : overlay->currentScreen->choices) {
    if (choice.isFight() && AdventureManager::content().RequirementsMet(choice)) fights.push_back(choice.text);
  }
  return fights;
}

bool Wounded() {
  const auto character = Player::GetCharacterData();
  return character && character->wounds >= 1;
}

bool SaunaOpen() {
  const HealingScreen* sauna = HealingScreen::Existing();
  return sauna && sauna->isActive;
}

constexpr RegionId kRegions[] = {RegionId::Home, RegionId::RuinedVillage, RegionId::ForeignStronghold,
                                 RegionId::Thickwood};
}  // namespace

AdventureAutoPlay* AdventureAutoPlay::Install(std::optional<int> adventureId, bool autoChoose) {
  if (!adventureId && !autoChoose) return nullptr;
  auto& object = platform::GameObject::Create("AdventureAutoPlay");
  platform::GameObject::DontDestroyOnLoad(object);
  auto& play = object.AddComponent<AdventureAutoPlay>();
  play.adventureId = adventureId;
  play.autoChoose = autoChoose;
  return &play;
}

std::vector<std::string> AdventureAutoPlay::PressableCaptions() {
  std::vector<std::string> captions;
  for (const auto& command : platform::GuiContext::Current().Commands()) {
    if (command.kind != platform::GuiCommandKind::Button || !command.enabled || command.invisible) continue;
    if (!command.Visible() || Skipped(command.text)) continue;
    captions.push_back(command.text);
  }
  return captions;
}

std::vector<std::string> AdventureAutoPlay::PreferredCaptions(std::vector<std::string> captions) {
  const bool answerOffered = std::any_of(captions.begin(), captions.end(), [](const auto& c) { return !PutsOff(c); });
  if (answerOffered) std::erase_if(captions, PutsOff);
  return captions;
}

bool AdventureAutoPlay::InRegionScene() const {
  const auto region = ParseRegionId(platform::SceneManager::GetActiveScene().name);
  return region && *region != RegionId::Undefined;
}

bool AdventureAutoPlay::OverlayOpen() const {
  const AdventureManager* overlay = AdventureManager::Instance();
  return overlay && (overlay->enabled() || overlay->AdventureState() != AdventureManager::State::Closed);
}

void AdventureAutoPlay::Update() {
  if (LoadingScreen::loading || platform::GuiContext::Current().PendingPress()) {
    framesWaited_ = 0;
    return;
  }
  if (++framesWaited_ < kFramesBetweenActions) return;
  framesWaited_ = 0;
  // A resumed adventure wins over the named one.
  if (adventureId && OverlayOpen()) adventureId.reset();
  if (adventureId && InRegionScene()) {
    const int id = *adventureId;
    adventureId.reset();
    if (!DebugStartAdventure::Start(id)) {
      platform::Debug::LogError("--adventure " + std::to_string(id) + ": no such adventure in the content");
    }
    return;
  }
  if (!autoChoose) return;
  if (InRegionScene() && !OverlayOpen() && !SaunaOpen()) {
    ActInRegion();
    return;
  }
  // The fight plays itself (--ai-both); only its end waits for a press.
  if (Combat::Instance() && Combat::state != Gamestate::Over) return;
  PressAButton();
}

std::optional<RegionId> AdventureAutoPlay::RegionNotYetVisited() const {
  for (RegionId region : kRegions) {
    if (!visited_.contains(region) && AdventureFactory::GetRegionEntrypointCount(region) > 0) return region;
  }
  return std::nullopt;
}

void AdventureAutoPlay::ActInRegion() {
  if (AdventureFactory::availableAdventures.empty()) {
    AdventureFactory::Load();
    AdventureFactory::CreateEntryPoints();
  }
  visited_.insert(Region::current);
  if (CanPayForHealing()) {
    HealingScreen::Instance()->OnPlayerActivate();
    return;
  }
  // A region that has just opened to the life is seen at once: its stories are
  // the ones written for the level the life has reached.
  if (const auto fresh = RegionNotYetVisited()) {
    Region::LoadRegion(*fresh);
    return;
  }
  const auto& offered = AdventureFactory::availableAdventures;
  std::vector<RegionId> travel;
  for (RegionId region : kRegions) {
    if (region != Region::current && AdventureFactory::GetRegionEntrypointCount(region) > 0) travel.push_back(region);
  }
  // Stories come before roads: all the roads together weigh as much as one
  // placed adventure, so a life mostly plays where it stands and still moves on.
  const int roads = travel.empty() ? 0 : 1;
  const int options = static_cast<int>(offered.size()) + roads;
  if (options == 0) return;
  auto& draw = platform::Random::Gameplay();
  const int pick = draw.Range(0, options);
  if (pick < static_cast<int>(offered.size())) {
    const AdventureEntryPoint& entry = offered[static_cast<std::size_t>(pick)];
    if (auto screen = AdventureManager::content().GetScreen(entry.screenId, entry.id)) {
      AdventureManager::EnsureInstance().StartAdventure(entry.id, std::move(screen));
    }
    return;
  }
  const int road = draw.Range(0, static_cast<int>(travel.size()));
  Region::LoadRegion(travel[static_cast<std::size_t>(road)]);
}

void AdventureAutoPlay::PressAButton() {
  auto captions = PressableCaptions();
  const auto fights = FightCaptions();
  const auto isFight = [&fights](const std::string& c) { return std::find(fights.begin(), fights.end(), c) != fights.end(); };
  const bool wayAround = !std::all_of(captions.begin(), captions.end(), isFight);
  if (Wounded() && wayAround) {
    // A wounded life picks no fight while the page offers a way around it.
    std::erase_if(captions, isFight);
  }
  captions = PreferredCaptions(std::move(captions));
  if (wayAround) {
    // A life is staked on every fight: a peaceful answer is drawn twice as often.
    const auto answers = captions;
    for (const auto& c : answers) {
      if (!isFight(c)) captions.push_back(c);
    }
  }
  if (SaunaOpen()) {
    // In the sauna: heal while the epic points last (a heal that cannot be paid
    // only opens the store), then leave.
    const bool heal = CanPayForHealing();
    std::erase_if(captions, [heal](const std::string& c) { return IsHealing(c) != heal; });
  }
  if (captions.empty()) return;
  const int pick = platform::Random::Gameplay().Range(0, static_cast<int>(captions.size()));
  platform::GuiQuery::Press(captions[static_cast<std::size_t>(pick)]);
}

}  // namespace kelvard
