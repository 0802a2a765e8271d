/*
 * Runs one fighter, from its set-up through each frame of the fight to its corpse. During play
 * PlayStep turns the queued action into an attack, recovers stamina and defence, and moves the
 * fighter; state_, attack and the guard flag tie these steps together. An attack begins harmless,
 * is made lethal by StartAttack, ends its dangerous part with EndAttack, and returns to idle in
 * UpdateClipEnd. The victim's TakeHit weighs the blow against defence and shield, and leads to a
 * reaction, a wound or Die, which hands over to the ragdoll. LateUpdate then copies the clip's
 * progress to the drawn figure.
 */
#include "combat/Warrior.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <utility>

#include "career/Adventure.h"
#include "combat/Combat.h"
#include "combat/CombatLocation.h"
#include "combat/CombatZone.h"
#include "combat/RagdollMaker.h"
#include "combat/Shield.h"
#include "combat/Weapon.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/GameVersion.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationState.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/FigureRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/fx/ParticleSystem.h"
#include "presentation/SoundManager.h"
#include "platform/fx/TrailRenderer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "presentation/QualityMenu.h"
#include "rules/CharacterFactory.h"

namespace kelvard {

KELVARD_COMPONENT(Warrior);

platform::Event<Warrior&> Warrior::OnWarriorInit;

using platform::Vector3;
using platform::math::Clamp;

namespace {

constexpr platform::Color kYellow{1.0f, 0.92156863f, 0.015686275f, 1.0f};
constexpr platform::Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr float kCrossFade = 0.25f;

bool ShouldDebug() { return GameVersion::ShouldDebug(); }

// A base of zero gives 0 instead of a division by zero.
float Ratio(float value, float base) { return base != 0.0f ? value / base : 0.0f; }

// The pose the figure shows for a clip, by the words of the clip's name.
const std::string& PoseForClip(const std::string& clip) {
  // The first word found wins, so the order matters: a name holding both "careful" and "fast" must
  // meet "careful" first. The search respects case, and a name with none of the words shows the
  // idle pose.
  static const std::array<std::pair<std::string_view, std::string>, 13> kPoses{{
      {"careful", "attack_careful_fast"},
      {"power", "attack_power"},
      {"fast", "attack_fast"},
      {"bash", "bash"},
      {"guard", "guard"},
      {"block", "block"},
      {"recoil", "hit_heavy"},
      {"advance", "walk"},
      {"retreat", "walk_back"},
      {"celebrate", "celebrate"},
      {"salute", "taunt"},
      {"idle", "idle"},
      {"dead", "dead"},
  }};
  for (const auto& [word, pose] : kPoses) {
    if (clip.find(word) != std::string::npos) return pose;
  }
  static const std::string kIdle = "idle";
  return kIdle;
}

// Lengths of the figure's poses, to map a clip's progress onto its pose.
float PoseLength(const std::string& pose) {
  // The file is read once, at the first call. Entries without a numeric length are left out, and a
  // pose that is missing here counts as one second long.
  static const std::map<std::string, float> lengths = [] {
    std::map<std::string, float> out;
    if (auto json = platform::Resources::LoadJson("Animations/poses"); json && json->contains("poses")) {
      for (const auto& [name, value] : (*json)["poses"].items()) {
        if (value.is_object() && value.contains("length") && value["length"].is_number()) {
          out[name] = value["length"].get<float>();
        }
      }
    }
    return out;
  }();
  const auto it = lengths.find(pose);
  return it == lengths.end() ? 1.0f : it->second;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// What an item id says about its weapon class, for item models that do not say it themselves.
WeaponClass WeaponClassFromId(std::string_view id) {
  // The tests run from top to bottom, and an id that matches none of them is taken for a sword.
  if (StartsWith(id, "spear_") || id.find("pitchfork") != std::string_view::npos) return WeaponClass::Spear;
  if (StartsWith(id, "axe_")) return WeaponClass::Axe;
  if (StartsWith(id, "mace_")) return WeaponClass::Mace;
  if (StartsWith(id, "knife_") || id.find("saex") != std::string_view::npos) return WeaponClass::Knife;
  return WeaponClass::Sword;
}

std::string Trim(std::string text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

void Emplace(std::vector<std::string>& list, const std::string& id) {
  // An id already in the list is not added again, so equipping a default item twice leaves one
  // entry.
  if (std::ranges::find(list, id) == list.end()) list.push_back(id);
}

}  // namespace

Warrior::Warrior() = default;
Warrior::~Warrior() = default;

// ---- settings ------------------------------------------------------------------------------

void Warrior::ApplyFields(const platform::SceneFields& fields) {
  // The scene's "speed" field sets the animation factor; the fighter's own speed comes from its
  // combat data.
  fields.Get("speed", animSpeed);
  fields.Get("moveSpeedAdvance", moveSpeedAdvance);
  fields.Get("moveSpeedRetreat", moveSpeedRetreat);
  fields.Get("moveSpeedBash", moveSpeedBash);
  fields.Get("moveSpeedBlock", moveSpeedBlock);
  fields.Get("moveSpeedQuickBlock", moveSpeedQuickBlock);
  fields.Get("moveSpeedRecoil", moveSpeedRecoil);
  fields.Get("moveSpeedStumble", moveSpeedStumble);
  fields.Get("moveSpeedAttackCFast", moveSpeedAttackCFast);
  fields.Get("moveSpeedAttackCPower", moveSpeedAttackCPower);
  fields.Get("moveSpeedAttackFast", moveSpeedAttackFast);
  fields.Get("moveSpeedAttackPower", moveSpeedAttackPower);
  fields.Get("moveSpeedAttackCarefulSpear", moveSpeedAttackCarefulSpear);
  fields.Get("moveSpeedAttackPowerSpear", moveSpeedAttackPowerSpear);
  fields.Get("minMoveDistance", minMoveDistance);
  fields.Get("minAdvanceDistance", minAdvanceDistance);
  fields.Get("maxMoveDistance", maxMoveDistance);
  fields.Get("animFastSnap", animFastSnap);
  fields.Get("animPowerSnap", animPowerSnap);
  fields.Get("animCarefulFastSnap", animCarefulFastSnap);
  fields.Get("animCarefulPowerSnap", animCarefulPowerSnap);
  fields.Get("animBashSnap", animBashSnap);
  fields.Get("animQuickBlockSnap", animQuickBlockSnap);
  fields.Get("animRecoilSnap", animRecoilSnap);
  fields.Get("animStumbleSnap", animStumbleSnap);
  fields.Get("weaponReachRest", weaponReachRest);
  fields.Get("weaponReachStrike", weaponReachStrike);

  fields.Get("salute", salute);
  fields.Get("idleBattle", idleBattle);
  fields.Get("attackFast", attackFast);
  fields.Get("attackCarefulFast", attackCarefulFast);
  fields.Get("attackPower", attackPower);
  fields.Get("bash", bash);
  fields.Get("guard", guard);
  fields.Get("recoil", recoil);
  fields.Get("advance", advance);
  fields.Get("block", block);
  fields.Get("retreat", retreat);
  fields.Get("celebrate", celebrate);
  fields.Get("ragdollTemplate", ragdollTemplate);

  // References are replaced only when the scene supplies one, so a value set earlier survives a
  // missing field.
  if (auto* a = fields.ComponentRef<platform::Animation>("animator")) animator = a;
  if (auto* r = fields.ComponentRef<platform::FigureRenderer>("mainRenderer")) mainRenderer = r;
  if (auto* p = fields.ComponentRef<platform::ParticleSystem>("hitParticles")) hitParticles = p;
  if (auto* c = fields.ComponentRef<platform::Collider>("hitBox")) hitBox = c;
  const std::array<std::pair<const char*, platform::Ref<platform::GameObject>*>, 8> anchors{{
      {"weaponPosHome", &weaponPosHome},
      {"weaponPosCombat", &weaponPosCombat},
      {"shieldPos", &shieldPos},
      {"beardPos", &beardPos},
      {"headGearPos", &headGearPos},
      {"chestPos", &chestPos},
      {"rightHandPos", &rightHandPos},
      {"leftHandPos", &leftHandPos},
  }};
  for (const auto& [key, ref] : anchors) {
    if (auto* object = fields.ObjectRef(key)) *ref = object;
  }
}

// ---- record and values ---------------------------------------------------------------------

void Warrior::SetCharacterData(std::shared_ptr<CharacterData> data) { characterData_ = std::move(data); }

void Warrior::SetCombatData(std::unique_ptr<CombatData> data) { combatData_ = std::move(data); }

// The character record decides if there is one; dead_ answers only for a fighter without a record.
bool Warrior::IsAlive() const { return characterData_ ? characterData_->isAlive : !dead_; }

void Warrior::SetAlive(bool alive) {
  // Both places are written, so the answer is the same with or without a record.
  dead_ = !alive;
  if (characterData_) characterData_->isAlive = alive;
}

bool Warrior::IsGuardUp() const {
  // Fast and power swings open the guard while they last. Guard() may set the flag in the middle
  // of such a swing; it then counts as soon as the swing is over.
  return isGuardUp_ &&
         !(state_ == State::Attacking && (attack.type == Attack::Type::Fast || attack.type == Attack::Type::Power));
}

namespace {
float GuardedDefense(const CombatData& data, bool guardUp) {
  // The shield adds to the defence only while the guard is up, so raising it can lift a fighter
  // out of the broken or low range.
  return data.defense() + (guardUp ? data.shieldDefense() : 0.0f);
}
}  // namespace

bool Warrior::IsBroken() const {
  return combatData_ && GuardedDefense(*combatData_, IsGuardUp()) < brokenLimit;
}

bool Warrior::IsDefenseLow() const {
  return combatData_ && GuardedDefense(*combatData_, IsGuardUp()) < defenseLowLimit;
}

bool Warrior::IsShieldDefenseLow() const { return combatData_ && combatData_->shieldDefense() < shieldDefenseLowLimit; }

WeaponClass Warrior::weaponClass() const { return weapon ? weapon->weaponClass : WeaponClass::Undefined; }

int Warrior::health() const { return combatData_ ? combatData_->health() : 0; }
int Warrior::baseHealth() const { return combatData_ ? combatData_->baseHealth() : 0; }
float Warrior::speed() const { return combatData_ ? combatData_->speed() : 0.0f; }

// ---- animation helpers ---------------------------------------------------------------------

platform::Animation* Warrior::GetAnimator() const {
  // Start stores the animator; before that, or without one, the component is looked up on each
  // call.
  if (animator) return animator.get();
  return GetComponent<platform::Animation>();
}

std::string Warrior::ClipPath(const std::string& clipName) { return "Animations/Fighter/" + clipName; }

bool Warrior::EnsureClip(const std::string& clipName, const std::string& stateName) {
  platform::Animation* anim = GetAnimator();
  if (!anim || clipName.empty()) return false;
  // The clip is registered under stateName if one is given, else under its own name. A state that
  // exists already counts as success and is not loaded again.
  const std::string& name = stateName.empty() ? clipName : stateName;
  if (anim->GetState(name)) return true;
  auto clip = platform::AnimationClip::Load(ClipPath(clipName));
  if (!clip) return false;
  anim->AddClip(std::move(clip), name);
  return true;
}

void Warrior::PlayClip(const std::string& clip, float startTime) {
  platform::Animation* anim = GetAnimator();
  // A missing clip is ignored here, and the caller still changes its state. UpdateClipEnd later
  // brings a fighter with nothing playing back to idle.
  if (!anim || !anim->GetState(clip)) return;
  anim->Play(clip, startTime);
}

void Warrior::CrossFadeClip(const std::string& clip, float seconds) {
  platform::Animation* anim = GetAnimator();
  if (!anim || !anim->GetState(clip)) return;
  anim->CrossFade(clip, seconds);
}

const std::string& Warrior::GetAttackClip(Attack::Type type) const {
  // The function returns a reference, so the empty answer has to outlive the call.
  static const std::string kNone;
  switch (type) {
    case Attack::Type::Fast: return attackFast;
    case Attack::Type::Power: return attackPower;
    case Attack::Type::CarefulFast: return attackCarefulFast;
    case Attack::Type::Bash: return bash;
    default: return kNone;
  }
}

platform::AnimationState* Warrior::GetAttackAnimationState(Attack::Type type) const {
  const std::string& clip = GetAttackClip(type);
  platform::Animation* anim = GetAnimator();
  if (clip.empty() || !anim) return nullptr;
  return anim->GetState(clip);
}

void Warrior::PlaySound(const std::string& effect) {
  SoundManager::PlaySound(SoundManager::EffectFromName(effect));
  // Listeners get the effect's name as well, whatever the sound manager does with it.
  if (!OnSound.empty()) OnSound.Raise(effect);
}

// ---- life cycle ------------------------------------------------------------------------------

void Warrior::Awake() {
  // These handlers are reached by name, so the strings must match the names used by the senders.
  RegisterMessage("Die", [this](const std::any&) { Die(); });
  RegisterMessage("StartAttack", [this](const std::any&) { StartAttack(); });
  RegisterMessage("EndAttack", [this](const std::any&) { EndAttack(); });
  RegisterMessage("CelebrateDelayed", [this](const std::any&) { CelebrateDelayed(); });
}

void Warrior::Start() {
  if (!animator) animator = GetComponent<platform::Animation>();
  // The opponent may not be there yet; Init, UpdatePerks and HandleMovement ask again while it is
  // missing.
  if (Combat* combat = Combat::Instance()) other = combat->GetOther(*this);
  characterController = GetComponent<platform::CharacterController>();
  if (auto* body = GetComponent<platform::Rigidbody>()) body->useGravity = true;
  MakeRagdoll();

  // The salute clip is loaded under the fixed state name "salute", and only afterwards does the
  // field take that name. Renaming first would lose the clip name needed for loading.
  if (!salute.empty()) EnsureClip(salute, "salute");
  for (const std::string* clip : {&idleBattle, &attackFast, &attackCarefulFast, &attackPower, &bash, &guard, &recoil,
                                  &advance, &block, &retreat, &celebrate}) {
    EnsureClip(*clip);
  }
  if (!salute.empty()) salute = "salute";
  // Without a usable celebration clip the fighter salutes instead.
  if (celebrate.empty() || !GetAnimator() || !GetAnimator()->GetState(celebrate)) celebrate = salute;

  if (const Combat* combat = Combat::Instance()) {
    // Init gets a pointer to this local copy, which is valid only for the duration of the call.
    const TagList tags = combat->GetAdventureContext().tags;
    Init(&tags);
  } else {
    Init(nullptr);
  }
  SetAnimSpeed();

  if (!mainRenderer) mainRenderer = GetComponent<platform::FigureRenderer>();
  if (!outline) outline = GetComponent<OutlineColorManager>();
  if (!mainRenderer && ShouldDebug()) platform::Debug::LogWarning("No main renderer assigned!");
  if (!hitBox) hitBox = GetComponent<platform::Collider>();
  fightStarted_ = true;
}

void Warrior::Init(const TagList* tags) {
  SetAlive(true);
  isExhausted_ = false;
  lastAttacks_.clear();
  if (combatData_) {
    combatData_->Init();
    if (!other) {
      if (Combat* combat = Combat::Instance()) other = combat->GetOther(*this);
    }
    // Perks are set up against a real opponent only; a fighter is not accepted as its own.
    if (other && other.get() != this) {
      for (Perk& perk : combatData_->perks) {
        perk.InitForCombat(*this, *other, tags);
        perk.Update(this, other.get());
      }
    }
  }
  RandomActivationTimeLeft = platform::Random::Gameplay().Range(1.0f, 10.0f);
  RandomPerkTime = 24.0f;
  randomActive_ = false;
  // Raised last, because listeners such as the stamina display read the combat data that was
  // prepared above.
  OnWarriorInit.Raise(*this);
}

void Warrior::Update() {
  // A fighter driven by a controller does not step itself here, which avoids two steps in one
  // frame.
  if (!drivenByController_) Step();
}

// The pose is taken after the frame's updates, so it shows the clips as they stand by then.
void Warrior::LateUpdate() { UpdateFigure(); }

// ---- the per-frame step -----------------------------------------------------------------------

void Warrior::Step() {
  if (Game::IsPaused() || !combatData_ || IsDead()) return;
  Combat* combat = Combat::Instance();
  if (!combat) return;

  switch (Combat::state) {
    case Gamestate::Intro:
      if (characterController) characterController->Move(Vector3::zero());
      if (platform::Animation* anim = GetAnimator(); anim && anim->GetState("salute")) anim->Play("salute");
      break;
    case Gamestate::Play:
      PlayStep();
      break;
    default:
      // Outside play no step refreshes the pulsing outlines, so they are switched off here.
      StopPulsing();
      break;
  }
}

void Warrior::PlayStep() {
  if (!combatData_ || IsDead()) return;
  // The order counts. UpdateClipEnd comes before DoAction, so a queued action can start in the
  // same frame in which the last swing ends. DoAction comes before the stamina recovery, so a
  // fighter who has just attacked regains none. The animation speed follows the recovery and sees
  // the new tired and exhausted flags.
  UpdateRandomActivation();
  UpdateEarlyPerk();
  UpdatePerks();
  UpdateStanding();
  UpdateClipEnd();
  // A queued action waits untouched until the fighter is idle.
  if (state_ == State::Idle) DoAction();
  RecoverStamina();
  RecoverDefense();
  SetAnimSpeed();
  // Counts the seconds for which the guard has been up without a break; any drop sets it back to
  // zero.
  blockTimer = IsGuardUp() ? blockTimer + platform::Time::deltaTime : 0.0f;
  HandleMovement();
  UpdateReach();
}

void Warrior::UpdateEarlyPerk() {
  const Combat* combat = Combat::Instance();
  if (combat && combat->combatTime < 15.0f && combatData_->HasEarlyTimePerk()) {
    // The perk holds for the first 15 seconds of combat. The sound plays once, on the frame where
    // the flag falls.
    earlyPerkActive = true;
  } else if (earlyPerkActive) {
    earlyPerkActive = false;
    PlaySound("Deactivate");
  }
}

void Warrior::UpdatePerks() {
  if (!other) {
    if (Combat* combat = Combat::Instance()) other = combat->GetOther(*this);
  }
  // Perks are given null rather than the fighter itself when there is no real opponent.
  Warrior* opponent = other && other.get() != this ? other.get() : nullptr;
  for (Perk& perk : combatData_->perks) perk.Update(this, opponent);
}

void Warrior::UpdateStanding() {
  if (!other || other.get() == this || !other->combatData()) return;
  const CombatData& mine = *combatData_;
  const CombatData& theirs = *other->combatData();
  // Compares how much of its defence each side has left. With 30 of 40 against 10 of 40, d is 0.75
  // - 0.25 = 0.5 and this fighter is winning; within a quarter either way it is neither winning
  // nor losing.
  const float d = Ratio(mine.defense(), mine.baseDefense()) - Ratio(theirs.defense(), theirs.baseDefense());
  isWinning_ = d > 0.25f;
  isLosing_ = d < -0.25f;
}

// The time cut from the end of an attack clip, by weapon: a knife recovers earliest, a mace
// latest. Exhaustion is tested first and halves the margin; a fighter who is only tired gets none
// and plays the clip out.
float Warrior::EarlyCutMargin() const {
  float margin = 0.25f;
  switch (weaponClass()) {
    case WeaponClass::Spear: margin = 0.15f; break;
    case WeaponClass::Mace: margin = 0.1f; break;
    case WeaponClass::Knife: margin = 0.4f; break;
    default: break;
  }
  if (isExhausted_) return margin * 0.5f;
  if (isTired_) return 0.0f;
  return margin;
}

void Warrior::UpdateClipEnd() {
  platform::Animation* anim = GetAnimator();
  const bool playing = anim && anim->isPlaying();
  if (!playing) {
    // With no clip playing, the states that wait for a clip's end would never finish, so they go
    // to idle here.
    if (state_ == State::Salute || state_ == State::Attacking || state_ == State::Recoil) Idle();
    return;
  }
  // Early cutting applies to a swing that is not lethal now, unless it is a bash or the fighter is
  // exhausted. These two, and the other states, pass only once hasHit is set.
  const bool windingUpOrSwinging = state_ == State::Attacking && !isExhausted_ &&
                                   attack.type != Attack::Type::Bash && !attack.isLethal;
  if (!windingUpOrSwinging && !attack.hasHit) return;
  const platform::AnimationState* clip = GetAttackAnimationState(attack.type);
  if (!clip) {
    Idle();
    return;
  }
  // With a clip of 1.2 seconds and the default margin of 0.25, the fighter is free once the clip
  // has passed 0.95 seconds.
  if (clip->time > clip->length() - EarlyCutMargin()) {
    actionTimer = 0.0f;
    Idle();
  }
}

void Warrior::UpdateRandomActivation() {
  // One countdown serves both phases: active windows last 4 to 10 seconds and the pauses between
  // them 4 to 26. It runs for every fighter, but the sounds and the weapon's glow come only with
  // the perk.
  RandomActivationTimeLeft -= platform::Time::deltaTime;
  if (RandomActivationTimeLeft >= 0.0f) return;
  const bool withPerk = combatData_ && combatData_->hasRandomIntervalPerk;
  if (randomActive_) {
    randomActive_ = false;
    RandomActivationTimeLeft = platform::Random::Gameplay().Range(4.0f, 26.0f);
    if (withPerk) {
      PlaySound("Deactivate");
      if (weapon) weapon->StopPulsate();
    }
  } else {
    randomActive_ = true;
    const float window = platform::Random::Gameplay().Range(4.0f, 10.0f);
    RandomActivationTimeLeft = window;
    RandomPerkTime = window;
    if (withPerk) {
      PlaySound("Activate");
      if (weapon) weapon->PulsateForeground(5.0f, kYellow, platform::Color::black());
    }
  }
}

void Warrior::SetAnimSpeed() {
  platform::Animation* anim = GetAnimator();
  if (!anim || !combatData_) return;
  // Three factors are multiplied: the base speed, the fatigue and the clip's own factor. A tired
  // fighter's power attack runs at 0.85 * 0.9 = 0.765 of the base. The result is written to all
  // states each frame, so a change of fatigue reaches a clip that is already playing.
  float a = animSpeed * combatData_->speed();
  if (isExhausted_) {
    a *= 0.7f;
  } else if (isTired_) {
    a *= 0.85f;
  }
  for (platform::AnimationState& s : anim->states()) {
    float factor = 1.0f;
    if (s.name() == block && recoilType == RecoilType::QuickBlock) {
      factor = 1.35f;
    } else if (s.name() == celebrate) {
      factor = 0.6f;
    } else if (s.name() == bash) {
      factor = 0.67f;
    } else if (s.name() == attackPower) {
      factor = 0.9f;
    }
    s.speed = a * factor;
  }
}

void Warrior::StopPulsing() {
  if (shield) {
    if (auto* item = shield->GetComponent<Equipment>()) item->StopPulsate();
  }
  // The weapon can glow through its equipment record and through the weapon component, so both are
  // stopped.
  if (weapon) {
    if (auto* item = weapon->GetComponent<Equipment>()) item->StopPulsate();
    weapon->StopPulsate();
    weapon->StopPulsateBackground();
  }
}

// ---- the action queue and attacks -----------------------------------------------------------------

void Warrior::SetAction(Action action) {
  // An idle fighter takes any action. A busy one takes it only when enough time has passed since
  // actionTimer was last reset, with a separate limit for the power attack. A press that comes too
  // early is dropped, not kept for later.
  if (state_ == State::Idle || actionTimer > actionQueueLimitPowerAttack) {
    nextAction = action;
  } else if (action == Action::AttackPower) {
    return;
  } else if (actionTimer > actionQueueLimit) {
    nextAction = action;
  }
  // The guard falls for a bash even when the bash itself came too early to be queued.
  if (action == Action::Bash) isGuardUp_ = false;
}

void Warrior::DoAction() {
  const Action action = nextAction;
  switch (action) {
    case Action::Bash: ShieldBash(); break;
    case Action::AttackFast: FastAttack(); break;
    case Action::AttackCarefulFast: CarefulFastAttack(); break;
    case Action::AttackPower: PowerAttack(); break;
    default: break;
  }
  // The queue is emptied even if the attack function refused to start, so a refused action is not
  // tried again next frame.
  if (action != Action::Idle) actionTimer = 0.0f;
  nextAction = Action::Idle;
}

void Warrior::BeginAttack(Attack::Type type, const std::string& clip, float snap, bool trail) {
  if (trail) ShowWeaponTrail();
  RegisterAttack(type);
  // The attack is reset before the event is raised, so listeners already see the new type.
  attack.Reset(type);
  OnStartAttack.Raise(type);
  PlayClip(clip, snap);
  state_ = State::Attacking;
}

namespace {
bool CanStartAttack(Warrior::State state) { return state == Warrior::State::Idle && Combat::state == Gamestate::Play; }
}  // namespace

void Warrior::FastAttack() {
  // A fast attack from behind the shield becomes the careful one, which keeps the guard counting
  // during the swing.
  if (IsGuardUp()) {
    CarefulFastAttack();
    return;
  }
  if (!CanStartAttack(state_) || IsDead()) return;
  BeginAttack(Attack::Type::Fast, attackFast, animFastSnap, true);
}

void Warrior::PowerAttack() {
  if (!CanStartAttack(state_) || IsDead()) return;
  // The guard turns a power attack into a careful one too; the checks above already hold for it.
  if (IsGuardUp()) {
    CarefulFastAttack();
    return;
  }
  BeginAttack(Attack::Type::Power, attackPower, animPowerSnap, true);
}

void Warrior::CarefulFastAttack() {
  if (!CanStartAttack(state_) || IsDead()) return;
  BeginAttack(Attack::Type::CarefulFast, attackCarefulFast, animCarefulFastSnap, true);
}

void Warrior::ShieldBash() {
  if (!CanStartAttack(state_) || IsDead()) return;
  // A bash does the same work as BeginAttack but leaves out the weapon trail.
  RegisterAttack(Attack::Type::Bash);
  PlayClip(bash, animBashSnap);
  state_ = State::Attacking;
  attack.Reset(Attack::Type::Bash);
  OnStartAttack.Raise(Attack::Type::Bash);
}

void Warrior::RegisterAttack(Attack::Type type) {
  // Keeps the last three attacks: once three are stored, the oldest goes before the new one is
  // added.
  if (lastAttacks_.size() > 2) lastAttacks_.erase(lastAttacks_.begin());
  lastAttacks_.push_back(type);
}

void Warrior::StartAttack() {
  if (IsDead()) return;
  // Stamina is paid when the blow becomes dangerous, not when its clip begins.
  UseStamina(attack.staminaCost);
  if (attack.type != Attack::Type::Bash && attack.type != Attack::Type::Special) PlaySound("Attack");
  attack.isLethal = true;
}

void Warrior::EndAttack() {
  attack.isLethal = false;
  // Set whether or not the blow landed. UpdateClipEnd reads it as the sign that the dangerous part
  // is over.
  attack.hasHit = true;
  StopWeaponTrail();
}

// ---- guard and postures ------------------------------------------------------------------------------

void Warrior::Guard() {
  // Only an idle fighter changes its pose at once. In any other state just the flag is set, and
  // Idle() picks the guard pose later.
  if (state_ == State::Idle && Combat::state == Gamestate::Play) CrossFadeClip(guard, kCrossFade);
  isGuardUp_ = true;
}

void Warrior::ReleaseGuard() {
  if (state_ == State::Idle && Combat::state == Gamestate::Play) CrossFadeClip(idleBattle, kCrossFade);
  isGuardUp_ = false;
}

void Warrior::Idle() {
  state_ = State::Idle;
  // Reads the guard only after the state has changed, since IsGuardUp answers false during a fast
  // or power swing.
  CrossFadeClip(IsGuardUp() ? guard : idleBattle, kCrossFade);
}

void Warrior::Salute() {
  state_ = State::Salute;
  platform::Animation* anim = GetAnimator();
  if (anim && anim->GetState("salute")) {
    anim->Play("salute");
  } else {
    // Without a salute clip the fighter simply stands in its battle pose.
    PlayClip(idleBattle, 0.0f);
  }
}

void Warrior::Celebrate() {
  state_ = State::Celebrate;
  Invoke("CelebrateDelayed", celebrateDelay, [this] { CelebrateDelayed(); });
}

void Warrior::CelebrateDelayed() {
  platform::Animation* anim = GetAnimator();
  if (!anim) return;
  const std::string& clip = !celebrate.empty() && anim->GetState(celebrate) ? celebrate : idleBattle;
  // The clip is queued rather than started, so it follows the one that is still playing.
  if (anim->GetState(clip)) anim->CrossFadeQueued(clip, kCrossFade);
}

// ---- zones --------------------------------------------------------------------------------------------

void Warrior::AddZone(CombatZone& zone) {
  // A zone reported twice is stored once; otherwise its modifiers would count double.
  if (std::ranges::any_of(zones_, [&](const auto& z) { return z.get() == &zone; })) return;
  zones_.emplace_back(&zone);
  if (ShouldDebug()) {
    platform::Debug::Log("Added zone " + zone.gameObject().name + " to " +
                         (characterData_ ? characterData_->name : std::string()));
  }
}

void Warrior::RemoveZone(CombatZone& zone) {
  const auto it = std::ranges::find_if(zones_, [&](const auto& z) { return z.get() == &zone; });
  // Leaving a zone that was never stored has no effect.
  if (it == zones_.end()) return;
  zones_.erase(it);
  if (ShouldDebug()) {
    platform::Debug::Log("Remove zone " + zone.gameObject().name + " from " +
                         (characterData_ ? characterData_->name : std::string()));
  }
}

std::vector<CombatZone*> Warrior::zones() const {
  std::vector<CombatZone*> out;
  for (const auto& z : zones_) {
    // References whose zone is gone are skipped, so callers get only live pointers.
    if (z) out.push_back(z.get());
  }
  return out;
}

float Warrior::GetZoneSpeedModifier() const {
  float factor = 1.0f;
  for (const auto& zone : zones_) {
    // Overlapping zones multiply: 0.5 and 0.8 leave 0.4 of the speed, and one zone at 0 stops all
    // movement that depends on it. With no zones the factor is 1.
    if (zone) factor *= zone->moveSpeed;
  }
  return factor;
}

float Warrior::GetZoneDefenseModifier() const {
  float sum = 0.0f;
  for (const auto& zone : zones_) {
    // Defence modifiers add up instead, and the sum may be negative.
    if (zone) sum += zone->defenseModifier;
  }
  return sum;
}

bool Warrior::IsAtEdge() const {
  return std::ranges::any_of(zones_, [](const auto& zone) { return zone && zone->isEdge; });
}

// ---- movement ------------------------------------------------------------------------------------------

platform::Transform* Warrior::hitBoxTransform() const { return hitBox ? &hitBox->transform() : &transform(); }

bool Warrior::HasPerk(const std::string& perkId) const {
  return characterData_ && std::ranges::find(characterData_->perks, perkId) != characterData_->perks.end();
}

bool Warrior::DoRetreat() const {
  // The rules are tried from the strongest down. Edges, the two clans, the platform and the hill
  // forbid a retreat whatever the perks say; then come the perks, and last the ordinary rule for
  // losing or exhausted fighters.
  if (IsAtEdge()) return false;
  if (characterData_ && (characterData_->clan == Clan::Darkness || characterData_->clan == Clan::Brightness)) {
    return false;
  }
  if (const Combat* combat = Combat::Instance();
      combat && combat->currentLocation && combat->currentLocation->id == Adventure::Tag::CombatForeignPlatform) {
    return false;
  }
  // The hill arenas: no running down the slope once the fighters stand apart.
  const std::string& scene = platform::SceneManager::GetActiveScene().name;
  const bool hill = scene == "Arena-Hill" || scene == "Arena-Hill-Dawn" || scene == "Arena-Hill-Night";
  if (hill && distance > 2.5f) return false;
  if (randomActive_) {
    if (HasPerk("bouts_of_mania")) return false;
    if (HasPerk("bouts_of_inwardness")) return true;
  }
  return isLosing_ || isExhausted_;
}

bool Warrior::DoAdvance() const {
  // The perks are asked first, so such a fighter advances even when it is tired or broken.
  if (HasPerk("no_patience")) return true;
  if (HasPerk("no_mercy") && other && other->IsBroken()) return true;
  if (randomActive_) {
    if (HasPerk("bouts_of_mania")) return true;
    if (HasPerk("bouts_of_inwardness")) return false;
  }
  const bool broken = IsBroken();
  const bool opponentDefenseLow = other && other->IsDefenseLow();
  // A tired fighter holds its ground. A broken one advances only if it is not losing and the
  // opponent's defence is low as well.
  return !(isTired_ || (isLosing_ && broken) || (broken && !opponentDefenseLow));
}

void Warrior::HandleMovement() {
  if (Combat::state != Gamestate::Play) return;
  if (!other) {
    if (Combat* combat = Combat::Instance()) other = combat->GetOther(*this);
  }
  if (!other || other.get() == this) return;

  platform::Transform& self = transform();
  Vector3 toOther = other->transform().position() - self.position();
  // The height difference is dropped, so the fighter turns only about the vertical axis. Two
  // fighters on the same spot give no direction, and the old rotation stays.
  toOther.y = 0.0f;
  if (toOther.sqrMagnitude() > 1e-8f) self.SetRotation(platform::Quaternion::LookRotation(toOther, Vector3::up()));
  const Vector3 f = self.forward();

  const float dt = platform::Time::deltaTime;
  float s = combatData_->speed() * GetZoneSpeedModifier();
  actionTimer += dt;
  // The gap is the distance between the hit boxes less one unit: 3.2 units apart counts as 2.2.
  distance = Vector3::Distance(hitBoxTransform()->position(), other->hitBoxTransform()->position()) - 1.0f;

  // Here m collects the movement along the facing, with negative values going backwards. Standing
  // too close starts it at -1.
  float m = distance < minMoveDistance ? -1.0f : 0.0f;
  if (state_ == State::Idle && !IsGuardUp() && distance < maxMoveDistance && DoRetreat()) {
    CrossFadeClip(retreat, kCrossFade);
    // A zone that stops all movement leaves no speed to divide by: no retreat then.
    if (s > 0.0f) m -= moveSpeedRetreat / s;
  } else if (distance > minMoveDistance) {
    // The branches exclude each other: a fighter who retreats does not advance, and lunges happen
    // only beyond the minimum distance.
    if (state_ == State::Idle && !IsGuardUp() && distance > minAdvanceDistance && DoAdvance()) {
      CrossFadeClip(advance, kCrossFade);
      m += s * moveSpeedAdvance;
    } else if (state_ == State::Attacking) {
      switch (attack.type) {
        case Attack::Type::Fast: m += s * moveSpeedAttackFast; break;
        case Attack::Type::Power: m += s * moveSpeedAttackPower; break;
        case Attack::Type::CarefulFast:
          // Of the weapon classes only the spear steps forward in a careful attack.
          if (weaponClass() == WeaponClass::Spear) m += s * moveSpeedAttackCarefulSpear;
          break;
        case Attack::Type::Bash: m += s * moveSpeedBash; break;
        default: break;
      }
    }
  } else {
    // Too close, the fighter backs off at twice the retreat speed, or half of that at an edge.
    // This happens in any state, but only an idle fighter shows the walking clip.
    if (IsAtEdge()) s *= 0.5f;
    m -= s * 2.0f * moveSpeedRetreat;
    if (state_ == State::Idle) CrossFadeClip(retreat, kCrossFade);
  }

  // Changes only the recoil below, as s has no other use from here on. A fighter facing along
  // positive x with s = 1 recoils at 1.25, one facing the other way at 0.75.
  if (s > 0.0f) s += Clamp(s * f.x, -0.25f, 0.25f);

  // Recoil pushes a fighter back only within maxMoveDistance, and half as far at an edge.
  if (distance < maxMoveDistance && state_ == State::Recoil) {
    const float s2 = IsAtEdge() ? s * 0.5f : s;
    float rate = 0.0f;
    switch (recoilType) {
      case RecoilType::QuickBlock: rate = moveSpeedQuickBlock; break;
      case RecoilType::Block: rate = moveSpeedBlock; break;
      case RecoilType::Recoil: rate = moveSpeedRecoil; break;
      case RecoilType::Stumble: rate = moveSpeedStumble; break;
    }
    m -= s2 * rate;
  }

  // The comparison lets through any real movement and stops a zero or a NaN. Without movement Move
  // is not called, so gravity is not applied in that frame either.
  if (!characterController || !(std::fabs(m) > std::numeric_limits<float>::denorm_min())) return;
  const Vector3 g = platform::Physics::gravity();
  const Vector3 v = characterController->velocity();
  Vector3 motion{f.x * m * speedModifier + g.x, g.y + v.y, f.z * m * speedModifier + g.z};
  // In the air an upward speed is taken out again. With gravity at -10 and a rising speed of 2 the
  // sum is -8, and removing the 2 leaves -10.
  if (!characterController->isGrounded()) {
    if (motion.y > 0.0f) motion.y = g.y;
    if (v.y > 0.0f) motion.y -= v.y;
  }
  // The controller expects a distance for this frame, so the speed is multiplied by the frame
  // time.
  characterController->Move(motion * dt);
}

// The clips stand in for a swing: the weapon (or the shield in a bash) is
// carried forward while the blow is dangerous and drawn back after it.
void Warrior::UpdateReach() {
  // Only the lethal part of an attack reaches out, so the weapon draws back as soon as EndAttack
  // or React clears the flag.
  const bool striking = state_ == State::Attacking && attack.isLethal;
  const bool bashing = striking && attack.type == Attack::Type::Bash;
  const float step = 8.0f * platform::Time::deltaTime;
  auto reach = [&](platform::Ref<platform::GameObject>& anchor, bool out) {
    if (!anchor) return;
    Vector3& p = anchor->transform().localPosition;
    // Moves at most eight units a second and stops exactly at the goal, without swinging past it.
    p.z = platform::math::MoveTowards(p.z, out ? weaponReachStrike : weaponReachRest, step);
  };
  reach(weaponPosCombat, striking && !bashing);
  reach(shieldPos, bashing);
}

void Warrior::UpdateFigure() {
  if (!mainRenderer) return;
  platform::Animation* anim = GetAnimator();
  if (!anim) return;
  const platform::AnimationState* shown = nullptr;
  for (const platform::AnimationState& s : anim->states()) {
    // During a cross-fade several clips are enabled; the one with the greatest weight decides the
    // pose.
    if (s.enabled && (!shown || s.weight > shown->weight)) shown = &s;
  }
  platform::FigureRenderer& figure = *mainRenderer;
  // The figure must not advance its own time, because it is set from the clip below.
  figure.animate = false;
  const std::string& pose = shown ? PoseForClip(shown->name()) : PoseForClip(idleBattle);
  if (!shown) {
    if (figure.pose != pose) figure.Play(pose, kCrossFade);
    // With no clip to follow, the idle pose is moved on by hand.
    figure.time += platform::Time::deltaTime;
    return;
  }
  if (figure.pose != pose) {
    // The outgoing pose and its time are saved before they are replaced, so the figure can blend
    // from where it was.
    figure.fromPose = figure.pose;
    figure.fromTime = figure.time;
    figure.pose = pose;
  }
  const float length = shown->length();
  // Clip and pose may differ in length, so progress is carried over as a share. At 0.3 of a 1.2
  // second clip the share is 0.25, and a pose of 0.8 seconds is shown at 0.2.
  const float progress = length > 0.0f ? shown->time / length : 0.0f;
  figure.time = progress * PoseLength(pose);
  figure.blend = Clamp(shown->weight, 0.0f, 1.0f);
}

// ---- hits, wounds and death ----------------------------------------------------------------------

int Warrior::HitParticleCount(float damage, int qualityLevel) {
  // A damage of 15 gives 625 * 0.03 = 18.75, so 18 particles. Quality 3 doubles that to 36;
  // quality 0 cuts it to 6, which the final clamp raises to 10. Levels above 4 take five times the
  // number, up to 120.
  int n = static_cast<int>(std::floor((damage + 10.0f) * (damage + 10.0f) * 0.03f));
  switch (qualityLevel) {
    case 0: n /= 3; break;
    case 1: n /= 2; break;
    case 2: break;
    case 3: n *= 2; break;
    case 4: n *= 3; break;
    default: n = qualityLevel < 0 ? n : n * 5; break;
  }
  return std::clamp(n, 10, 120);
}

void Warrior::EmitHitParticles(float damage) {
  if (!hitParticles) return;
  hitParticles->Emit(HitParticleCount(damage, QualityMenu::QualityLevel()));
}

void Warrior::TakeHit(Warrior& enemy, float dominationDifference) {
  if (IsDead() || enemy.IsDead() || !combatData_ || !enemy.combatData()) return;
  CombatData& data = *combatData_;
  // Noted before the blow wears the defence down: only a hit on a fighter who was already broken
  // can wound. The hit that breaks the defence does not.
  const bool wasBroken = IsBroken();
  const Attack::Type kind = enemy.attack.type;

  float r = enemy.combatData()->damage() + static_cast<float>(enemy.attack.damage) + dominationDifference;
  // Exhaustion is tested first; a fighter with both flags strikes at a quarter, not at an eighth.
  if (enemy.IsExhausted()) {
    r *= 0.25f;
  } else if (enemy.IsTired()) {
    r *= 0.5f;
  }
  // Wear lies between 1 and 13: a strength of 20 costs 6, and from 48 on it no longer grows.
  const float wear = Clamp(r * 0.25f, 0.0f, 12.0f) + 1.0f;
  // What gets through the defence. With a strength of 20 against a defence of 12 and no zones, d
  // is 8 and the defence drops by 6.
  float d = r - std::max(data.defense() + GetZoneDefenseModifier(), 0.0f);
  float loss = wear;
  if (IsGuardUp()) {
    const float before = data.shieldDefense();
    float after = before - wear;
    // The shield takes the wear first and passes on only what it cannot hold. In the same example
    // a shield defence of 4 falls to 0, the remaining 2 come off the body's defence, leaving 10,
    // and d sinks from 8 to 4.
    d -= std::max(before, 0.0f);
    loss = 0.0f;
    if (after < 0.0f) {
      loss = -after;
      after = 0.0f;
    }
    data.SetShieldDefense(after);
  }
  data.SetDefense(std::max(data.defense() - loss, 0.0f));

  if (d > 0.0f) EmitHitParticles(d);
  // A fighter who was already broken is reported further down with its own result, so the plain
  // hit is left out here.
  if (!wasBroken) OnTakeHit.Raise(*this, kind, CombatStatusDisplayText::ResultType::Hit, d);

  if (kind == Attack::Type::Bash) {
    PlaySound(IsBroken() ? "Break" : (d > 0.0f ? "BangMedium" : "BangLow"));
    React(d > 0.0f ? RecoilType::Recoil : RecoilType::Block);
    // A bash pushes a broken fighter around but never wounds it.
    if (wasBroken) return;
  } else if (wasBroken) {
    PlaySound("Wound");
    // Health is the value before this wound: at 0 the wound takes it below 0 and kills.
    OnTakeHit.Raise(*this, kind,
                    data.health() <= 0 ? CombatStatusDisplayText::ResultType::Kill
                                       : CombatStatusDisplayText::ResultType::Wound,
                    d);
    TakeDamage();
    return;
  } else {
    const bool brokenNow = IsBroken();
    RecoilType reaction = RecoilType::QuickBlock;
    std::string sound = "BangLow";
    // The reaction follows what got through: 12 makes the fighter stumble, 8 recoil and 2 block;
    // nothing getting through is a quick block.
    if (d >= 10.0f) {
      reaction = RecoilType::Stumble;
      sound = "BangHard";
    } else if (d >= 3.0f) {
      reaction = RecoilType::Recoil;
      sound = "BangHard";
    } else if (d > 0.0f) {
      reaction = RecoilType::Block;
      sound = "BangMedium";
    }
    // If this blow broke the defence, the break sound below is played instead.
    if (!brokenNow) PlaySound(sound);
    React(reaction);
  }

  // Hits on a broken fighter have returned by now, so the defence was broken by this very blow.
  if (IsBroken()) {
    if (platform::Camera* camera = platform::Camera::main()) camera->gameObject().SendMessage("Shake", 0.5f);
    PlaySound("Break");
  }
}

void Warrior::React(RecoilType type) {
  // Being hit ends the fighter's own attack: the blow stops being dangerous and the queued action
  // is dropped.
  attack.isLethal = false;
  if (platform::Animation* anim = GetAnimator()) anim->Stop();
  state_ = State::Recoil;
  recoilType = type;
  nextAction = Action::Idle;
  const std::string& clip = (type == RecoilType::QuickBlock || type == RecoilType::Block) ? block : recoil;
  float fade = kCrossFade;
  // Both kinds of block enter their clip at the same point; recoil and stumble share a clip but
  // enter it at different points.
  float start = animQuickBlockSnap;
  switch (type) {
    case RecoilType::QuickBlock: fade = 0.35f; break;
    case RecoilType::Block: break;
    case RecoilType::Recoil: start = animRecoilSnap; break;
    case RecoilType::Stumble: start = animStumbleSnap; break;
  }
  platform::Animation* anim = GetAnimator();
  if (!anim || !anim->GetState(clip)) return;
  anim->CrossFade(clip, fade);
  // The start time is set after the cross-fade, so starting the clip cannot overwrite it.
  if (platform::AnimationState* s = anim->GetState(clip)) s->time = start;
}

void Warrior::TakeDamage() {
  if (IsDead() || !combatData_) return;
  combatData_->SetHealth(combatData_->health() - 1);
  if (characterData_) characterData_->wounds += 1;
  // Health may reach 0 without death: from 2 the wounds lead to 1, then 0, and the third kills at
  // -1. The record's wound counter rises with every wound, the last one included.
  if (combatData_->health() < 0) {
    Die();
    return;
  }
  // The broken test asks for less than this limit, so the wounded fighter has just left the broken
  // range and the next hit does not wound straight away.
  combatData_->SetDefense(brokenLimit);
  if (outline) outline->Pulse();
  if (ShouldDebug()) platform::Debug::Log("Wounded!");
  OnWound.Raise();
  React(RecoilType::Stumble);
}

void Warrior::Die() {
  // A second death is ignored. With a record its alive flag is enough; without one dyingDone_ must
  // be set too.
  if (IsDead() && (characterData_ || dyingDone_)) {
    platform::Debug::Log(
        "THAT IS NOT DEAD THAT CAN ETERNAL LIE, THERE ARE STRANGE AEONS WHERE EVEN DEATH MAY DIE.");
    return;
  }
  if (ShouldDebug()) platform::Debug::Log("DEAD!");
  // The fighter counts as dead before anything else happens, so code called from here on already
  // sees it that way.
  SetAlive(false);
  dyingDone_ = true;
  attack.isLethal = false;
  attack.hasHit = true;
  if (shield) {
    if (auto* item = shield->GetComponent<Equipment>()) item->StopPulsate();
  }
  if (weapon) {
    if (auto* item = weapon->GetComponent<Equipment>()) item->StopPulsate();
  }
  if (outline) outline->Reset();
  Ragdoll(true);
  // Raised last, when the corpse already lies in place of the figure.
  OnWarriorDeath.Raise(*this);
}

void Warrior::Heal(int amount) {
  if (!characterData_) return;
  // Healing lowers the wounds kept in the record, not the health of the running fight. Three
  // wounds healed by five leave 0.
  characterData_->wounds = std::max(characterData_->wounds - amount, 0);
}

void Warrior::UseStamina(float amount) {
  if (!combatData_) return;
  CombatData& data = *combatData_;
  data.SetStamina(std::max(data.stamina() - amount, 0.0f));
  // The event is raised only on the change to exhausted, not on every later blow; RecoverStamina
  // raises its counterpart.
  if (!isExhausted_ && data.stamina() <= staminaExhaustLimit * data.baseStamina()) {
    isExhausted_ = true;
    OnWarriorExhaust.Raise(true);
  }
  if (!isTired_ && data.stamina() <= staminaTiredLimit * data.baseStamina()) isTired_ = true;
}

void Warrior::RecoverStamina() {
  if (!combatData_) return;
  CombatData& data = *combatData_;
  // Stamina returns while idle or recoiling. Attacking gives none back, but the checks below run
  // in every state.
  if (state_ == State::Idle || state_ == State::Recoil) {
    data.SetStamina(data.stamina() + platform::Time::deltaTime * data.staminaRecovery() * staminaRecoveryRate);
  }
  if (data.stamina() > data.baseStamina()) data.SetStamina(data.baseStamina());
  if (isExhausted_ && data.stamina() > staminaExhaustLimit * data.baseStamina()) {
    isExhausted_ = false;
    OnWarriorExhaust.Raise(false);
  }
  if (weapon) {
    if (auto* item = weapon->GetComponent<Equipment>()) {
      // The weapon's outline tells the fatigue: fast pulses for exhausted, slow ones for tired.
      // Exhaustion is tested first because both flags can be set.
      if (isExhausted_) {
        item->PulsateOutline(24.0f, platform::Color::black(), platform::Color::white());
      } else if (isTired_) {
        item->PulsateOutline(8.0f, platform::Color::black(), platform::Color::white());
      } else {
        item->StopPulsate();
      }
    }
  }
  // Tiredness ends at a limit of its own, not at the one that began it in UseStamina.
  if (isTired_ && data.stamina() > staminaRecoveryLimit * data.baseStamina()) isTired_ = false;
}

void Warrior::RecoverDefense() {
  if (!combatData_) return;
  CombatData& data = *combatData_;
  const float dt = platform::Time::deltaTime;
  // Body and shield recover side by side at the same speed, whatever the state or the guard. Each
  // is capped at its base value, and the other branch trims a value above it.
  if (data.defense() < data.baseDefense()) {
    data.SetDefense(std::min(data.defense() + data.defenseRecoverySpeed() * dt * defenseRecoveryRate,
                             data.baseDefense()));
  } else {
    data.SetDefense(data.baseDefense());
  }
  if (data.shieldDefense() < data.baseShieldDefense()) {
    data.SetShieldDefense(std::min(
        data.shieldDefense() + data.defenseRecoverySpeed() * dt * defenseRecoveryRate, data.baseShieldDefense()));
  } else {
    data.SetShieldDefense(data.baseShieldDefense());
  }
  if (shield) {
    if (auto* item = shield->GetComponent<Equipment>()) {
      // A broken defence outranks a low one, as a broken fighter can be both.
      if (IsBroken()) {
        item->PulsateOutline(8.0f, kRed, platform::Color::white());
      } else if (IsDefenseLow()) {
        item->PulsateOutline(8.0f, platform::Color::black(), platform::Color::white());
      } else {
        item->StopPulsate();
      }
    }
  }
}

// ---- the death body ------------------------------------------------------------------------------------

void Warrior::MakeRagdoll() {
  if (ragdollTemplate.empty()) return;
  platform::GameObject* body = platform::GameObject::Instantiate(ragdollTemplate);
  if (!body) return;
  // The body waits far below the arena and is switched off once it is set up, so it is not seen
  // before the death.
  body->transform().SetPosition({0.0f, -100.0f, 0.0f});
  body->transform().SetRotation(platform::Quaternion::identity());
  ragdoll = body;
  RagdollMaker& maker = body->AddComponent<RagdollMaker>();
  ragdollMaker = maker;
  maker.Init(*this);
  body->SetActive(false);
}

void Warrior::Ragdoll(bool enable) {
  if (!enable) return;
  // The particles leave the fighter first, because its children are switched off at the end and
  // the last burst would vanish with them.
  if (hitParticles) hitParticles->transform().SetParent(nullptr, true);

  platform::Rigidbody* weaponBody = nullptr;
  if (weapon) {
    // Weapon and shield are detached, keeping their place in the world, so they can fall on their
    // own. An existing rigidbody is reused; a second one is not added.
    weapon->transform().SetParent(nullptr, true);
    weaponBody = weapon->GetComponent<platform::Rigidbody>();
    if (!weaponBody) weaponBody = &weapon->gameObject().AddComponent<platform::Rigidbody>();
    weaponBody->mass = 3.0f;
    weaponBody->drag = 0.45f;
    weaponBody->isKinematic = false;
  }
  platform::Rigidbody* shieldBody = nullptr;
  if (shield) {
    platform::Transform& t = shield->transform();
    t.SetParent(nullptr, true);
    // The shield is moved a little forward along its own axis before it falls.
    t.SetPosition(t.position() + t.forward() * 0.2f);
    shieldBody = shield->GetComponent<platform::Rigidbody>();
    if (!shieldBody) shieldBody = &shield->gameObject().AddComponent<platform::Rigidbody>();
    shieldBody->mass = 4.0f;
    shieldBody->drag = 0.3f;
    shieldBody->maxDepenetrationVelocity = 10.0f;
    shieldBody->isKinematic = false;
  }

  if (ragdollMaker) ragdollMaker->Ragdoll();

  // The toss is left out at the lowest quality. It is a change of velocity, so the masses set
  // above do not matter: the weapon flies to the right, the shield to the left, both upwards.
  if (QualityMenu::QualityLevel() > 0) {
    const Vector3 right = transform().right();
    if (weaponBody) weaponBody->AddForce(right + Vector3{0.0f, 3.0f, 0.0f}, platform::ForceMode::VelocityChange);
    if (shieldBody) shieldBody->AddForce(Vector3{0.0f, 3.0f, 0.0f} - right, platform::ForceMode::VelocityChange);
  }

  // An unknown layer name gives a negative number, which is no valid layer; 0 is used instead.
  const int defaultLayer = std::max(platform::LayerMask::NameToLayer("Default"), 0);
  if (weapon) {
    for (platform::Collider* c : weapon->gameObject().GetComponentsInChildren<platform::Collider>(true)) {
      c->SetEnabled(true);
      // As triggers the colliders would pass through the ground, so they are made solid.
      c->isTrigger = false;
    }
    weapon->gameObject().layer = defaultLayer;
  }
  if (shield) {
    if (auto* c = shield->GetComponent<platform::Collider>()) c->isTrigger = false;
    shield->gameObject().layer = defaultLayer;
  }
  StopWeaponTrail();

  // The figure goes; the object stays, so the fight can still read where it stood.
  if (mainRenderer) mainRenderer->visible = false;
  if (hitBox) hitBox->SetEnabled(false);
  if (characterController) characterController->SetEnabled(false);
  // What was detached above is no longer a child and stays visible.
  for (platform::Transform* child : transform().children()) child->gameObject().SetActive(false);
}

// ---- equipment ----------------------------------------------------------------------------------------

platform::Transform* Warrior::Anchor(Equipment::Slot slot, bool isHome) const {
  const platform::Ref<platform::GameObject>* anchor = nullptr;
  switch (slot) {
    case Equipment::Slot::WeaponHand: anchor = isHome ? &weaponPosHome : &weaponPosCombat; break;
    case Equipment::Slot::ShieldHand: anchor = &shieldPos; break;
    case Equipment::Slot::Hat: anchor = &headGearPos; break;
    case Equipment::Slot::Chest: anchor = &chestPos; break;
    case Equipment::Slot::Wrist: anchor = &rightHandPos; break;
    // Slots without an anchor of their own share the beard's position.
    default: anchor = &beardPos; break;
  }
  // Null means that no anchor was assigned; SetEquipment then uses the fighter's own transform.
  return *anchor ? &(*anchor)->transform() : nullptr;
}

// The item that held the slot before is returned and its model is left alone; the caller decides
// what becomes of it.
Equipment* Warrior::SetEquipment(Equipment& newEquipment, bool isHome, bool setPos) {
  Equipment* previous = GetEquipment(newEquipment.slot);
  equippedEquipment[newEquipment.slot] = newEquipment;
  platform::GameObject& model = newEquipment.gameObject();

  auto attach = [&] {
    if (!setPos) {
      model.SetActive(false);
      return;
    }
    platform::Transform* anchor = Anchor(newEquipment.slot, isHome);
    model.transform().SetParent(anchor ? anchor : &transform(), false);
    // The item takes the anchor's exact place and rotation, so the anchors decide how it sits.
    model.transform().localPosition = Vector3::zero();
    model.transform().localRotation = platform::Quaternion::identity();
    model.SetActive(true);
  };

  switch (newEquipment.slot) {
    case Equipment::Slot::WeaponHand: {
      Weapon* w = model.GetComponent<Weapon>();
      if (w) weapon = w;
      // At home a spear is hidden while other weapons hang at the home anchor. Shields are hidden
      // at home too.
      if (isHome && w && w->weaponClass == WeaponClass::Spear) {
        model.SetActive(false);
      } else {
        attach();
      }
      break;
    }
    case Equipment::Slot::ShieldHand:
      if (auto* s = model.GetComponent<Shield>()) shield = s;
      if (isHome) {
        model.SetActive(false);
      } else {
        attach();
      }
      break;
    default:
      attach();
      break;
  }
  // Must come last: it reads the active flags and parents set above.
  RefreshFigureItems();
  return previous;
}

// The figure draws the worn items itself, by their model names.
void Warrior::RefreshFigureItems() {
  platform::FigureRenderer* figure = mainRenderer ? mainRenderer.get() : GetComponent<platform::FigureRenderer>();
  if (!figure) return;
  using Mount = platform::FigureRenderer::Mount;
  // The lists are rebuilt from nothing each time, so a removed item leaves no trace.
  figure->weaponModel.clear();
  figure->shieldModel.clear();
  figure->attachments.clear();
  for (const auto& [slot, item] : equippedEquipment) {
    // Hidden items are skipped, which keeps spears and shields off the figure at home.
    if (!item || !item->gameObject().activeSelf()) continue;
    const platform::Transform* parent = item->transform().parent();
    switch (slot) {
      case Equipment::Slot::WeaponHand:
        // The parent tells where the weapon is: at the home anchor it is worn on the back,
        // anywhere else it is in the hand.
        if (weaponPosHome && parent == &weaponPosHome->transform()) {
          figure->Attach(Mount::Back, item->id);
        } else {
          figure->weaponModel = item->id;
        }
        break;
      case Equipment::Slot::ShieldHand: figure->shieldModel = item->id; break;
      case Equipment::Slot::Chest:
      case Equipment::Slot::Belt:
      case Equipment::Slot::Boots: figure->Attach(Mount::Chest, item->id); break;
      case Equipment::Slot::Wrist: figure->Attach(Mount::RightHand, item->id); break;
      default: figure->Attach(Mount::Head, item->id); break;
    }
  }
}

Equipment* Warrior::GetEquipment(Equipment::Slot slot) const {
  const auto it = equippedEquipment.find(slot);
  return it == equippedEquipment.end() ? nullptr : it->second.get();
}

Equipment* Warrior::RemoveEquipment(Equipment::Slot slot) {
  const auto it = equippedEquipment.find(slot);
  if (it == equippedEquipment.end()) return nullptr;
  // The pointer is read before the entry is erased. Only the entry goes; the model is handed to
  // the caller.
  Equipment* item = it->second.get();
  equippedEquipment.erase(it);
  return item;
}

// Item templates carry only their Equipment record; a weapon or shield gets
// the parts a fight needs (class, reach point, collider, trail) here.
void Warrior::CompleteItemModel(Equipment& item) {
  platform::GameObject& model = item.gameObject();
  if (item.slot == Equipment::Slot::WeaponHand && !model.GetComponent<Weapon>()) {
    Weapon& w = model.AddComponent<Weapon>();
    w.weaponClass = WeaponClassFromId(item.id);
    if (!model.GetComponent<platform::TrailRenderer>()) {
      auto& trail = model.AddComponent<platform::TrailRenderer>();
      trail.time = 0.2f;
      // The trail starts silent; ShowWeaponTrail turns it on for a swing.
      trail.emitting = false;
    }
  }
  // Also done for weapons that brought their own component, as long as they have no hit collider.
  if (Weapon* w = model.GetComponent<Weapon>(); w && !w->hitCol) {
    platform::Collider* col = nullptr;
    for (platform::Collider* c : model.GetComponentsInChildren<platform::Collider>(true)) {
      col = c;
      break;
    }
    if (!col) {
      platform::GameObject& tip = platform::GameObject::Create("ReachPoint");
      tip.transform().SetParent(&model.transform(), false);
      // The reach point sits twice as far out on a spear as on any other weapon.
      tip.transform().localPosition = Vector3{0.0f, w->weaponClass == WeaponClass::Spear ? 1.6f : 0.8f, 0.0f};
      auto& sphere = tip.AddComponent<platform::SphereCollider>();
      sphere.radius = 0.08f;
      sphere.isTrigger = true;
      const int layer = platform::LayerMask::NameToLayer("CombatCollision");
      // If the layer is unknown the point keeps the layer it was created with.
      if (layer >= 0) tip.layer = layer;
      col = &sphere;
    }
    w->hitCol = col;
  }
  if (item.slot == Equipment::Slot::ShieldHand && !model.GetComponent<Shield>()) {
    model.AddComponent<Shield>();
    if (!model.GetComponent<platform::Collider>()) {
      auto& box = model.AddComponent<platform::BoxCollider>();
      box.size = Vector3{0.6f, 0.6f, 0.08f};
      box.isTrigger = true;
    }
  }
}

Equipment* Warrior::MountModel(const std::string& rawId) {
  const bool female = characterData_ && characterData_->gender == Gender::Female;
  platform::GameObject* model = CharacterFactory::GetEquipment(rawId, female);
  if (!model) return nullptr;
  auto* item = model->GetComponent<Equipment>();
  if (!item) {
    // A model without an equipment record cannot be worn, so it is destroyed rather than left in
    // the scene.
    platform::GameObject::Destroy(*model);
    return nullptr;
  }
  // A model that does not name itself takes the id it was asked for, without surrounding blanks.
  if (item->id.empty()) item->id = Trim(rawId);
  CompleteItemModel(*item);
  return item;
}

void Warrior::InitEquipment(bool isHome) {
  if (!characterData_) return;
  CharacterData& record = *characterData_;
  std::vector<std::string> displaced;
  // The loop runs over a copy, and losing ids are only noted; the record itself is changed after
  // the loop.
  const std::vector<std::string> selected = record.selectedEquipment;
  for (const std::string& id : selected) {
    Equipment* item = MountModel(id);
    if (!item) continue;
    if (Equipment* held = GetEquipment(item->slot)) {
      platform::Debug::LogWarning("Equipment slot " + std::string(ToString(item->slot)) + " already occupied by " +
                                  held->id + " when equipping " + item->id);
      // Two items for one slot: the higher priority wins, and on a tie the one equipped first
      // stays. The new item takes the slot before the old model is destroyed, so the slot does not
      // point to a dead object.
      if (held->priority < item->priority) {
        SetEquipment(*item, isHome, true);
        displaced.push_back(held->id);
        platform::GameObject::Destroy(held->gameObject());
      } else {
        platform::GameObject::Destroy(item->gameObject());
      }
    } else {
      SetEquipment(*item, isHome, true);
    }
  }
  for (const std::string& id : displaced) {
    const auto it = std::ranges::find(record.selectedEquipment, id);
    // The displaced item is only deselected; the fighter still owns it in the equipment list.
    if (it != record.selectedEquipment.end()) record.selectedEquipment.erase(it);
  }

  auto fallBack = [&](const char* id) {
    // The default item is recorded as owned and selected even if its model cannot be made.
    Emplace(record.equipment, id);
    Emplace(record.selectedEquipment, id);
    if (Equipment* item = MountModel(id)) SetEquipment(*item, isHome, true);
  };
  if (weapon) {
    weaponTrail = weapon->GetComponent<platform::TrailRenderer>();
  } else {
    fallBack(CharacterData::defaultWeapon);
    // Equipping the default may have set the weapon, so the trail is looked up only now.
    if (weapon) weaponTrail = weapon->GetComponent<platform::TrailRenderer>();
  }
  if (!shield) fallBack(CharacterData::defaultShield);
  // The perks are worked out last, when the selection is final.
  record.SetEquipmentPerks();
}

void Warrior::ShowWeaponTrail() {
  // The trail is shown only from quality level 2 upwards.
  if (weaponTrail && QualityMenu::QualityLevel() > 1) {
    weaponTrail->SetEnabled(true);
    weaponTrail->emitting = true;
  }
}

void Warrior::StopWeaponTrail() {
  // Only the emission stops; the trail already drawn may fade out by itself.
  if (weaponTrail) weaponTrail->emitting = false;
}

std::string_view ToString(Warrior::Action action) {
  constexpr std::array<std::string_view, 7> kNames{"Idle",        "Bash",           "Guard",
                                                   "AttackFast",  "AttackCarefulFast", "AttackPower",
                                                   "AttackCarefulPower"};
  // The names must keep the order of the enum. A value outside the table gives "Undefined" instead
  // of reading past its end.
  const auto i = static_cast<std::size_t>(action);
  return i < kNames.size() ? kNames[i] : std::string_view("Undefined");
}

std::string_view ToString(Warrior::RecoilType type) {
  constexpr std::array<std::string_view, 4> kNames{"QuickBlock", "Block", "Recoil", "Stumble"};
  const auto i = static_cast<std::size_t>(type);
  return i < kNames.size() ? kNames[i] : std::string_view("Undefined");
}

}  // namespace kelvard
