/*
 * Runs one duel from the arena set-up to the hand-over of its outcome to the career. Start places
 * the opponent and subscribes to the fighters' events; Update then steps fighters and decision
 * makers in a fixed order and, in play, keeps time, catches falls and looks for hits. OnGUI moves
 * the fight along: its "Fight" button calls StartCombat, its "Continue" button Quit. In between, a
 * fighter's death event calls EndCombat, which settles glory, statistics and saving. All these
 * steps write to the one stats record, so EndCombat depends on its own order.
 */
#include "combat/Combat.h"

#include <algorithm>
#include <cstdio>

#include "career/AdventureManager.h"
#include "career/Funeral.h"
#include "career/GenericOpponent.h"
#include "career/Region.h"
#include "combat/AIWarrior.h"
#include "combat/CombatCamera.h"
#include "combat/CombatData.h"
#include "combat/CombatLocation.h"
#include "combat/CombatSceneNameRenderer.h"
#include "combat/CombatStatusDisplayText.h"
#include "combat/CombatTutorial.h"
#include "combat/HealthDisplay.h"
#include "combat/DeveloperOptions.h"
#include "combat/StyleRewardManager.h"
#include "combat/Warrior.h"
#include "combat/Shield.h"
#include "combat/Weapon.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/CombatStats.h"
#include "core/Game.h"
#include "core/GameSaveState.h"
#include "core/GameStats.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "core/SaveManager.h"
#include "core/TotalStats.h"
#include "online/SocialManager.h"
#include "platform/anim/Animation.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GUI.h"
#include "platform/gui/Text.h"
#include "platform/gui/TextMesh.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "presentation/AmbientMusic.h"
#include "presentation/ScreenManager.h"
#include "rules/CharacterFactory.h"
#include "rules/Glory.h"

namespace kelvard {

KELVARD_COMPONENT(Combat);

platform::Event<> Combat::OnLoadCombat;

namespace {

using platform::math::RoundToInt;

float W() { return static_cast<float>(platform::Screen::width); }
float H() { return static_cast<float>(platform::Screen::height); }

// With 0 as the last position to try, rfind can match at the start only, so this is a plain prefix
// test.
bool StartsWith(const std::string& text, std::string_view prefix) { return text.rfind(prefix, 0) == 0; }

// Seconds of camera drift after the fight and how far it goes.
constexpr float kDriftSeconds = 120.0f;  // game time
constexpr float kDriftSpeed = 0.1f;
// Gives the direction more than a goal: at 0.1 units a second for 120 seconds the camera covers 12
// units, far short of the target.
constexpr float kDriftDistance = 2000.0f;

// Resumed once a frame, it moves the camera straight back from its view while tilting it towards
// -90 degrees. The camera is tested again after each wait, because the scene can go while the
// routine sleeps.
platform::Routine DriftCamera(platform::Ref<platform::Camera> camera) {
  if (!camera) co_return;
  platform::Transform& t = camera->transform();
  const platform::Vector3 target = t.position() - t.forward() * kDriftDistance;
  const platform::Vector3 euler = t.eulerAngles();
  // Brings the start angle into the range that lies close to the target. An angle of 350 becomes
  // -10, so the tilt to -90 turns 80 degrees; from 350 it would sweep through 440.
  const float startX = euler.x > 180.0f ? euler.x - 360.0f : euler.x;
  float elapsed = 0.0f;
  while (camera && elapsed < kDriftSeconds) {
    co_await platform::NextFrame();
    if (!camera) co_return;
    elapsed += platform::Time::deltaTime;
    t.SetPosition(platform::Vector3::MoveTowards(t.position(), target, kDriftSpeed * platform::Time::deltaTime));
    const float x = platform::math::Lerp(startX, -90.0f, elapsed / kDriftSeconds);
    t.SetRotation(platform::Quaternion::Euler(x, euler.y, euler.z));
  }
}

// The result points into the argument, so the caller must keep its context alive while the tags
// are in use. An empty list is passed on as null.
const TagList* TagsOrNone(const CombatAdventureContext& adventure) {
  return adventure.tags.empty() ? nullptr : &adventure.tags;
}

}  // namespace

// ---- component hooks ---------------------------------------------------------------------------

Combat::~Combat() {
  // The fighters may outlive the controller by a moment when the scene goes.
  UnsubscribeStatistics();
  // The handler captures this controller; left subscribed, it would be called on a destroyed
  // object. A token of 0 means there is nothing to remove.
  if (warriorOne && deathTokenOne_) warriorOne->OnWarriorDeath.Remove(deathTokenOne_);
  if (warriorTwo && deathTokenTwo_) warriorTwo->OnWarriorDeath.Remove(deathTokenTwo_);
  if (instance_.get() == this) instance_.Reset();
}

void Combat::OnEnable() {
  instance_ = platform::Ref<Combat>(*this);
  if (gameOverOverlay) gameOverOverlay->SetActive(false);
  Player::Save();
}

void Combat::OnDisable() {
  // Clears the shared pointer only if it still names this object, since another controller may
  // have registered itself in the meantime.
  if (instance_.get() == this) instance_.Reset();
}

void Combat::OnApplicationPause(bool paused) {
  if (paused) Game::SetIsPaused(true);
}

void Combat::ApplyFields(const platform::SceneFields& fields) {
  if (auto* o = fields.ObjectRef("combatCamera")) combatCamera = o->GetComponent<CombatCamera>();
  if (auto* o = fields.ObjectRef("guiCamera")) guiCamera = o->GetComponent<platform::Camera>();
  if (auto* o = fields.ObjectRef("playerOnePos")) playerOnePos = o;
  if (auto* o = fields.ObjectRef("playerTwoPos")) playerTwoPos = o;
  if (auto* o = fields.ObjectRef("gameOverOverlay")) gameOverOverlay = o;
  if (auto* o = fields.ObjectRef("statusTextObject")) statusTextObject = o->GetComponent<platform::Text>();
  if (auto* o = fields.ObjectRef("touchToMouse")) touchToMouse = o;
  if (auto* o = fields.ObjectRef("nameTextPlayerOne")) nameTextPlayerOne = o->GetComponent<platform::TextMesh>();
  if (auto* o = fields.ObjectRef("nameTextPlayerTwo")) nameTextPlayerTwo = o->GetComponent<platform::TextMesh>();
  healthDisplayOne = fields.ComponentRef<HealthDisplay>("healthDisplayOne");
  healthDisplayTwo = fields.ComponentRef<HealthDisplay>("healthDisplayTwo");
  statusDisplayText = fields.ComponentRef<CombatStatusDisplayText>("statusDisplayText");
  combatHitDisplay = fields.ComponentRef<CombatHitDisplay>("combatHitDisplay");
  if (auto* o = fields.ObjectRef("shieldSymbolOne")) shieldSymbolOne = o;
  if (auto* o = fields.ObjectRef("shieldSymbolTwo")) shieldSymbolTwo = o;
  fields.Get("defenseTexture", defenseTexture);
}

void Combat::Start() { SetUp(); }

// ---- set-up --------------------------------------------------------------------------------------

void Combat::MakeTestOpponent() { opponent = MakeTestOpponentData(); }

std::shared_ptr<CharacterData> Combat::MakeTestOpponentData() {
  auto test = std::make_shared<CharacterData>();
  test->AddPerk("christian");
  test->AddPerk("elk_clan");
  test->SetTexture("warrior_warrior");
  test->aging = 0;
  test->model = "brother_test";
  test->level = 1;
  test->name = "Null the Test Opponent";
  test->equipment.push_back("spear_hunting");
  return test;
}

void Combat::SetUp() {
  stats = CombatStats::Get(CombatStats::Level::Combat);
  // Starts below the screen at 1.25 H. DrawIntroGui raises it to 0.85 H at half a screen height
  // per second, which takes 0.8 seconds.
  startButtonPos = {W() * 0.5f - H() * 0.2f, H() * 1.25f, H() * 0.4f, H() * 0.1f};
  // An opponent assigned before Start is kept. SetUp reads opponent without further tests from
  // here on, so this fallback has to come first.
  if (!opponent) MakeTestOpponent();
  SetPlayerPositions();
  MakeArenaTitle();

  // A leading underscore marks a pattern for a generic opponent, which is swapped for a concrete
  // one chosen with the last adventure's id, or 0 without player data. Other opponents pick their
  // own equipment. Both must be settled before PlaceOpponent, which builds the figure from this
  // data.
  if (StartsWith(opponent->name, "_")) {
    const auto playerData = Player::GetPlayerData();
    opponent = GenericOpponent::GetOpponent(playerData ? playerData->lastAdventureId : 0, *opponent);
  } else {
    opponent->AutoSelectEquipment();
  }
  PlaceOpponent();

  state = Gamestate::Intro;
  Game::Instance()->SetState(Gamestate::Intro);
  Game::SetIsPaused(false);
  if (warriorTwo) warriorTwo->InitEquipment(false);

  if (!OnLoadCombat.empty()) {
    Log("OnLoadCombat");
    // SetUp touches warriorOne only after this point, so a listener can still supply the player's
    // fighter through SetPlayerFighter. The opponent is already placed and equipped.
    OnLoadCombat.Raise();
  } else {
    Log("OnLoadCombat == null");
  }
  if (warriorOne) {
    warriorOne->SetDrivenByController(true);
    if (DeveloperOptions::AiBoth()) AddPlayerAI();
  }

  if (const auto character = Player::GetCharacterData(); character && nameTextPlayerOne) {
    nameTextPlayerOne->text = character->name;
  }
  if (nameTextPlayerTwo) nameTextPlayerTwo->text = opponent->name;
  // The starting point for the movement sum; without it the first distance in StepPlay would be
  // measured from wherever playerLastPos stood before.
  if (warriorOne) playerLastPos = warriorOne->transform().position();

  // The player's fighter reports wounds and started attacks, the opponent only wounds, so the
  // attack counts in stats are the player's alone.
  if (warriorOne) {
    woundTokenOne_ = warriorOne->OnWound.Add([this] { OnWoundPlayer(); });
    attackTokenOne_ = warriorOne->OnStartAttack.Add([this](AttackType type) { OnStartAttack(type); });
  }
  if (warriorTwo) woundTokenTwo_ = warriorTwo->OnWound.Add([this] { OnWoundOpponent(); });
  FollowFightersOnDisplays();

  // "Help" waits just above the place where "Fight" comes to rest (0.85 H), so
  // both buttons sit together over the sand instead of one floating in the sky;
  // a veteran gets the smaller one.
  const auto total = Player::Instance() ? Player::Instance()->totalStats : nullptr;
  // Exactly 10000 still gets the larger button, and so does a player without totals. Each is
  // centred by taking half its width off 0.5 W.
  if (total && total->totalGlory > 10000) {
    tipsButtonPos = {W() * 0.5f - H() * 0.08f, H() * 0.79f, H() * 0.16f, H() * 0.04f};
  } else {
    tipsButtonPos = {W() * 0.5f - H() * 0.1f, H() * 0.77f, H() * 0.2f, H() * 0.06f};
  }
  // Until this is set, Update does nothing beyond its log lines, so the fighters are not stepped
  // in a half-built fight.
  setUpDone_ = true;
}

void Combat::MakeArenaTitle() {
  const platform::ObjectTemplate title = platform::ObjectTemplate::FromResource("SceneNameRender");
  platform::GameObject* object = title.Instantiate();
  // A missing title does not stop the fight: sceneNameRenderer stays empty, and StartCombat tests
  // it before use.
  if (!object) {
    Log("No arena title in this build");
    return;
  }
  sceneNameRenderer = object->GetComponentInChildren<CombatSceneNameRenderer>(true);
  if (sceneNameRenderer) sceneNameRenderer->Init(*this);
}

void Combat::FollowFightersOnDisplays() {
  // A fighter already set up is shown at once; one set up later is shown by its own notice.
  if (healthDisplayOne) {
    healthDisplayOne->warrior = warriorOne;
    if (warriorOne && warriorOne->characterData()) healthDisplayOne->Init(*warriorOne);
  }
  if (healthDisplayTwo) {
    healthDisplayTwo->warrior = warriorTwo;
    if (warriorTwo && warriorTwo->characterData()) healthDisplayTwo->Init(*warriorTwo);
  }
  if (statusDisplayText) statusDisplayText->Init(warriorOne.get(), warriorTwo.get());
}

// Builds the opponent's figure and makes it ready to be stepped. If the factory, the figure or its
// Warrior is missing, this logs an error and leaves warriorTwo as it was, which is why the rest of
// the class tests warriorTwo before using it.
void Combat::PlaceOpponent() {
  CharacterFactory* factory = CharacterFactory::Instance();
  if (!factory) {
    platform::Debug::LogError("No character factory in the arena");
    return;
  }
  platform::GameObject* figure =
      factory->GetCombatCharacter(opponent, playerTwoPos ? &playerTwoPos->transform() : nullptr);
  Warrior* fighter = figure ? figure->GetComponent<Warrior>() : nullptr;
  if (!fighter) {
    platform::Debug::LogError("No figure for the opponent " + opponent->name);
    return;
  }
  warriorTwo = fighter;
  // From now on StepFighters drives this fighter; Quit hands it back.
  warriorTwo->SetDrivenByController(true);
  // Only created and linked here. Its Init waits for Update, because it reads perks that are there
  // only once the fighter has started.
  opponentAI_ = platform::Ref<AIWarrior>(figure->AddComponent<AIWarrior>());
  opponentAI_->warrior = warriorTwo;
  warriorTwo->SetEnabled(true);
  warriorTwo->SetCharacterData(opponent);
  if (warriorTwo->EnsureClip(warriorTwo->idleBattle)) {
    if (platform::Animation* animation = warriorTwo->GetAnimator()) animation->Play(warriorTwo->idleBattle);
  }
  deathTokenTwo_ = warriorTwo->OnWarriorDeath.Add([this](Warrior& dead) { OnWarriorDeath(dead); });
}

// Replaces the player's fighter, dropping the old one's death handler first so that its death
// cannot end this fight. Wound and attack handlers are added in SetUp alone, so the fighter has to
// be set before SetUp reaches them to be counted.
void Combat::SetPlayerFighter(Warrior& fighter) {
  if (warriorOne && deathTokenOne_) warriorOne->OnWarriorDeath.Remove(deathTokenOne_);
  warriorOne = fighter;
  deathTokenOne_ = fighter.OnWarriorDeath.Add([this](Warrior& dead) { OnWarriorDeath(dead); });
}

// Decides where the two fighters stand. Missing markers are created, so later code can rely on
// both. Without an adventure or a last choice the markers stay as they are; otherwise a registered
// place is picked by a random draw or by a tag of the choice, and the markers move there.
void Combat::SetPlayerPositions() {
  if (!playerOnePos) {
    playerOnePos = &platform::GameObject::Create("Player One Pos");
  }
  if (!playerTwoPos) {
    playerTwoPos = &platform::GameObject::Create("Player TWo Pos");
  }
  const CombatAdventureContext adventure = GetAdventureContext();
  if (!adventure.hasOverlay || !adventure.hasLastChoice) return;
  for (const auto& place : CombatLocation::Locations()) locations.push_back(place);

  int randomIndex = -1;
  if (std::find(adventure.tags.begin(), adventure.tags.end(), Adventure::Tag::CombatRandom) != adventure.tags.end()) {
    randomIndex = 0;
    if (!locations.empty()) {
      const int victories = SaveManager::LocalSave()->totalStats ? SaveManager::LocalSave()->totalStats->victories : 0;
      // The seed depends only on the choice and the victories so far, so loading the game again
      // gives the same place, while a further victory can change it. Choice 12 with 5 victories
      // gives seed 9 (12 xor 5). The inner cast keeps a negative value from filling the upper 32
      // bits.
      platform::Random draw(static_cast<std::uint64_t>(static_cast<std::uint32_t>(adventure.choiceId ^ victories)));
      // The last registered place is never drawn when there are two or more; with one, it is that one.
      randomIndex = draw.Range(0, static_cast<int>(locations.size()) - 1);
    }
  }

  auto& one = playerOnePos->transform();
  auto& two = playerTwoPos->transform();
  // With no registered places the markers keep their spot and are only set down on the ground.
  if (locations.empty()) {
    one.SetPosition(GetPositionAtTerrainLevel(one.position()));
    two.SetPosition(GetPositionAtTerrainLevel(two.position()));
    Log("Spawning player at position " + one.position().ToString());
    return;
  }
  // The first place in list order that is drawn or named by a tag wins, and the loop ends there.
  // If none fits, the markers keep their position.
  for (std::size_t i = 0; i < locations.size(); ++i) {
    CombatLocation* place = locations[i].get();
    if (!place) continue;
    const bool drawn = static_cast<int>(i) == randomIndex;
    const bool named = std::find(adventure.tags.begin(), adventure.tags.end(), place->id) != adventure.tags.end();
    if (!drawn && !named) continue;
    currentLocation = *place;
    if (place->playerOnePos) {
      one.SetPosition(GetPositionAtTerrainLevel(place->playerOnePos->transform().position()));
      one.SetRotation(place->playerOnePos->transform().rotation());
    }
    if (place->playerTwoPos) {
      two.SetPosition(GetPositionAtTerrainLevel(place->playerTwoPos->transform().position()));
      two.SetRotation(place->playerTwoPos->transform().rotation());
    }
    Log("Spawning player at position " + one.position().ToString());
    if (combatCamera && place->overrideCameraSettings) ApplyPlaceCamera(*place);
    place->EnableLocationDetails();
    return;
  }
}

// Needs combatCamera to be set; the caller has tested it.
void Combat::ApplyPlaceCamera(const CombatLocation& place) {
  combatCamera->baseDistance = place.cameraBaseDistance;
  combatCamera->baseFocusHeight = place.cameraFocusHeight;
  combatCamera->moveSpeedIntro = place.cameraIntroSpeed;
}

// Casts a ray down from 5 units above the point, so a marker sunk slightly into the ground still
// finds the surface. A marker at height -2 over ground at 0 is cast from 3, hits 0 and comes back
// as 0.001, a hair above the ground. If nothing is hit, the position comes back unchanged.
platform::Vector3 Combat::GetPositionAtTerrainLevel(platform::Vector3 position) {
  platform::RaycastHit hit;
  // Zones and death volumes are triggers over the ground; the ray looks through them.
  if (platform::Physics::Raycast(position + platform::Vector3::up() * 5.0f, -platform::Vector3::up(), hit,
                                 platform::Physics::kInfinity, platform::Physics::kDefaultRaycastLayers,
                                 platform::QueryTriggerInteraction::Ignore)) {
    return hit.point + platform::Vector3::up() * 0.001f;
  }
  if (GameVersion::ShouldDebug()) platform::Debug::LogError("No hit on ground!");
  return position;
}

void Combat::Log(const std::string& text) {
  if (platform::Debug::isDebugBuild()) platform::Debug::Log(text);
}

CombatAdventureContext Combat::GetAdventureContext() const {
  // An override replaces the whole context; nothing from the running adventure is mixed in.
  return adventureOverride ? *adventureOverride : ReadAdventureOverlay();
}

CombatAdventureContext Combat::ReadAdventureOverlay() {
  CombatAdventureContext context;
  const AdventureManager* overlay = AdventureManager::Instance();
  context.hasOverlay = overlay != nullptr;
  if (!overlay) return context;
  if (overlay->currentScreen) context.screenId = overlay->currentScreen->id;
  // Without a last choice the fight has a factor of 1, no glorious death and no tags.
  const auto choice = overlay->LastChoice();
  if (!choice) return context;
  context.hasLastChoice = true;
  context.choiceId = choice->id;
  context.gloryCombat = choice->gloryCombat;
  context.isGlorious = choice->isGlorious;
  context.tags = choice->tags;
  return context;
}

Warrior* Combat::GetOther(const Warrior& warrior) const {
  // Any fighter that is not warriorTwo gets warriorTwo, even one outside this duel. The result is
  // null when that side is empty.
  return warriorTwo.get() == &warrior ? warriorOne.get() : warriorTwo.get();
}

// ---- the frame -----------------------------------------------------------------------------------

void Combat::Update() {
  if (!nameTextPlayerOne) Log("nameTextPlayerOne is NULL");
  if (!Player::GetCharacterData()) Log("Player.GetCharacterData() is NULL");
  if (!setUpDone_) return;
  // The fighters made at set-up start in the next frame; the decision makers read their perks
  // once they have.
  if (!fightersStarted_) {
    // The counter is read before it is raised: the first Update after set-up sees 0 and leaves,
    // the second sees 1 and goes on.
    if (framesSinceSetUp_++ == 0) return;
    fightersStarted_ = true;
    if (opponentAI_) opponentAI_->Init();
    if (playerAI_) playerAI_->Init();
  }
  StepFighters();
  // The state is read after the fighters' steps, because a death during them can end the fight.
  // The steps themselves run in the intro and after the end too.
  if (state == Gamestate::Play) StepPlay();
  UpdateShieldSymbols();
}

void Combat::StepFighters() {
  // A fixed order, the player's first, so the same seed gives the same duel.
  if (warriorOne && warriorOne->isActiveAndEnabled()) warriorOne->Step();
  if (playerAI_ && playerAI_->isActiveAndEnabled()) playerAI_->Step();
  if (warriorTwo && warriorTwo->isActiveAndEnabled()) warriorTwo->Step();
  if (opponentAI_ && opponentAI_->isActiveAndEnabled()) opponentAI_->Step();
}

void Combat::StepPlay() {
  // Counts seconds in play only, so the intro and the time after the end are not part of the match
  // time.
  combatTime += platform::Time::deltaTime;
  if (warriorOne) {
    // These marks are only ever set here, not cleared: one tired moment is enough for the whole
    // fight.
    if (warriorOne->IsTired()) stats->wasTired = 1;
    if (warriorOne->IsExhausted()) stats->wasExhaustedPlayer = 1;
    if (warriorOne->IsGuardUp()) stats->hasBlocked = 1;
    const platform::Vector3 position = warriorOne->transform().position();
    // Adds up the path walked, not the distance from the start: three units forward and three back
    // count as six.
    playerMovement += platform::Vector3::Distance(position, playerLastPos);
    playerLastPos = position;
  }
  if (warriorTwo && warriorTwo->IsExhausted()) stats->wasExhaustedOpponent = 1;
  CatchFalls();
  // A fall may just have ended the fight, and then no blow may land any more.
  if (state == Gamestate::Play) DetectHits();
}

void Combat::CatchFalls() {
  // Not every arena has a death zone under all its edges: a fighter pushed off the ground there
  // would fall for good and the fight would never end. Far enough down, the fall kills.
  if (!playerOnePos || !playerTwoPos) return;
  // Measured from the lower of the two start points, so a fighter on the lower side of an uneven
  // arena is not taken for fallen. With starts at 4 and 1, the limit lies kFallDepth below 1.
  const float ground =
      std::min(playerOnePos->transform().position().y, playerTwoPos->transform().position().y) - kFallDepth;
  for (Warrior* fighter : {warriorOne.get(), warriorTwo.get()}) {
    if (!fighter || fighter->IsDead() || fighter->transform().position().y > ground) continue;
    // Recorded before Die, because the death event leads to EndCombat and the kind of fall should
    // be known by then.
    RegisterCollisionDeath(fighter->gameObject(), "fall");
    fighter->Die();
    // Once the first fall has ended the fight, the other fighter is spared even if it is falling
    // as well.
    if (state != Gamestate::Play) return;
  }
}

void Combat::DetectHits() {
  if (!warriorOne || !warriorTwo) return;
  // Taken once for both directions, so the opponent's blow is judged by the distance before the
  // player's blow took effect.
  const float d = (warriorOne->transform().position() - warriorTwo->transform().position()).sqrMagnitude();
  DetectHit(warriorOne.get(), warriorTwo.get(), d);
  // A fight ended by the player's blow gives the opponent no answer.
  if (state == Gamestate::Play) DetectHit(warriorTwo.get(), warriorOne.get(), d);
}

void Combat::UpdateShieldSymbols() {
  if (warriorOne && shieldSymbolOne) shieldSymbolOne->SetActive(!warriorOne->IsBroken());
  if (warriorTwo && shieldSymbolTwo) shieldSymbolTwo->SetActive(!warriorTwo->IsBroken());
}

// ---- hits ------------------------------------------------------------------------------------------

void Combat::DetectHit(Warrior* attacker, Warrior* target, float distanceSquared) {
  // A weapon is required even for a bash, although the bash measures its reach from the shield.
  if (!attacker || !target || !attacker->weapon || attacker->state() != IWarrior::State::Attacking) return;
  if (attacker->IsDead() || target->IsDead()) return;
  platform::Vector3 reachPoint;
  float radius = CombatHitResolver::kWeaponReach;
  if (attacker->attack.type == AttackType::Bash) {
    if (!attacker->shield) return;
    reachPoint = attacker->shield->transform().position();
    radius = CombatHitResolver::kBashReach;
  } else {
    reachPoint = attacker->weapon->ReachPoint();
  }
  if (!CombatHitResolver::Reaches(attacker->transform().position(), target->transform().position(), reachPoint, radius,
                                  distanceSquared, attacker->minMoveDistance)) {
    return;
  }
  // Runs on each frame the swing is in reach, yet one swing lands once: both branches demand a
  // lethal attack that has not hit, Hit making that test itself. With a hit box, Hit works out the
  // fighters from the collider.
  if (target->hitBox) {
    Hit(*target->hitBox);
  } else if (!attacker->attack.hasHit && attacker->attack.isLethal) {
    ResolveHit(*attacker, *target);
  }
}

// The owner of the collider is the victim and the other fighter the attacker. A collider that
// belongs to neither is ignored, as is a hit with one side missing.
void Combat::Hit(const platform::Collider& collider) {
  Warrior* killer = nullptr;
  Warrior* victim = nullptr;
  if (warriorOne && warriorOne->hitBox.get() == &collider) {
    killer = warriorTwo.get();
    victim = warriorOne.get();
  } else if (warriorTwo && warriorTwo->hitBox.get() == &collider) {
    killer = warriorOne.get();
    victim = warriorTwo.get();
  }
  if (!killer || !victim) return;
  if (!killer->attack.hasHit && killer->attack.isLethal) ResolveHit(*killer, *victim);
}

// Reduces each fighter to the few values the resolver needs. A fighter without combat data counts
// with a dominance of 0.
Combat::AttackResult Combat::GetHitResult(const Warrior& killer, const Warrior& victim) {
  auto side = [](const Warrior& w) {
    return CombatHitResolver::Side{w.state(), w.attack.type, w.attack.hasHit,
                                   w.combatData() ? w.combatData()->dominance() : 0.0f};
  };
  return CombatHitResolver::GetHitResult(side(killer), side(victim));
}

void Combat::ResolveHit(Warrior& killer, Warrior& victim) {
  if (killer.IsDead() || victim.IsDead()) return;
  // The swing is spent before its result is known, so one that ends in None is not tried again on
  // the next frame. The resolver therefore sees the attacker with hasHit already true.
  killer.attack.hasHit = true;
  const AttackResult result = GetHitResult(killer, victim);
  if (result.resultType == CombatHitDisplay::HitResultType::None) return;
  // The blow and the hit counters must be recorded before TakeHit. A deadly blow can run EndCombat
  // from inside that call, which totals stats and traces the counters, and the last hit would be
  // missing.
  RegisterHit(killer, victim, result);
  const bool byPlayer = &killer == warriorOne.get();
  ++(byPlayer ? hitsByPlayer : hitsByOpponent);
  victim.TakeHit(killer, result.dominationDifference);
  // Filled in after TakeHit, so the attack kinds and dominance values shown are those the blow has
  // left behind.
  lastExchange.resultType = result.resultType;
  lastExchange.winner = byPlayer ? CombatHitDisplay::Winner::PlayerOne : CombatHitDisplay::Winner::PlayerTwo;
  lastExchange.attackOne = warriorOne ? warriorOne->attack.type : AttackType::None;
  lastExchange.attackTwo = warriorTwo ? warriorTwo->attack.type : AttackType::None;
  lastExchange.dominanceOne = warriorOne && warriorOne->combatData() ? warriorOne->combatData()->dominance() : 0.0f;
  lastExchange.dominanceTwo = warriorTwo && warriorTwo->combatData() ? warriorTwo->combatData()->dominance() : 0.0f;
  if (combatHitDisplay) {
    combatHitDisplay->Show(lastExchange.resultType, lastExchange.winner, lastExchange.attackOne, lastExchange.attackTwo,
                           lastExchange.dominanceOne, lastExchange.dominanceTwo);
  }
}

// Gathers what the resolver needs to book a landed blow, seen from the player's side through
// receiverIsPlayer. Missing combat data counts as 0 for damage, defense and shield.
void Combat::RegisterHit(const Warrior& attacker, const Warrior& receiver, bool isDominance, float domDiff) {
  if (!stats) return;
  CombatHitResolver::LandedBlow blow;
  blow.receiverIsPlayer = &receiver == warriorOne.get();
  blow.attackType = attacker.attack.type;
  blow.isDominance = isDominance;
  blow.dominationDifference = domDiff;
  blow.attackerDamage = attacker.combatData() ? attacker.combatData()->damage() : 0.0f;
  blow.attackDamage = attacker.attack.damage;
  blow.receiverDefense = receiver.combatData() ? receiver.combatData()->defense() : 0.0f;
  blow.receiverGuardUp = receiver.IsGuardUp();
  blow.receiverShieldDefense = receiver.combatData() ? receiver.combatData()->shieldDefense() : 0.0f;
  CombatHitResolver::RegisterHit(*stats, blow);
}

// ---- statistics handlers ---------------------------------------------------------------------------------

void Combat::OnWoundPlayer() { ++stats->wounds; }
void Combat::OnWoundOpponent() { ++stats->woundsInflicted; }

// Subscribed to the player's fighter only. Kinds without a counter are passed over.
void Combat::OnStartAttack(AttackType type) {
  switch (type) {
    case AttackType::Fast: ++stats->attacksFast; break;
    case AttackType::Power: ++stats->attacksPower; break;
    case AttackType::CarefulFast: ++stats->attacksCFast; break;
    case AttackType::CarefulPower: ++stats->attacksCPower; break;
    case AttackType::Bash: ++stats->attacksBash; break;
    default: break;
  }
}

void Combat::UnsubscribeStatistics() {
  if (warriorOne) {
    warriorOne->OnWound.Remove(woundTokenOne_);
    warriorOne->OnStartAttack.Remove(attackTokenOne_);
  }
  if (warriorTwo) warriorTwo->OnWound.Remove(woundTokenTwo_);
  // EndCombat and the destructor both come through here; cleared tokens keep the second pass from
  // using old ones.
  woundTokenOne_ = woundTokenTwo_ = attackTokenOne_ = 0;
}

// ---- start and end -------------------------------------------------------------------------------------------

void Combat::StartCombat() {
  // Both states are needed: Update and OnGUI follow this one, while the attack button's tint and
  // DrawPlayGui's bars ask Game.
  state = Gamestate::Play;
  Game::Instance()->SetState(Gamestate::Play);
  combatEndedTime = 0.0f;
  // Parks the button far below the screen, since it is not drawn in play and has to come up afresh
  // after the fight.
  startButtonPos.y = H() * 3.0f;
  if (sceneNameRenderer) sceneNameRenderer->ForceHide();
  // Nothing plays during the fight itself: the frame rule picks no track in play.
  if (AmbientMusic* music = AmbientMusic::Instance()) music->StopMusic();
}

// Who died does not matter here; EndCombat tells victory from defeat by whether the player's
// fighter lives.
void Combat::OnWarriorDeath(Warrior& /*warrior*/) { EndCombat(); }

void Combat::AddPlayerAI() {
  if (!warriorOne || playerAI_) return;
  playerAI_ = platform::Ref<AIWarrior>(warriorOne->gameObject().AddComponent<AIWarrior>());
  playerAI_->warrior = warriorOne;
  playerAI_->opponent = warriorTwo;
  // Added during set-up, it is initialised by Update together with the opponent's; added later, it
  // has missed that moment and must do it now.
  if (fightersStarted_) playerAI_->Init();
}

void Combat::ToggleAI(bool isOn) {
  if (opponentAI_) opponentAI_->isActive = isOn;
}

void Combat::EndCombat() {
  // A second death or a repeated event changes nothing. The state is set at once, before the calls
  // below can lead back here.
  if (state == Gamestate::Over) return;
  state = Gamestate::Over;
  combatEndedTime = platform::Time::time;
  // Only the player's survival counts, so a fight in which both are dead is a defeat.
  const bool isVictory = warriorOne && warriorOne->IsAlive();
  // Wounds and attacks after the end no longer reach the finished record.
  UnsubscribeStatistics();
  Log("Ending combat");
  Game::Instance()->SetState(Gamestate::Over);
  startButtonPos.y = H() * 3.0f;
  StartRoutine(DriftCamera(platform::Ref<platform::Camera>(platform::Camera::main())));

  // For a single fight total, shortest and longest time are the same: 42.4 seconds put 42 into all
  // three.
  stats->matchTimeTotal = stats->matchTimeMin = stats->matchTimeMax = RoundToInt(combatTime);
  stats->maxGloryOpponent = opponent ? opponent->name : std::string();
  stats->movement = stats->maxMovement = RoundToInt(playerMovement);
  // A value still below 0 means nobody has decided first blood, which is recorded as 0.
  if (stats->wasFirstBlood < 0) stats->wasFirstBlood = 0;

  StyleRewardManager* rewards = GetComponent<StyleRewardManager>();
  // Must come before GetTotalCombatGlory, which adds the glory of the rewards made here.
  if (rewards) rewards->MakeRewards(isVictory);
  stats->maxGlory = GetTotalCombatGlory();
  stats->totalGlory = stats->maxGlory;
  if (gameOverOverlay) gameOverOverlay->SetActive(true);

  if (isVictory) {
    if (healthDisplayTwo) healthDisplayTwo->gameObject().SetActive(false);
    if (const auto career = Player::GetCareerData(); career && opponent) {
      // The career's counts are raised here, the lifetime ones in WriteBack, so the test arena
      // touches only the former.
      CountAt(career->defeatedClans, static_cast<int>(opponent->clan));
      CountAt(career->defeatedReligions, static_cast<int>(opponent->religion));
    }
    if (rewards) rewards->ShowRewards(true);
    if (warriorOne) warriorOne->Celebrate();
    statusText = "Victory!";
  } else {
    if (healthDisplayOne) healthDisplayOne->gameObject().SetActive(false);
    if (warriorTwo) warriorTwo->Celebrate();
    const CombatAdventureContext adventure = GetAdventureContext();
    statusText = adventure.hasOverlay && adventure.hasLastChoice && adventure.isGlorious ? "Glorious Death!"
                                                                                         : "You have died";
    if (rewards) rewards->ShowRewards(false);
  }
  if (statusTextObject) statusTextObject->text = statusText;

  // A fight in the test arena gives no glory, victory or death and adds nothing to the lasting
  // statistics. The save at the end still runs.
  if (platform::SceneManager::GetActiveScene().name != kTestArenaScene) WriteBack(isVictory);
  TraceOutcome(isVictory);
  // The outcome's music comes last, so the trace reads outcome, then its track.
  if (AmbientMusic* music = AmbientMusic::Instance()) {
    music->PlayMusic(isVictory ? AmbientMusic::Track::CombatOutroWin : AmbientMusic::Track::FuneralMusic);
  }
  // Comes after WriteBack so that the save holds the fight's outcome.
  SaveManager::Save(!isVictory);
}

// Raises one counter and grows the list when needed, filling with zeros. With two entries and
// index 4 the list becomes five long and the last entry 1. A negative index is ignored.
void Combat::CountAt(std::vector<int>& counts, int index) {
  if (index < 0) return;
  if (counts.size() <= static_cast<std::size_t>(index)) counts.resize(static_cast<std::size_t>(index) + 1, 0);
  ++counts[static_cast<std::size_t>(index)];
}

void Combat::WriteBack(bool isVictory) {
  Player::AddGlory(stats->totalGlory);
  Player* player = Player::Instance();
  const auto career = Player::GetCareerData();
  if (isVictory) {
    GenericOpponent::RemoveOpponent(opponent);
    if (career) ++career->victories;
    if (player) {
      if (!player->totalStats) player->totalStats = std::make_shared<TotalStats>();
      TotalStats& total = *player->totalStats;
      total.AddVictory(stats->totalGlory);
      if (opponent) {
        CountAt(total.defeatedClans, static_cast<int>(opponent->clan));
        CountAt(total.defeatedReligions, static_cast<int>(opponent->religion));
      }
      // Reported once AddVictory has taken this fight into the totals.
      SocialManager::ReportWinScore(total.bestWin, total.totalGlory);
    }
  } else {
    // Cleared before the record is added to the player's and the career's statistics, so a lost
    // fight brings no killing blow into them.
    stats->killHitDamage = 0;
    if (player) player->Die(stats->totalGlory);
    ReportDeathAnalytics();
  }
  if (player) player->combatStats = CombatStats::Add(player->combatStats, stats);
  if (career) career->combatStats = CombatStats::Add(career->combatStats, stats);
  // Stores where the story goes on, so it follows the bookkeeping above.
  AdventureManager::SaveState(isVictory ? PlayerData::State::CombatOutro : PlayerData::State::Funeral);
}

void Combat::TraceOutcome(bool isVictory) const {
  char line[96];
  // Gives a line such as "fight: victory 42.37s hits 5-3", the player's hits first. snprintf cuts
  // the text to the buffer if it should not fit.
  std::snprintf(line, sizeof line, "fight: %s %.2fs hits %d-%d", isVictory ? "victory" : "defeat",
                static_cast<double>(combatTime), hitsByPlayer, hitsByOpponent);
  platform::Trace::Line(line);
}

// Multiplies the choice's factor, the sum of reward and combat glory, and one plus the perk share.
// With factor 0.5, rewards 10, combat glory 40 and perk share 0.2 that is 0.5 * 50 * 1.2 = 30. The
// factor is at least 0.25 for a chosen fight and 1 otherwise; negative rewards count as 0.
int Combat::GetTotalCombatGlory() const {
  const CombatAdventureContext adventure = GetAdventureContext();
  const bool chosen = adventure.hasOverlay && adventure.hasLastChoice;
  const float f = chosen ? std::max(adventure.gloryCombat, 0.25f) : 1.0f;
  const StyleRewardManager* rewards = GetComponent<StyleRewardManager>();
  const int r = rewards ? std::max(rewards->GetRewardGlory(), 0) : 0;
  const bool isVictory = warriorOne && warriorOne->IsAlive();
  const auto character = Player::GetCharacterData();
  // Without both characters there is no combat glory or perk share to work out, so only the
  // rewards count.
  if (!character || !opponent) return RoundToInt(f * static_cast<float>(r));
  const int g = Glory::GetCombatGlory(*character, *opponent, 1.0f, isVictory);
  const float p = Glory::GetPerkGloryFactor(*character, opponent.get(), isVictory, chosen && adventure.isGlorious,
                                            TagsOrNone(adventure));
  return RoundToInt(f * static_cast<float>(r + g) * (p + 1.0f));
}

void Combat::ReportDeathAnalytics() const {
  const auto career = Player::GetCareerData();
  const auto character = Player::GetCharacterData();
  GameStats::Parameters parameters;
  if (career) {
    parameters["glory"] = std::to_string(career->glory);
    // Victories count only the fights won, so one is added for this defeat: after four wins it is
    // the fifth fight.
    parameters["fights"] = std::to_string(career->victories + 1);
    if (career->combatStats) {
      parameters["wounds"] = std::to_string(career->combatStats->wounds);
      parameters["movement"] = std::to_string(career->combatStats->movement);
    }
  }
  if (character) {
    parameters["level"] = std::to_string(character->level);
    parameters["clan"] = std::string(ToString(character->clan));
    parameters["religion"] = std::string(ToString(character->religion));
  }
  if (const StyleRewardManager* rewards = GetComponent<StyleRewardManager>()) {
    parameters["title"] = rewards->GetLifeTitle().title;
  }
  GameStats::Log("death", parameters);
}

// Only records the fall; the callers bring about the death afterwards. Objects that are not
// fighters are ignored, which lets CollisionDeath pass on whatever fell.
void Combat::RegisterCollisionDeath(platform::GameObject& victim, const std::string& message) {
  Warrior* fighter = victim.GetComponent<Warrior>();
  if (!fighter) return;
  lastFall = message;
  if (statusDisplayText) statusDisplayText->RegisterCliffFall(fighter, message);
  Log("Fall of " + victim.name + ": " + message);
}

void Combat::Quit() {
  // Stops OnGUI from drawing buttons while the scene is being left, so "Continue" cannot be
  // pressed twice.
  isQuitting = true;
  SetEnabled(false);
  state = Gamestate::Over;
  if (warriorOne) {
    warriorOne->OnWarriorDeath.Remove(deathTokenOne_);
    warriorOne->SetDrivenByController(false);
  }
  if (warriorTwo) {
    warriorTwo->OnWarriorDeath.Remove(deathTokenTwo_);
    warriorTwo->SetDrivenByController(false);
  }
  // With the tokens at 0 the destructor does not try to remove these handlers again.
  deathTokenOne_ = deathTokenTwo_ = 0;
  ContinueAfterCombat();
  if (touchToMouse) touchToMouse->transform().SetParent(nullptr);
  if (combatCamera) {
    if (auto* camera = combatCamera->GetComponent<platform::Camera>()) camera->SetEnabled(false);
  }
  if (guiCamera) guiCamera->SetEnabled(false);
  if (gameOverOverlay) gameOverOverlay->SetActive(false);
}

void Combat::ContinueAfterCombat() {
  // The adventure flow goes on from the fight: second part of the choice, ageing, level-up, next screen.
  if (AdventureManager* overlay = AdventureManager::Instance()) {
    overlay->ContinueAfterCombat();
    return;
  }
  const std::string scene = platform::SceneManager::GetActiveScene().name;
  // Outside an adventure, the test arena simply starts over with the same scene.
  if (scene == kTestArenaScene) {
    platform::SceneManager::LoadScene(scene);
    return;
  }
  Game::Instance()->SetState(Gamestate::Uninteractive);
  const auto character = Player::GetCharacterData();
  // A missing character is treated like a dead one and leads to the funeral.
  if (!character || !character->isAlive) {
    platform::SceneManager::LoadScene(Funeral::GetFuneralScene());
  } else {
    platform::SceneManager::LoadScene(std::string(ToString(Region::current)));
  }
}

// ---- GUI -------------------------------------------------------------------------------------------------------

void Combat::OnGUI() {
  if (!ScreenManager::RenderOnGUI || isQuitting || HelpCoversIntro()) return;
  ScreenManager::SetGUISkin();
  switch (state) {
    case Gamestate::Intro: DrawIntroGui(); break;
    case Gamestate::Over: DrawOverGui(); break;
    default: DrawPlayGui(); break;
  }
}

void Combat::DrawIntroGui() {
  // May end slightly above 0.85 H, as the last step is not cut short; the tests against 0.85 H
  // allow for that.
  if (startButtonPos.y > H() * 0.85f) startButtonPos.y -= platform::Time::deltaTime * H() * 0.5f;
  if (platform::GUI::Button(tipsButtonPos, "Help")) {
    const auto total = Player::Instance() ? Player::Instance()->totalStats : nullptr;
    const auto character = Player::GetCharacterData();
    if (total && character) {
      GameStats::Log("helpscreen", {{"deaths", std::to_string(total->deaths)}, {"level", std::to_string(character->level)}});
    }
    ShowHelp();
  }
  // The developer's self-playing duel starts as soon as the button has arrived.
  const bool autoStart = DeveloperOptions::AiBoth() && startButtonPos.y <= H() * 0.85f;
  // The button stands first because the right side of "or" is skipped once the left is true: the
  // other way round it would not be drawn when the duel starts by itself.
  if (platform::GUI::Button(startButtonPos, "Fight") || autoStart) StartCombat();
}

bool Combat::HelpCoversIntro() const { return tutorialScreen && !tutorialScreen->isDone; }

void Combat::ShowHelp() {
  // While a help screen exists, a further press adds no second one.
  if (tutorialScreen) return;
  tutorialScreen = gameObject().AddComponent<CombatTutorial>();
  tutorialScreen->LoadScreen();
}

void Combat::DrawPlayGui() {
  if (!warriorOne || Game::IsPaused() || Game::Instance()->State() != Gamestate::Play) return;
  const CombatData* one = warriorOne->combatData();
  if (!one) return;
  using platform::GUI;
  GUI::color = ScreenManager::black;
  // Half a percent of the screen width per point. The player's bar ends at 0.4 W and grows to the
  // left: on a width of 1000, defense 20 fills 300 to 400, and with the guard up a shield defense
  // of 30 adds 150 to 300.
  const float d1 = one->defense() * 0.005f * W();
  GUI::DrawTexture({W() * 0.4f - d1, H() * 0.105f, d1, H() * 0.02f}, defenseTexture);
  if (warriorOne->IsGuardUp()) {
    if (ScreenManager* screens = ScreenManager::Instance()) GUI::color = screens->GuiColor(ScreenManager::brown);
    const float s1 = one->shieldDefense() * 0.005f * W();
    GUI::DrawTexture({W() * 0.4f - d1 - s1, H() * 0.105f, s1, H() * 0.02f}, defenseTexture);
  }
  if (!warriorTwo || !warriorTwo->combatData()) return;
  const CombatData* two = warriorTwo->combatData();
  // The colour is shared by all drawing, so the shield's brown from the player's side must be
  // replaced. The opponent's bars mirror the player's, growing right from 0.6 W.
  GUI::color = ScreenManager::black;
  const float d2 = two->defense() * 0.005f * W();
  GUI::DrawTexture({W() * 0.6f, H() * 0.105f, d2, H() * 0.02f}, defenseTexture);
  if (warriorTwo->IsGuardUp()) {
    if (ScreenManager* screens = ScreenManager::Instance()) GUI::color = screens->GuiColor(ScreenManager::brown);
    const float s2 = two->shieldDefense() * 0.005f * W();
    GUI::DrawTexture({W() * 0.6f + d2, H() * 0.105f, s2, H() * 0.02f}, defenseTexture);
  }
}

void Combat::DrawOverGui() {
  const float sinceEnd = platform::Time::time - combatEndedTime;
  const bool anyInput = platform::Input::anyKey() || platform::Input::touchCount() > 0;
  // Input in the first two seconds is ignored, so keys still pressed from the fight do not bring
  // the button up at once.
  if (anyInput && sinceEnd > 2.0f) startButtonPos.y = H() * 0.85f;
  if (startButtonPos.y > H() * 0.85f) {
    // Left alone, the button rises from 3 H at a quarter of the screen height per second and
    // arrives after about 8.6 seconds; max stops it exactly at 0.85 H.
    startButtonPos.y = std::max(startButtonPos.y - platform::Time::deltaTime * H() * 0.25f, H() * 0.85f);
  }
  // Without any input the fight is left by itself after kContinueAfterSeconds, so the flow cannot
  // get stuck here.
  if (platform::GUI::Button(startButtonPos, "Continue") || sinceEnd > kContinueAfterSeconds) Quit();
}

}  // namespace kelvard
