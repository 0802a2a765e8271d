/*
 * Starts a region scene and then guards the avatar against falling out of it. Start prepares the
 * adventures first, because the choice of start screen looks them up, and makes that choice before
 * raising OnLoadHome, whose listeners ask for it. The chosen screen opens once those listeners
 * have run. A delayed SetGameStarted later fills in the avatar, and from then on Update can check
 * the ground beneath it.
 */
#include "career/Home.h"

#include <algorithm>

#include "career/AdventureFactory.h"
#include "career/AdventureManager.h"
#include "career/Region.h"
#include "career/RegionGUI.h"
#include "platform/engine/Trace.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "combat/Warrior.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/QualitySettings.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "rules/Experience.h"
#include "rules/HomeUpgrade.h"

namespace kelvard {

KELVARD_COMPONENT(Home);

namespace {

bool DebugBuild() { return platform::Debug::isDebugBuild(); }

// The avatar of the region: the player controller's home figure.
platform::GameObject* HomeFigure() {
  // Without a controller or its figure the result is null, playerTransform stays empty and the
  // fall check does not run.
  PlayerController* controller = PlayerController::Instance();
  if (!controller || !controller->combatController) return nullptr;
  return &controller->combatController->gameObject();
}

// Climbs from the object through its parents, counting the object itself, so a collider on a deep
// child of the avatar is still known as the avatar's own.
bool BelongsTo(const platform::GameObject& object, const platform::GameObject& root) {
  for (const platform::Transform* t = &object.transform(); t; t = t->parent()) {
    if (&t->gameObject() == &root) return true;
  }
  return false;
}

// "region: Thickwood offer 301 305 travel Home RuinedVillage": what the region start offered.
std::string RegionLine() {
  std::string offer;
  for (const AdventureEntryPoint& entryPoint : AdventureFactory::availableAdventures) {
    // Entry points with an id of zero or below are left out of the line.
    if (entryPoint.id > 0) offer += " " + std::to_string(entryPoint.id);
  }
  std::string travel;
  if (const RegionGUI* buttons = platform::GameObject::FindObjectOfType<RegionGUI>()) {
    for (const RegionId region : buttons->ShownDestinations()) travel += " " + std::string(ToString(region));
  }
  return "region: " + std::string(ToString(Region::current)) + " offer" + (offer.empty() ? " none" : offer) +
         " travel" + (travel.empty() ? " none" : travel);
}

// Logs what is absent in debug builds and lets the start go on.
void ReportMissingPrerequisites() {
  if (!DebugBuild()) return;
  const auto character = Player::GetCharacterData();
  if (HomeUpgrade::GetDefaultBuildings().empty()) platform::Debug::LogError("HomeUpgrade.GetDefaultBuildings() == null");
  if (!character) platform::Debug::LogError("Player.GetCharacterData() == null");
  if (!Player::GetCareerData()) platform::Debug::LogError("Player.GetCareerData() == null");
  if (!AdventureManager::Instance()) platform::Debug::LogError("dventureManager.Instance == null");
  if (!platform::Camera::main()) platform::Debug::LogError("Camera.main == null");
}

}  // namespace

float Home::FarClipForQuality(int qualityLevel) {
  // Levels below zero count as the lowest, and levels above 2 gain nothing more: level 5 also gets
  // 120.
  if (qualityLevel <= 0) return 50.0f;
  if (qualityLevel == 1) return 80.0f;
  return 120.0f;
}

bool Home::IsNewCharacter(const CareerData& career, const CharacterData& character) {
  return career.experience <= 0 && character.level == 1 && career.choices.empty();
}

int Home::FallCheckMask() {
  int mask = 0;
  // Sets bits 3 to 30, which gives 0x7FFFFFF8. Stopping at 30 keeps the shift clear of the sign
  // bit of a 32-bit int.
  for (int layer = 3; layer <= 30; ++layer) mask |= 1 << layer;
  return mask;
}

bool Home::HasGroundBelow(const platform::GameObject& avatar) {
  const platform::Vector3 up = avatar.transform().up();
  // The ray starts 1 above the avatar and is 20 long, so it reaches 19 below the avatar's
  // position. It runs along the avatar's own up axis, so a tilted figure casts a tilted ray.
  const platform::Vector3 origin = avatar.transform().position() + up * kFallRayLift;
  // All hits are collected because the nearest one may be the avatar's own collider, which would
  // hide the ground behind it. Triggers are ignored since they hold nobody up.
  const auto hits = platform::Physics::RaycastAll(origin, (up * -1.0f).normalized(), kFallRayLength, FallCheckMask(),
                                                  platform::QueryTriggerInteraction::Ignore);
  return std::any_of(hits.begin(), hits.end(), [&avatar](const platform::RaycastHit& hit) {
    return hit.collider && !BelongsTo(hit.collider->gameObject(), avatar);
  });
}

void Home::Awake() { instance_ = this; }

void Home::OnEnable() { instance_ = this; }

void Home::OnDisable() {
  // Another Home may have taken the reference since, and that one must stay.
  if (instance_.get() == this) instance_ = nullptr;
}

void Home::OnDestroy() {
  if (instance_.get() == this) instance_ = nullptr;
}

void Home::ApplyFields(const platform::SceneFields& fields) {
  playerSpawnPos = fields.ObjectRef("playerSpawnPos");
  // A scene that does not link its spawn point can still supply it as an object named PlayerSpawn.
  if (!playerSpawnPos) playerSpawnPos = platform::GameObject::Find("PlayerSpawn");
}

Home::StartScreen Home::ChooseStartScreen() const {
  const auto career = Player::GetCareerData();
  const auto character = Player::GetCharacterData();
  if (!career || !character) return StartScreen::None;
  // A level-up that is due comes before the introduction, and missing career or character data
  // means no start screen at all.
  if (Experience::CanLevelUp(*career, *character)) return StartScreen::LevelUp;
  if (!IsNewCharacter(*career, *character)) return StartScreen::None;
  // The screen is looked up now, not just when it opens, so that OpensStartScreen does not hold
  // the region display back for an introduction that cannot be shown.
  const auto entryPoint = AdventureFactory::GetEntrypoint(kIntroductionEntryPoint);
  // An empty overlay would hide the region with nothing to choose.
  if (!entryPoint || !AdventureFactory::GetScreen(entryPoint->screenId, kIntroductionEntryPoint)) {
    platform::Debug::LogError("The introduction adventure " + std::to_string(kIntroductionEntryPoint) +
                              " has no first screen; the new character starts in the region");
    return StartScreen::None;
  }
  return StartScreen::Introduction;
}

void Home::Start() {
  AdventureFactory::Load();
  AdventureFactory::CreateEntryPoints();
  // Play must be set before OnLoadHome is raised: the display may open the sauna from that event,
  // and the sauna hides the world only when the game is in play.
  if (Game* game = Game::Instance()) game->SetState(Gamestate::Play);
  if (DebugBuild()) platform::Debug::Log("-- ONLOADHOME --");
  // Decided before the region sets itself up, so the display knows not to open a screen of its own.
  startScreen_ = ChooseStartScreen();
  if (!OnLoadHome.empty()) OnLoadHome.Raise();
  if (platform::Trace::Enabled()) platform::Trace::Line(RegionLine());
  AdventureManager::SaveState(PlayerData::State::Home);
  ReportMissingPrerequisites();
  // Comes after OnLoadHome, so the screen opens over a region that has already set itself up.
  OpenStartScreen();
  if (platform::Camera* camera = platform::Camera::main()) {
    camera->farClipPlane = FarClipForQuality(platform::QualitySettings::GetQualityLevel());
  }
  Invoke("SetGameStarted", kGameStartedDelay, [this] { SetGameStarted(); });
  SaveManager::Save(false);
}

void Home::OpenStartScreen() {
  AdventureManager* manager = AdventureManager::Instance();
  switch (startScreen_) {
    case StartScreen::LevelUp:
      if (manager) manager->StartLevelUp();
      break;
    case StartScreen::Introduction: {
      const auto entryPoint = AdventureFactory::GetEntrypoint(kIntroductionEntryPoint);
      // The earlier lookup only tested that a screen exists. This one is handed over to the
      // manager, which is why it is moved.
      auto screen = entryPoint ? AdventureFactory::GetScreen(entryPoint->screenId, kIntroductionEntryPoint) : nullptr;
      if (manager && screen) manager->StartAdventure(kIntroductionEntryPoint, std::move(screen));
      break;
    }
    case StartScreen::None:
      break;
  }
}

void Home::SetGameStarted() {
  if (const auto career = Player::GetCareerData()) career->gameStarted = true;
  // Filling in the avatar is what lets FallCheck begin.
  playerTransform = HomeFigure();
  gameStarted_ = true;
  // The flag is kept: start-only scene objects read it in the next run too.
  SaveManager::Save(false);
}

void Home::Update() {
  if (!screenTapped && (platform::Input::anyKey() || platform::Input::touchCount() > 0)) screenTapped = true;
  FallCheck();
}

void Home::FallCheck() {
  if (!playerTransform || !playerSpawnPos) return;
  // The figure is part of the footing, so a replaced avatar is checked afresh even if it stands in
  // exactly the same place.
  const Footing footing{playerTransform.get(), playerTransform->transform().position(),
                        playerTransform->transform().rotation()};
  if (grounded_ == footing) return;
  // Forgotten before the ray is cast, so that after a fall the next frame tests the ground at the
  // spawn point instead of trusting an old result.
  grounded_.reset();
  if (HasGroundBelow(*playerTransform)) {
    grounded_ = footing;
    return;
  }
  if (DebugBuild()) platform::Debug::Log("The void! The void!");
  // Only the position is reset; the avatar keeps the rotation it had.
  playerTransform->transform().SetPosition(playerSpawnPos->transform().position());
}

}  // namespace kelvard
