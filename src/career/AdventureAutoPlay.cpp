#include "career/AdventureAutoPlay.h"

#include <algorithm>

#include "career/AdventureFactory.h"
#include "career/AdventureManager.h"
#include "career/Region.h"
#include "combat/Combat.h"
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
// Buttons that change nothing of the life: the font size and the arena's help.
bool Skipped(const std::string& caption) { return caption.empty() || caption == "-" || caption == "+" || caption == "Help"; }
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
  if (InRegionScene() && !OverlayOpen()) {
    ActInRegion();
    return;
  }
  // The fight plays itself (--ai-both); only its end waits for a press.
  if (Combat::Instance() && Combat::state != Gamestate::Over) return;
  PressAButton();
}

void AdventureAutoPlay::ActInRegion() {
  if (AdventureFactory::availableAdventures.empty()) {
    AdventureFactory::Load();
    AdventureFactory::CreateEntryPoints();
  }
  const auto& offered = AdventureFactory::availableAdventures;
  std::vector<RegionId> travel;
  for (RegionId region : {RegionId::Home, RegionId::RuinedVillage, RegionId::ForeignStronghold, RegionId::Thickwood}) {
    if (region != Region::current && AdventureFactory::GetRegionEntrypointCount(region) > 0) travel.push_back(region);
  }
  const int options = static_cast<int>(offered.size() + travel.size());
  if (options == 0) return;
  const int pick = platform::Random::Gameplay().Range(0, options);
  if (pick < static_cast<int>(offered.size())) {
    const AdventureEntryPoint& entry = offered[static_cast<std::size_t>(pick)];
    if (auto screen = AdventureManager::content().GetScreen(entry.screenId, entry.id)) {
      AdventureManager::EnsureInstance().StartAdventure(entry.id, std::move(screen));
    }
    return;
  }
  Region::LoadRegion(travel[static_cast<std::size_t>(pick) - offered.size()]);
}

void AdventureAutoPlay::PressAButton() {
  const auto captions = PressableCaptions();
  if (captions.empty()) return;
  const int pick = platform::Random::Gameplay().Range(0, static_cast<int>(captions.size()));
  platform::GuiQuery::Press(captions[static_cast<std::size_t>(pick)]);
}

}  // namespace kelvard
