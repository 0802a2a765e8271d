/*
 * Holds the player's live career and character, applies changes to them and places the player's
 * figure in combat and home scenes. Load notices from Combat and Home reach the current controller
 * through handlers that are registered once; the OnLoad methods then get a figure from
 * CharacterFactory and keep its Warrior in combatController. OnLoadHome also sets the mover and
 * camera controller that HandleTouch needs to turn presses into walking. The Add and Pay methods
 * work on careerData, characterData or the account data, and leave a missing record alone. Changes
 * to epic points and equipment are saved at once, while silver, glory and the other career values
 * wait for a later save.
 */
#include "core/PlayerController.h"

#include <algorithm>
#include <cmath>

#include "career/AdventureList.h"
#include "career/AdventureManager.h"
#include "career/Home.h"
#include "career/Region.h"
#include "core/Game.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Input.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/anim/AnimationClip.h"
#include "presentation/CameraController.h"
#include "presentation/CameraFollowCharacter.h"
#include "presentation/CharacterMover.h"
#include "presentation/TouchToMouseEvent.h"
#include "combat/Combat.h"
#include "combat/Shield.h"
#include "combat/DeveloperOptions.h"
#include "combat/Warrior.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "core/StringSplit.h"
#include "core/TotalStats.h"
#include "online/SocialManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/Math.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/anim/Animation.h"
#include "presentation/SoundManager.h"
#include "rules/Aging.h"
#include "rules/CharacterFactory.h"
#include "rules/Perk.h"

namespace kelvard {

KELVARD_COMPONENT(PlayerController);

platform::Event<> PlayerController::OnInitialized;

namespace {

bool DebugBuild() { return platform::Debug::isDebugBuild(); }

// Creates the statistics object on first demand, so callers can add to it at once. The result is
// null only when there is no Player, and callers test for that.
std::shared_ptr<TotalStats> LiveTotalStats() {
  Player* player = Player::Instance();
  if (!player) return nullptr;
  if (!player->totalStats) player->totalStats = std::make_shared<TotalStats>();
  return player->totalStats;
}

// Single precision as the game has always multiplied, then to the nearest
// whole number, ties to the even one.
int ApplyFactor(int amount, float strength) {
  // A strength of 0.25 turns 10 into 12.5 and so into 12, while 14 becomes 17.5 and so 18. A
  // strength of -1 gives 0, which the callers then ignore.
  return platform::math::RoundToInt(static_cast<float>(amount) * (1.0f + strength));
}

}  // namespace

void PlayerController::Awake() {
  // The latest controller to wake becomes the one Instance returns. The static handlers look it up
  // at each notice, so they need no new registration when the controller changes.
  instance_ = platform::Ref<PlayerController>(*this);
  if (Player* player = Player::Instance()) player->controller = platform::Ref<PlayerController>(*this);
}

void PlayerController::OnEnable() {
  // The flag is static, so enabling again, or enabling a second controller, adds no further
  // handlers. A second pair would build the figure twice for one notice.
  if (handlersRegistered_) return;
  handlersRegistered_ = true;
  // For the whole run; the handlers reach the controller of the moment through Instance.
  Combat::OnLoadCombat.Add([] {
    if (PlayerController* controller = Instance()) controller->OnLoadCombat();
  });
  Home::OnLoadHome.Add([] {
    if (PlayerController* controller = Instance()) controller->OnLoadHome();
  });
  if (DebugBuild()) platform::Debug::Log("Registered");
}

// Takes the pointer by reference so that a null record is replaced in the caller too. A record
// that already exists is changed in place: its level and name are overwritten.
void PlayerController::SetTestCharacter(std::shared_ptr<CharacterData>& record) {
  if (!record) record = std::make_shared<CharacterData>();
  CharacterData& test = *record;
  test.level = 1;
  // A record without perks passes the first test (0 is at most 3). The second then compares the
  // new count with level + 3, which is 4 here because the level has just been set to 1.
  if (test.perks.size() <= 3) test.AddPerk("clanless");
  if (static_cast<int>(test.perks.size()) < test.level + 3) test.AddPerk("christian");
  test.AddPerk("honor_code");
  test.equipment.push_back("sword_basic");
  // Comes after the sword is added, so that the sword is among the equipment to select from.
  test.AutoSelectEquipment();
  test.name = "Nil the Test-Player";
}

void PlayerController::OnLoadCombat() {
  Combat* combat = Combat::Instance();
  if (!combat) return;
  // The spawn may be null. The factory is then called without a place, and the log line shows a
  // zero vector.
  const platform::Transform* spawn = combat->playerOnePos ? &combat->playerOnePos->transform() : nullptr;
  if (DebugBuild()) {
    platform::Debug::Log("Player entering combat at " + (spawn ? spawn->position() : platform::Vector3{}).ToString());
  }
  const bool testArena = platform::SceneManager::GetActiveScene().name == Combat::kTestArenaScene;
  // A developer's start in an arena without a life under way fights with the test character too.
  const bool developerArena = DeveloperOptions::startedInScene() && (!characterData || !characterData->isAlive);
  if (testArena || developerArena) SetTestCharacter(characterData);

  CharacterFactory* factory = CharacterFactory::Instance();
  platform::GameObject* figure = factory ? factory->GetCombatCharacter(characterData, spawn) : nullptr;
  Warrior* fighter = figure ? figure->GetComponent<Warrior>() : nullptr;
  // Leaving here keeps combatController as it was and raises no OnInitialized, so listeners are
  // not told of a fighter that does not exist.
  if (!fighter) {
    if (DebugBuild()) platform::Debug::LogError("No character found for player!");
    return;
  }
  combatController = fighter;
  // OnLoadHome switches the fighter component off; a fight needs it on.
  fighter->SetEnabled(true);
  combat->SetPlayerFighter(*fighter);
  // The idle clip is played only once EnsureClip reports that it is there.
  if (fighter->EnsureClip(fighter->idleBattle)) {
    if (platform::Animation* animation = fighter->GetAnimator()) animation->Play(fighter->idleBattle);
  }
  fighter->SetCharacterData(characterData);
  fighter->InitEquipment(false);
  // Raised last, so that listeners find the fighter registered with the combat, with its character
  // data and equipment set.
  OnInitialized.Raise();
}

namespace {

// Gives null when there is no main camera or when it carries no CameraController; callers must
// test the result.
CameraController* MainCameraController() {
  platform::Camera* camera = platform::Camera::main();
  return camera ? camera->gameObject().GetComponent<CameraController>() : nullptr;
}

// The walking figure's mover, with the walk, run and idle clips on its animation.
CharacterMover& EnsureMover(platform::GameObject& figure) {
  CharacterMover* mover = figure.GetComponent<CharacterMover>();
  // The animation names are set only on a mover created here. One that the figure already has
  // keeps its own names, and the clips below are added under those.
  if (!mover) {
    mover = &figure.AddComponent<CharacterMover>();
    mover->walkAnimation = "walk";
    mover->runAnimation = "run";
    mover->idleAnimation = "idle";
  }
  if (auto* animation = figure.GetComponent<platform::Animation>()) {
    // Each pair joins a clip path with a pointer to the mover's own name for it, so the clip is
    // registered under exactly the name the mover will play.
    const std::pair<const char*, const std::string*> clips[] = {{PlayerController::kWalkClip, &mover->walkAnimation},
                                                               {PlayerController::kRunClip, &mover->runAnimation},
                                                               {PlayerController::kIdleClip, &mover->idleAnimation}};
    for (const auto& [path, name] : clips) {
      // A nameless entry or a state that already exists is skipped, which makes a second call on
      // the same figure harmless. A clip that fails to load is left out without stopping the
      // others.
      if (name->empty() || animation->GetState(*name)) continue;
      if (auto clip = platform::AnimationClip::Load(std::string("Animations/") + path)) animation->AddClip(std::move(clip), *name);
    }
  }
  return *mover;
}

}  // namespace

void PlayerController::OnLoadHome() {
  const Home* home = Home::Instance();
  // Without a Home or a spawn position the figure is still built and set up; it is just not moved
  // to a spawn point.
  OnLoadHome(home && home->playerSpawnPos ? &home->playerSpawnPos->transform() : nullptr);
}

void PlayerController::OnLoadHome(const platform::Transform* spawnPoint) {
  CharacterFactory* factory = CharacterFactory::Instance();
  platform::GameObject* figure = factory ? factory->GetHomeCharacter(characterData) : nullptr;
  Warrior* fighter = figure ? figure->GetComponent<Warrior>() : nullptr;
  if (!fighter) {
    if (DebugBuild()) platform::Debug::LogError("No character found for player!");
    return;
  }
  character = &EnsureMover(*figure);
  combatController = fighter;
  // The hit box and, further down, the fighter component are switched off, as the figure walks at
  // home and does not fight.
  if (fighter->hitBox) fighter->hitBox->SetEnabled(false);
  cameraController = MainCameraController();
  if (platform::Camera* camera = platform::Camera::main()) {
    if (auto* follow = camera->gameObject().GetComponent<CameraFollowCharacter>()) follow->target = figure;
  }
  fighter->SetEnabled(false);
  fighter->SetCharacterData(characterData);
  fighter->InitEquipment(true);
  // Without a career the offset is zero and the figure stands exactly on the spawn point.
  const platform::Vector3 offset = careerData ? careerData->GetRegionPosition(Region::current) : platform::Vector3{};
  // Started last, because the routine reads combatController and character, which must already
  // point to the new figure.
  StartRoutine(InitHomeDelayd(spawnPoint, offset));
}

// Goes through a chain of early returns: game state, camera mode, controls under the pointer, then
// the ray. What the ray hits decides between visiting an adventure source on release and walking
// towards the point while held.
void PlayerController::HandleTouch() {
  // Looks the camera controller up again when the reference is empty, for instance when there was
  // no main camera while the home scene was being set up.
  if (!cameraController && Home::Instance()) cameraController = MainCameraController();
  Game* game = Game::Instance();
  const bool overlayOpen = AdventureManager::Instance() && AdventureManager::Instance()->enabled();
  // A delta time of zero means that game time stands still, so presses do not move the figure
  // then.
  const bool playing = game && game->State() == Gamestate::Play && platform::Time::deltaTime > 0.0f && !overlayOpen;
  if (!playing) {
    // While the game is not playing, a release in the left half of the screen ends a character
    // zoom. On a screen 1920 wide that means x below 960.
    if (cameraController && cameraController->mode == CameraController::Mode::CharacterZoom &&
        platform::Input::GetMouseButtonUp(0) &&
        TouchToMouseEvent::PointerPosition().x < static_cast<float>(platform::Screen::width) * 0.5f) {
      cameraController->UnZoom();
    }
    return;
  }
  platform::Camera* camera = platform::Camera::main();
  if (!cameraController || !Home::Instance() || !camera) return;
  if (AdventureList* list = AdventureList::Instance(); list && list->IsMouseOver()) return;
  if (cameraController->mode != CameraController::Mode::CharacterFollow) return;
  // Only a press let go or held sends the figure: without one the ray is not cast.
  if (!platform::Input::GetMouseButtonUp(0) && !platform::Input::GetMouseButton(0)) return;
  const platform::Ray ray = camera->ScreenPointToRay(TouchToMouseEvent::PointerPosition());
  platform::RaycastHit hit;
  if (!platform::Physics::Raycast(ray, hit, kTouchRayLength, platform::Physics::kDefaultRaycastLayers) || !hit.collider) {
    return;
  }
  platform::GameObject& hitObject = hit.collider->gameObject();
  // A hit on the GUI layer ends the handling here and leaves holdTimer_ as it is.
  if (hitObject.layer == platform::LayerMask::NameToLayer("GUI")) return;
  platform::GameObject* figure = combatController ? &combatController->gameObject() : nullptr;
  platform::Rigidbody* body = hit.collider->attachedRigidbody();
  // A collider on a child object counts as the figure too, when its rigidbody belongs to the
  // figure.
  const bool onFigure = figure && (&hitObject == figure || (body && &body->gameObject() == figure));
  const auto emitAt = [this](platform::Vector3 point) {
    if (!cursorParticles) return;
    cursorParticles->transform().SetPosition(point);
    if (auto* particles = cursorParticles->GetComponent<platform::ParticleSystem>()) {
      // Rounded up because a single frame's share is usually below one: 4 per second at 1/60 s is
      // about 0.07, which becomes 1 particle instead of none.
      particles->Emit(static_cast<int>(std::ceil(cursorEmission * platform::Time::deltaTime)));
    }
  };
  if (platform::Input::GetMouseButtonUp(0)) {
    // A release leads somewhere only over an object tagged AdventureSource. Any other release just
    // ends the hold, and the figure keeps the destination that the hold last gave it.
    if (onFigure || !hit.collider->gameObject().CompareTag("AdventureSource") || !character) {
      holdTimer_ = 0.0f;
      return;
    }
    platform::Vector3 walkTarget = hit.point;
    // With a rigidbody, the body's object stands for the whole source: its collider becomes the
    // target, it gets the Pulse message and its position is the destination. The collider that was
    // hit serves when the body's object has none.
    if (body) {
      character->targetCollider = body->gameObject().GetComponent<platform::Collider>();
      if (!character->targetCollider) character->targetCollider = hit.collider;
      body->gameObject().SendMessage("Pulse");
      walkTarget = body->transform().position();
    } else {
      character->targetCollider = hit.collider;
      hitObject.SendMessage("Pulse");
    }
    // The timer must be read before it is cleared below. A release after 1.3 s of holding makes
    // the figure run, one after 0.4 s makes it walk.
    character->MoveTo(walkTarget, holdTimer_ > holdRunThreshold);
    emitAt(hit.point);
    holdTimer_ = 0.0f;
    return;
  }
  if (platform::Input::GetMouseButton(0)) {
    // Counts only frames whose ray hit something outside the GUI layer. It also counts over the
    // figure itself, although no walking order is given there.
    holdTimer_ += platform::Time::deltaTime;
    if (onFigure || !character) return;
    // Sent anew each frame, so the figure follows the moving pointer and changes from walking to
    // running once the hold passes the threshold.
    character->MoveTo(hit.point, holdTimer_ > holdRunThreshold);
    emitAt(hit.point);
  }
}

void PlayerController::SetHomeShield() {
  if (!combatController || !combatController->shield) return;
  platform::GameObject& shield = combatController->shield->gameObject();
  platform::GameObject* rest = platform::GameObject::Find("ShieldRestPos");
  if (!rest) {
    shield.SetActive(false);
    return;
  }
  shield.SetActive(true);
  // The place is copied at the moment of the call and not followed afterwards, which is why
  // InitHomeDelayd calls this both before and after settling.
  shield.transform().SetPosition(rest->transform().position());
  shield.transform().SetRotation(rest->transform().rotation());
}

platform::Routine PlayerController::InitHomeDelayd(const platform::Transform* spawnPoint, platform::Vector3 offset) {
  constexpr float kSettleSeconds = 0.1f;  // game time
  const float start = platform::Time::time;
  SetHomeShield();
  // The references are held across frames and tested again after each wait, since the scene may
  // drop its objects in the meantime.
  platform::Ref<Warrior> fighter = combatController;
  if (!fighter) co_return;
  platform::Ref<platform::CharacterController> controller =
      fighter->gameObject().GetComponent<platform::CharacterController>();
  platform::Ref<CharacterMover> mover = character;
  // Both are off while the position is written, so that neither moves the figure off its spawn
  // point.
  if (controller) controller->SetEnabled(false);
  if (mover) mover->SetEnabled(false);
  const platform::Ref<platform::GameObject> spawn = spawnPoint ? &spawnPoint->gameObject() : nullptr;
  // At 60 frames per second this lasts about six frames. It ends early when the fighter is gone,
  // and without a spawn point it only waits.
  while (fighter && platform::Time::time - start < kSettleSeconds) {
    if (spawn) {
      fighter->transform().SetPosition(spawn->transform().position() + offset);
      fighter->transform().SetRotation(spawn->transform().rotation());
    }
    co_await platform::NextFrame();
  }
  SetHomeShield();
  if (controller) controller->SetEnabled(true);
  if (mover) mover->SetEnabled(true);
}

void PlayerController::Start() {
  // Keeps a career that was set before Start and creates an empty one otherwise.
  if (!careerData) careerData = std::make_shared<CareerData>();
}

void PlayerController::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("cursorEmission", cursorEmission);
  cursorParticles = fields.ObjectRef("cursorParticles");
}

void PlayerController::AddMoney(int amount, bool applyFactors) {
  if (applyFactors && characterData) {
    // The two strengths are added, not multiplied: 0.1 from perks and 0.2 from home upgrades turn
    // 50 into 65.
    const float strength =
        Perk::GetMaximumEffectStrength(Perk::EffectType::Money, characterData->perks) +
        Perk::GetMaximumEffectStrength(Perk::EffectType::Money, characterData->homeUpgrades);
    amount = ApplyFactor(amount, strength);
  }
  // Zero and negative amounts change nothing; money is taken away through PaySilver.
  if (amount > 0 && careerData) careerData->money += amount;
}

// One award counts three times: as glory, as the same amount of experience and in the lifetime
// total. The modifier is applied before that, so all three get the same number.
void PlayerController::AddGlory(int amount, bool applyAllGloryModifiers) {
  if (applyAllGloryModifiers && characterData) {
    amount = ApplyFactor(amount, Perk::GetMaximumEffectStrength(Perk::EffectType::AllGlory, *characterData));
  }
  if (amount <= 0) return;
  if (careerData) {
    careerData->AddGlory(amount);
    careerData->experience += amount;
  }
  // The lifetime total is kept with the player and grows even when there is no career.
  if (auto stats = LiveTotalStats()) stats->totalGlory += amount;
}

void PlayerController::AddExperience(int amount) {
  if (amount > 0 && careerData) careerData->experience += amount;
}

bool PlayerController::PaySilver(int amount) {
  // A negative price counts as paid, so the caller goes on, but neither money nor statistics
  // change.
  if (amount < 0) {
    if (DebugBuild()) {
      platform::Debug::LogWarning("Trying to pay negative amount. Transaction approved, but no money deducted");
    }
    return true;
  }
  // The exact sum is enough: 30 silver pays a price of 30. When it falls short nothing is changed,
  // so the caller can simply give up the purchase.
  if (!careerData || careerData->money < amount) {
    if (DebugBuild()) platform::Debug::LogError("Buying stuff with Silver player can't afford!");
    return false;
  }
  careerData->money -= amount;
  SoundManager::PlaySound(SoundManager::SoundEffect::PayMoney);
  if (auto stats = LiveTotalStats()) stats->moneySpent += amount;
  return true;
}

bool PlayerController::PayEpic(int amount) {
  if (amount < 0) {
    if (DebugBuild()) {
      platform::Debug::LogWarning(
          "Trying to use negative amount of epic points. Transaction approved, but no points deducted");
    }
    return true;
  }
  // Epic points belong to the account record and not to the career, so they outlast a single life.
  const auto playerData = Player::GetPlayerData();
  if (!playerData || playerData->epicPoints < amount) {
    if (DebugBuild()) platform::Debug::LogError("Buying stuff with Epic Points player can't afford!");
    return false;
  }
  playerData->epicPoints -= amount;
  SoundManager::PlaySound(SoundManager::SoundEffect::PayEpic);
  if (auto stats = LiveTotalStats()) stats->epicPointsSpent += amount;
  // Saved at once on this device without asking for a sync, unlike PaySilver, which leaves saving
  // to others.
  SaveManager::Save(false);
  return true;
}

void PlayerController::AddEpic(int amount) {
  if (amount < 0) {
    if (DebugBuild()) platform::Debug::LogWarning("Trying to add negative Epic Points!");
    return;
  }
  if (const auto playerData = Player::GetPlayerData()) playerData->epicPoints += amount;
  SaveManager::Save(false);
}

void PlayerController::AddEquipment(const std::string& itemId) {
  if (!characterData) return;
  auto& owned = characterData->equipment;
  // Each item is owned once. A repeated id changes nothing and causes no save.
  if (std::find(owned.begin(), owned.end(), itemId) != owned.end()) return;
  owned.push_back(itemId);
  SaveManager::Save(false);
}

void PlayerController::AddMemory(const std::string& memory) {
  if (text::Trim(memory).empty() || !careerData) return;
  auto& memories = careerData->memories;
  // Tested before the memory is appended, so an achievement is reported only the first time. The
  // memory itself is stored again on each call, which keeps the count of repeats.
  if (std::find(memories.begin(), memories.end(), memory) == memories.end()) {
    if (memory == "HUNTED_ANY") SocialManager::ReportAchievement(SocialManager::Achievement::Hunter, 100.0);
    if (memory == "HUNTED_BEAR") SocialManager::ReportAchievement(SocialManager::Achievement::HuntedBear, 100.0);
  }
  memories.push_back(memory);
}

void PlayerController::ResetAging() {
  if (!careerData || !characterData) return;
  // Lowers the adjustment by the points reached so far: with 12 points an adjustment of 0 becomes
  // -12. It comes before aging is cleared because the calculation is also given the character.
  careerData->ageAdjustment -= Aging::GetAgingPoints(*careerData, *characterData);
  characterData->aging = 0;
}

void PlayerController::AddTag(Adventure::Tag tag) {
  // Nothing marks the absence of a tag. Real tags may be stored several times.
  if (tag == Adventure::Tag::Nothing || !careerData) return;
  careerData->tags.push_back(tag);
}

void PlayerController::AddChoice(int choiceId) {
  // Ids start at 1; zero and below mean no choice. Repeats are kept in the order they were made.
  if (choiceId <= 0 || !careerData) return;
  if (DebugBuild()) platform::Debug::Log("Added choice " + std::to_string(choiceId));
  careerData->choices.push_back(choiceId);
}

void PlayerController::AddAdventure(int adventureId) {
  platform::Debug::Log("Add adventure " + std::to_string(adventureId));
  if (adventureId <= 0 || !careerData) return;
  auto& adventures = careerData->adventures;
  // Unlike choices, an adventure is listed once however often it is added.
  if (std::find(adventures.begin(), adventures.end(), adventureId) == adventures.end()) adventures.push_back(adventureId);
}

}  // namespace kelvard
