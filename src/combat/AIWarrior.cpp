/*
 * Chooses what a computer-controlled fighter does next and hands it to its Warrior. Init turns
 * levels, perks, clan and place into a difficulty and lasting weights, so it must run before the
 * first Step. Whenever the fighter is idle and actionTimer has run out, Step estimates the range,
 * picks a behaviour and lets SelectAction scale a copy of the weights and draw from it. HandOver
 * then passes the choice on, frame by frame. Many adjustments apply only from a certain
 * difficulty, so an easy opponent overlooks much that a hard one reacts to.
 */
#include "combat/AIWarrior.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "career/AdventureManager.h"
#include "combat/Combat.h"
#include "combat/CombatData.h"
#include "combat/CombatLocation.h"
#include "combat/Warrior.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Game.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(AIWarrior);

namespace {

using A = AIWarrior::AIAction;
using EffectType = Perk::EffectType;
using Condition = Perk::Condition;

// Floor for the estimated range, so that a negative range error cannot bring it to zero or below.
constexpr float kMinRange = 0.1f;

// Looks in the character record's list of perk ids, not in the Perk objects of the combat data. A
// fighter without a record has no perk.
bool HasPerk(const Warrior& fighter, const char* perkId) {
  const CharacterData* record = fighter.characterData();
  return record && std::find(record->perks.begin(), record->perks.end(), perkId) != record->perks.end();
}

bool IsAttacking(const Warrior& fighter) { return fighter.state() == IWarrior::State::Attacking; }

// The kind of the last three attacks when they are all one kind.
std::optional<AttackType> SameThree(const std::vector<AttackType>& last) {
  // Only the newest three count: Fast, Power, Power, Power is a Power habit, while two attacks are
  // not yet one.
  if (last.size() < 3) return std::nullopt;
  const auto tail = last.end() - 3;
  if (std::all_of(tail, last.end(), [&](AttackType t) { return t == *tail; })) return *tail;
  return std::nullopt;
}

float Stamina(const Warrior& fighter) { return fighter.combatData() ? fighter.combatData()->stamina() : 0.0f; }
float ShieldDefense(const Warrior& fighter) {
  return fighter.combatData() ? fighter.combatData()->shieldDefense() : 0.0f;
}

// Null stands for "no tags" in the perk checks. The pointer refers to the caller's list, which
// must outlive its use.
const TagList* TagsOrNone(const TagList& tags) { return tags.empty() ? nullptr : &tags; }

// The dominance slot of an attack condition: Bash, Fast, Power, CarefulFast, CarefulPower.
std::optional<std::size_t> DominanceSlot(Condition condition) {
  switch (condition) {
    case Condition::ShieldBash: return 0;
    case Condition::AttackFast: return 1;
    case Condition::AttackPower: return 2;
    case Condition::AttackCarefulFast: return 3;
    case Condition::AttackCarefulPower: return 4;
    default: return std::nullopt;
  }
}

// These must keep the numbering of DominanceSlot: the Init steps write the dominances through that
// function and SelectAction reads them through these constants.
constexpr std::size_t kDomBash = 0, kDomFast = 1, kDomPower = 2, kDomCFast = 3, kDomCPower = 4;

}  // namespace

std::string_view ToString(AIWarrior::AIAction action) {
  switch (action) {
    case A::Idle: return "Idle";
    case A::AttackFast: return "AttackFast";
    case A::AttackPower: return "AttackPower";
    case A::AttackCarefulFast: return "AttackCarefulFast";
    case A::AttackCarefulPower: return "AttackCarefulPower";
    case A::Bash: return "Bash";
    case A::Guard: return "Guard";
  }
  return "Unknown";
}

// A generator set in random replaces the shared gameplay one for all the draws made here, from
// range errors to the final choice of action.
platform::Random& AIWarrior::Rng() { return random ? *random : platform::Random::Gameplay(); }

// A first-level player without a victory gets difficulty 0 whatever the opponent's level.
// Otherwise the levels add up: player 5 against opponent 4 gives 8, unless maxDifficulty is lower.
int AIWarrior::ComputeDifficulty(bool playerHasVictory, int playerLevel, int ownLevel) {
  if (!playerHasVictory && playerLevel == 1) return 0;
  return std::clamp(playerLevel + ownLevel - 1, 0, maxDifficulty);
}

// ---- set-up ----------------------------------------------------------------------------------

void AIWarrior::Init() {
  InitContext context;
  Combat* combat = Combat::Instance();
  // The opponent must be known before the context version runs, since that one compares both
  // fighters' perks and skips those steps without an opponent. Whatever cannot be found below
  // leaves the context's default in place.
  if (!opponent && combat && warrior) opponent = combat->GetOther(*warrior);
  if (const auto career = Player::GetCareerData()) context.playerHasVictory = career->victories > 0;
  if (const auto player = Player::GetCharacterData()) context.playerLevel = player->level;
  if (warrior && warrior->characterData()) context.ownLevel = warrior->characterData()->level;
  if (combat) {
    context.tags = combat->GetAdventureContext().tags;
    if (combat->currentLocation) context.placeId = combat->currentLocation->id;
  }
  context.sceneName = platform::SceneManager::GetActiveScene().name;
  Init(context);
}

// Meant to run once per fight: it scales actionPreferences and adds to the dominances in place
// without resetting them, so a second run would compound the first.
void AIWarrior::Init(const InitContext& context) {
  if (!warrior) return;
  const Warrior& self = *warrior;
  // A moment far in the past lets the first active Step draw a range error at once, given a
  // correction interval below 100 seconds.
  lastErrorCheck = -100.0f;
  // Every later change multiplies, divides or squares, so this attack is never chosen.
  Weight(actionPreferences, A::AttackCarefulPower) = 0.0f;
  difficulty = ComputeDifficulty(context.playerHasVictory, context.playerLevel, context.ownLevel);
  // Upper limit of a pause in seconds, used by Step: 4 at difficulty 0, 1 at difficulty 3 and 0.2
  // at difficulty 19.
  actionTimeMod = 4.0f / static_cast<float>(difficulty + 1);

  auto& w = actionPreferences;
  auto mul = [&](A a, float f) { Weight(w, a) *= f; };
  if (HasPerk(self, "fighting_style_defensive")) {
    mul(A::AttackCarefulFast, 2);
    mul(A::AttackCarefulPower, 2);
    mul(A::Guard, 1.5f);
    mul(A::AttackPower, 0.5f);
  }
  if (HasPerk(self, "fighting_style_balanced")) mul(A::AttackFast, 2);
  if (HasPerk(self, "fighting_style_aggressive")) {
    mul(A::AttackPower, 2);
    mul(A::Guard, 0.5f);
    mul(A::Idle, 0.5f);
  }
  // From difficulty 16 the fighter also prepares for the opponent's style, for example doubling
  // its power attack against a balanced one. These factors come on top of those for its own style.
  if (opponent && difficulty > 15) {
    const Warrior& player = *opponent;
    if (HasPerk(player, "fighting_style_defensive")) {
      mul(A::AttackPower, 0.75f);
      mul(A::AttackFast, 2);
    }
    if (HasPerk(player, "fighting_style_balanced")) {
      mul(A::AttackPower, 2);
      mul(A::AttackCarefulFast, 0.75f);
      mul(A::AttackCarefulPower, 0.75f);
    }
    if (HasPerk(player, "fighting_style_aggressive")) {
      mul(A::AttackFast, 0.5f);
      mul(A::AttackCarefulFast, 2);
      mul(A::AttackCarefulPower, 2);
    }
  }
  if (opponent && difficulty > 4) {
    InitOwnPerks(self, *opponent, TagsOrNone(context.tags));
    InitPlayerPerks(self, *opponent, TagsOrNone(context.tags));
  }
  if (HasPerk(self, "conservative")) {
    // Squaring widens existing leanings: weights of 2 and 0.5 become 4 and 0.25. The place, clan
    // and pause factors below come later and are therefore not squared.
    for (float& v : w) v *= v;
  }
  if (difficulty > 7 && context.sceneName == "Arena-Hill") {
    mul(A::Bash, 2);
    mul(A::AttackPower, 1.25f);
    mul(A::AttackFast, 1.25f);
  }
  // Hardly any waiting on this place: from difficulty 15 the pause keeps a hundredth of its
  // weight, from 7 to 14 a tenth, and below that it is unchanged.
  if (context.placeId == Adventure::Tag::CombatForeignPlatform) {
    if (difficulty > 14) {
      mul(A::Idle, 0.01f);
    } else if (difficulty > 6) {
      mul(A::Idle, 0.1f);
    }
  }
  if (context.sceneName == "Arena-Hillfort") {
    if (difficulty > 15) {
      mul(A::Idle, 0.25f);
    } else if (difficulty > 12) {
      mul(A::Idle, 0.5f);
    } else if (difficulty > 4) {
      mul(A::Idle, 0.75f);
    }
  }
  if (const CharacterData* record = self.characterData()) {
    // Both clans wait and guard less and attack more. Darkness gives up more of its guard and
    // favours only the power attack, while Brightness favours the fast one as well.
    if (record->clan == Clan::Darkness) {
      mul(A::Idle, 0.5f);
      mul(A::Guard, 0.25f);
      mul(A::AttackCarefulFast, 0.5f);
      mul(A::AttackPower, 1.5f);
    } else if (record->clan == Clan::Brightness) {
      mul(A::Idle, 0.5f);
      mul(A::Guard, 0.5f);
      mul(A::AttackCarefulFast, 0.5f);
      mul(A::AttackFast, 1.5f);
      mul(A::AttackPower, 1.5f);
    }
  }
  // Easy opponents pause more: the factor is 6 at difficulty 0, 3 at 9 and 4/3 at 14. At 15 the
  // formula would give 1, so stopping there leaves no jump.
  if (difficulty <= 14) mul(A::Idle, static_cast<float>(18 - difficulty) / 3.0f);
  if (GameVersion::ShouldDebug()) platform::Debug::Log("AI initialized at difficulty " + std::to_string(difficulty));
}

// Leans the lasting weights towards attacks the fighter's own perks reward. Perks whose conditions
// already fail before the fight are passed over; those that depend on the moment are weighed again
// in ApplySituationPerks.
void AIWarrior::InitOwnPerks(const Warrior& self, const Warrior& player, const TagList* tags) {
  const CombatData* values = self.combatData();
  const CharacterData* own = self.characterData();
  if (!values || !own) return;
  auto& w = actionPreferences;
  for (const Perk& perk : values->perks) {
    if (!Perk::IsActiveBeforeCombat(perk, *own, player.characterData(), tags)) continue;
    // A perk of tier 0 gives a factor of 1 and changes no weight through it, while tier 2 triples
    // the matching attack.
    const float tierFactor = static_cast<float>(perk.tier + 1);
    switch (perk.condition) {
      case Condition::AttackCarefulFast: Weight(w, A::AttackCarefulFast) *= tierFactor; break;
      case Condition::AttackCarefulPower: Weight(w, A::AttackCarefulPower) *= tierFactor; break;
      case Condition::AttackFast: Weight(w, A::AttackFast) *= tierFactor; break;
      case Condition::AttackPower: Weight(w, A::AttackPower) *= tierFactor; break;
      case Condition::ShieldBash: Weight(w, A::Bash) *= tierFactor; break;
      case Condition::Guard: Weight(w, A::Guard) *= tierFactor; break;
      // A perk that works while tired makes resting less attractive by a fixed quarter, whatever
      // its tier; the one for exhaustion divides by the tier factor instead.
      case Condition::Tired: Weight(w, A::Idle) *= 0.75f; break;
      case Condition::Exhausted: Weight(w, A::Idle) /= tierFactor; break;
      default: break;
    }
    if (perk.effectType == EffectType::Dominance) {
      // The strength goes to the attack's slot and to the general difference. A strength of 1 on
      // the fast attack alone makes SelectAction read 2 for fast and 1 for each other kind.
      const float strength = Perk::GetEffectStrength(perk);
      if (const auto slot = DominanceSlot(perk.condition)) dominances[*slot] += strength;
      baseDomDiff += strength;
    }
  }
}

// The counterpart of InitOwnPerks: the player's perks against an attack make that attack less
// likely, and the player's dominance counts negatively.
void AIWarrior::InitPlayerPerks(const Warrior& self, const Warrior& player, const TagList* tags) {
  const CombatData* values = player.combatData();
  const CharacterData* theirs = player.characterData();
  if (!values || !theirs) return;
  auto& w = actionPreferences;
  for (const Perk& perk : values->perks) {
    if (!Perk::IsActiveBeforeCombat(perk, *theirs, self.characterData(), tags)) continue;
    const float tierFactor = static_cast<float>(perk.tier + 1);
    switch (perk.condition) {
      case Condition::VsAttackFast: Weight(w, A::AttackFast) /= tierFactor; break;
      case Condition::VsAttackPower: Weight(w, A::AttackPower) /= tierFactor; break;
      case Condition::VsAttackCarefulFast: Weight(w, A::AttackCarefulFast) /= tierFactor; break;
      case Condition::VsAttackCarefulPower: Weight(w, A::AttackCarefulPower) /= tierFactor; break;
      case Condition::VsShieldBash: Weight(w, A::Bash) /= tierFactor; break;
      default: break;
    }
    if (difficulty > 7) {
      // From difficulty 8 the fighter also prepares for the attacks the player's perks favour. A
      // normalized strength of 0.5 gives a factor of 1.5: a perk for power attacks then raises the
      // careful ones by half and divides the fast one by 1.5.
      const float f = 1.0f + Perk::GetEffectStrengthNormalized(perk);
      switch (perk.condition) {
        case Condition::AttackFast:
          Weight(w, A::AttackCarefulFast) /= f;
          Weight(w, A::AttackCarefulPower) /= f;
          Weight(w, A::AttackPower) *= f;
          break;
        case Condition::AttackPower:
          Weight(w, A::AttackFast) /= f;
          Weight(w, A::AttackCarefulFast) *= f;
          Weight(w, A::AttackCarefulPower) *= f;
          break;
        case Condition::AttackCarefulFast:
          Weight(w, A::AttackCarefulPower) *= f;
          Weight(w, A::AttackCarefulFast) *= f;
          Weight(w, A::AttackPower) /= f;
          break;
        case Condition::AttackCarefulPower:
          Weight(w, A::AttackCarefulFast) /= f;
          Weight(w, A::AttackPower) /= f;
          Weight(w, A::AttackFast) *= f;
          break;
        default: break;
      }
    }
    if (perk.effectType == EffectType::Dominance) {
      const float strength = Perk::GetEffectStrength(perk);
      // Signs are the reverse of InitOwnPerks, so equal perks on both sides cancel out and a
      // positive result favours this fighter.
      if (const auto slot = DominanceSlot(perk.condition)) dominances[*slot] -= strength;
      baseDomDiff -= strength;
    }
  }
}

// ---- the frame ---------------------------------------------------------------------------------

float AIWarrior::GetRange() const {
  // Without both fighters the last estimate stays in force.
  if (!warrior || !opponent) return range;
  const platform::Transform* own = warrior->hitBoxTransform();
  const platform::Transform* theirs = opponent->hitBoxTransform();
  // Measured between hit boxes where they exist; a fighter without one is measured from its own
  // transform.
  const platform::Vector3 a = own ? own->position() : warrior->transform().position();
  const platform::Vector3 b = theirs ? theirs->position() : opponent->transform().position();
  return platform::Vector3::Distance(a, b);
}

float AIWarrior::GetRangeError() {
  if (difficulty > 24) return 0.0f;
  const float u = Rng().value();
  // The misjudgement shrinks as the fight goes on: k is 2 at the start, 1 after 100 seconds and
  // 0.5 from 150 on. At difficulty 0 the first estimates are thus off by up to baseRangeError
  // either way, at difficulty 15 by half of that.
  const float k = std::clamp(2.0f - 0.01f * combatTime, 0.5f, 2.0f);
  return (u - 0.5f) * baseRangeError * (1.0f - static_cast<float>(difficulty) / 30.0f) * k;
}

void AIWarrior::Step() {
  // Refreshed first because both the range error and the choice of action depend on the fight's
  // age.
  if (Combat* combat = Combat::Instance()) combatTime = combat->combatTime;
  if (isActive && warrior && Combat::state == Gamestate::Play && !Game::IsPaused()) {
    const float now = platform::Time::time;
    // The error is held for a whole interval rather than drawn per decision, so successive
    // decisions share the same misjudgement.
    if (now > lastErrorCheck + errorCorrectionInterval) {
      rangeError = GetRangeError();
      lastErrorCheck = now;
    }
    if (warrior->state() == IWarrior::State::Idle && actionTimer <= 0.0f) {
      // A new decision also discards half-finished key presses of the debug controls.
      isDownShield = isDownSword = false;
      pushTimerShield = pushTimerSword = 0.0f;
      // The order matters: SelectAction reads both the estimated range and the behaviour, so they
      // have to be set before it runs.
      range = std::max(GetRange() + rangeError, kMinRange);
      behaviour = SelectState();
      action = SelectAction();
      switch (action) {
        // A guard is held for 0.25 to 1.25 seconds and a pause lasts from 0.06 up to
        // actionTimeMod. An attack needs only a short wait, because the fighter's own state blocks
        // the next decision until it is idle again.
        case A::Guard: actionTimer = Rng().value() + 0.25f; break;
        case A::Idle: actionTimer = Rng().Range(0.06f, actionTimeMod); break;
        default: actionTimer = 0.05f; break;
      }
      if (warrior->IsExhausted()) {
        // Fatigue slows decisions: an attack chosen while exhausted sets the timer to 0.3 seconds
        // instead of 0.05.
        actionTimer += 0.25f;
      } else if (warrior->IsTired()) {
        actionTimer += 0.1f;
      }
      // Marks an attack as not yet started; HandOver clears it once the fighter has left the idle
      // state.
      attackPending_ = action != A::Idle && action != A::Guard;
    }
    HandOver();
  }
  // The timer runs down outside the check above, so it also elapses while this component is
  // inactive.
  if (actionTimer > 0.0f) actionTimer -= platform::Time::deltaTime;
  UpdateDebugKeys();
}

void AIWarrior::HandOver() {
  Warrior& self = *warrior;
  // A raised guard is renewed as long as guarding is the choice. Otherwise it is lowered first,
  // before the new action is asked for.
  if (self.IsGuardUp()) {
    if (action == A::Guard) {
      self.Guard();
      return;
    }
    self.ReleaseGuard();
  }
  // Asked for every frame, an attack is queued again behind itself until a blow interrupts the
  // fighter. A chain of shield bashes never wounds and keeps a broken defender reeling for good,
  // and an exhausted fighter would swing at the air without end, so those are asked for only
  // until they have started.
  if (attackPending_ && self.state() != IWarrior::State::Idle) attackPending_ = false;
  if ((action == A::Bash || self.IsExhausted()) && !attackPending_ && action != A::Guard && action != A::Idle) return;
  switch (action) {
    case A::AttackFast: self.SetAction(Warrior::Action::AttackFast); break;
    case A::AttackPower: self.SetAction(Warrior::Action::AttackPower); break;
    case A::AttackCarefulFast: self.SetAction(Warrior::Action::AttackCarefulFast); break;
    case A::AttackCarefulPower: self.SetAction(Warrior::Action::AttackCarefulPower); break;
    case A::Bash: self.SetAction(Warrior::Action::Bash); break;
    case A::Guard: self.Guard(); break;
    case A::Idle: break;
  }
}

void AIWarrior::UpdateDebugKeys() {
  // Key control of this fighter exists in debug builds only, and only during play.
  if (!platform::Debug::isDebugBuild() || !warrior || Game::IsPaused()) return;
  Game* game = Game::Instance();
  if (!game || game->State() != Gamestate::Play) return;
  using platform::Input;
  using platform::KeyCode;
  Warrior& self = *warrior;
  const float dt = platform::Time::deltaTime;
  if (Input::GetKey(KeyCode::O)) {
    isDownShield = true;
    // True only in the frame that crosses the threshold, so a held key raises the guard once. With
    // quickReleaseTime 0.25 and frames of 0.125 seconds, that is the second frame.
    const bool reached = pushTimerShield < quickReleaseTime && pushTimerShield + dt >= quickReleaseTime;
    pushTimerShield += dt;
    if (reached) self.Guard();
  } else if (isDownShield) {
    // A short press is a bash; after a longer one the guard is already up and releasing the key
    // lowers it.
    if (pushTimerShield < quickReleaseTime) {
      self.SetAction(Warrior::Action::Bash);
    } else {
      self.ReleaseGuard();
    }
    isDownShield = false;
    pushTimerShield = 0.0f;
  }
  if (Input::GetKey(KeyCode::P)) {
    isDownSword = true;
    pushTimerSword += dt;
    // The power attack starts on reaching the threshold, without waiting for the release. The
    // timers restart from zero, so a key held further triggers it again after another
    // quickReleaseTime. With the shield key down, the careful variant is used.
    if (pushTimerSword >= quickReleaseTime) {
      self.SetAction(isDownShield ? Warrior::Action::AttackCarefulPower : Warrior::Action::AttackPower);
      isDownShield = isDownSword = false;
      pushTimerShield = pushTimerSword = 0.0f;
    }
  } else if (isDownSword) {
    // A short press is decided on release, since only then is it known not to become a power
    // attack.
    if (pushTimerSword < quickReleaseTime) {
      self.SetAction(isDownShield ? Warrior::Action::AttackCarefulFast : Warrior::Action::AttackFast);
    }
    isDownSword = false;
    pushTimerSword = 0.0f;
  }
}

// ---- decisions ---------------------------------------------------------------------------------

AIWarrior::BehaviourState AIWarrior::SelectState() const {
  if (!warrior || !opponent) return BehaviourState::Probe;
  // The cast is needed because the two-argument version may draw from the generator, which a const
  // method cannot do.
  return const_cast<AIWarrior*>(this)->SelectState(*warrior, *opponent);
}

// The first matching rule wins. At difficulty 0 the fighter never goes over to attack; later,
// losing or exhaustion leads to defence unless it has "no_patience". While both are fresh and it
// is not winning it probes, unless "impulsive". What remains is attack, or a random behaviour for
// an "unpredictable" fighter outside its random interval.
AIWarrior::BehaviourState AIWarrior::SelectState(const Warrior& self, const Warrior& other) {
  if (difficulty == 0) return self.IsLosing() ? BehaviourState::Defend : BehaviourState::Probe;
  if ((self.IsLosing() || self.IsExhausted()) && !HasPerk(self, "no_patience")) return BehaviourState::Defend;
  if (!self.IsTired() && !other.IsTired() && !self.IsWinning() && !HasPerk(self, "impulsive")) {
    return BehaviourState::Probe;
  }
  if (HasPerk(self, "unpredictable") && !self.randomActive()) {
    return static_cast<BehaviourState>(Rng().Range(0, 2));
  }
  return BehaviourState::Attack;
}

AIWarrior::AIAction AIWarrior::SelectAction() {
  if (!warrior || !opponent) return A::Idle;
  return SelectAction(*warrior, *opponent, platform::SceneManager::GetActiveScene().name);
}

// Makes attacks that would miss unlikely without ruling them out. Each kind is judged by its own
// reach, so at a given distance the longer attacks keep more of their weight.
void AIWarrior::ApplyDistance(float r) {
  struct Row {
    A action;
    AttackRange range;
    float farFactor;   // beyond max + 0.5
    float nearFactor;  // beyond max
  };
  const Row rows[] = {
      {A::Bash, rangeBash, 0.1f, 0.25f},
      {A::AttackFast, rangeFast, 0.05f, 0.25f},
      {A::AttackPower, rangePower, 0.2f, 0.5f},
      {A::AttackCarefulFast, rangeCarefulFast, 0.05f, 0.25f},
      {A::AttackCarefulPower, rangeCarefulPower, 0.05f, 0.25f},
  };
  for (const Row& row : rows) {
    // Tested from far to near, so one factor applies per attack. For a bash with a maximum of 2, a
    // range of 2.25 gives 0.25, 2.75 gives 0.1 and 4 gives 0.01; too close, below the minimum,
    // halves it.
    if (r < row.range.min) {
      W(row.action) *= 0.5f;
    } else if (r > row.range.max + 1.5f) {
      W(row.action) *= 0.01f;
    } else if (r > row.range.max + 0.5f) {
      W(row.action) *= row.farFactor;
    } else if (r > row.range.max) {
      W(row.action) *= row.nearFactor;
    }
  }
}

// Called once for each fighter's perks, always adjusting this fighter's weights; own tells whose
// perks they are and thereby the direction. The net dominance collects in s, which
// ApplyDominancePreferences reads afterwards, so both calls must come before it.
void AIWarrior::ApplySituationPerks(const Warrior& owner, const Warrior& against, bool own, float& s) {
  const CombatData* values = owner.combatData();
  if (!values) return;
  for (const Perk& perk : values->perks) {
    if (!perk.IsActiveSituation(owner, against)) continue;
    if (perk.effectType == EffectType::Dominance) s += own ? Perk::GetEffectStrength(perk) : -Perk::GetEffectStrength(perk);
    // Perks that switch on at intervals are worth using while they last: own damage or speed cuts
    // waiting to 0.35, while the adversary's makes guarding and careful attacks likelier.
    if (perk.condition == Condition::RandomIntervals) {
      switch (perk.effectType) {
        case EffectType::Damage:
        case EffectType::Speed:
          if (own) {
            W(A::Guard) *= 0.6f;
            W(A::Idle) *= 0.35f;
          } else {
            W(A::Guard) *= 1.2f;
            W(A::Idle) *= 1.1f;
            W(A::AttackCarefulFast) *= 1.25f;
            W(A::AttackCarefulPower) *= 1.25f;
          }
          break;
        case EffectType::DefenseRecovery:
          // Recovery matters only to an owner whose defence is low: this fighter then guards five
          // times as readily to profit from it, but halves its guard when the adversary is the one
          // recovering.
          if (owner.IsDefenseLow()) W(A::Guard) *= own ? 5.0f : 0.5f;
          break;
        case EffectType::ShieldDefense:
          if (own) {
            W(A::Guard) *= 6.0f;
            W(A::AttackCarefulFast) *= 2.0f;
            W(A::AttackCarefulPower) *= 2.0f;
          } else {
            W(A::AttackFast) *= 2.0f;
            W(A::AttackPower) *= 0.75f;
          }
          break;
        case EffectType::StaminaRecovery:
          if (owner.IsTired()) W(A::Guard) *= own ? 4.0f : 0.5f;
          break;
        default: break;
      }
    } else if (perk.condition == Condition::First15Seconds) {
      // An opening bonus of its own drives the fighter forward before it expires; against the
      // adversary's it waits, guards and attacks carefully until it is over.
      if (own) {
        W(A::Idle) *= 0.5f;
        W(A::Guard) *= 0.25f;
        W(A::AttackPower) *= 1.25f;
        W(A::AttackFast) *= 1.15f;
      } else {
        W(A::Idle) *= 1.5f;
        W(A::Guard) *= 1.25f;
        W(A::AttackPower) *= 0.8f;
        W(A::AttackCarefulFast) *= 1.2f;
        W(A::AttackCarefulPower) *= 1.2f;
      }
    }
  }
}

void AIWarrior::ApplyDominancePreferences(float dFast, float dPower, float dCFast, float dCPower, float dBash,
                                          float s) {
  // The fast attack's standing also shifts the other kinds. At dFast -2, m is 1.5: power attacks
  // gain half and careful ones are divided by 1.5. At dFast 2, m is 0.5 and halves both careful
  // kinds.
  const float m = 1.0f - 0.25f * dFast;
  if (dFast < -0.1f) {
    W(A::AttackFast) /= -(dFast + 0.5f);
    W(A::AttackPower) *= m;
    W(A::AttackCarefulFast) /= m;
    W(A::AttackCarefulPower) /= m;
  } else if (dFast > 0.1f) {
    W(A::AttackFast) *= dFast + 0.5f;
    W(A::AttackCarefulFast) *= m;
    W(A::AttackCarefulPower) *= m;
  }
  auto lean = [this](A a, float v) {
    if (v < -0.1f) {
      W(a) /= -(v + 0.5f);
    } else if (v > 0.1f) {
      W(a) *= v + 0.5f;
    }
  };
  lean(A::AttackPower, dPower);
  lean(A::AttackCarefulFast, dCFast);
  lean(A::AttackCarefulPower, dCPower);
  // The shield bash divides without the sign change of the others.
  if (dBash < -0.1f) {
    W(A::Bash) /= dBash + 0.5f;
  } else if (dBash > 0.1f) {
    W(A::Bash) *= dBash + 0.5f;
  }
  // Overall dominance, including the perks active right now, decides how much waiting pays. A
  // total of 2 doubles pause and guard, -2 divides both by 1.5, and anything between -1 and 1
  // changes nothing.
  const float t = s + baseDomDiff;
  if (t <= -1.0f) {
    W(A::Idle) /= -(t + 0.5f);
    W(A::Guard) /= -(t + 0.5f);
  } else if (t >= 1.0f) {
    W(A::Idle) *= t;
    W(A::Guard) *= t;
  }
}

// Reacts to a blow already under way, by its kind and by distance. Within reach the same kind is
// returned if this fighter dominates in it and nearly dropped if it is dominated; farther out, an
// attack with more reach is preferred.
void AIWarrior::ApplyOpponentAttack(const Warrior& other, float r, float dFast, float dPower, float dCFast,
                                    float dCPower) {
  switch (other.attackType()) {
    case AttackType::Fast:
      if (r < rangeFast.max) {
        if (dFast > 0) W(A::AttackFast) *= 5.0f;
        else if (dFast < 0) W(A::AttackFast) *= 0.1f;
      } else if (r < rangeFast.max + 0.25f) {
        // Just outside the fast attack's reach the weight rises tenfold, or fourfold when
        // dominated, well above the factor of 5 inside it.
        W(A::AttackFast) *= dFast >= 0 ? 10.0f : 4.0f;
      } else if (r < rangePower.max + 0.5f) {
        W(A::AttackPower) *= 6.0f;
      }
      W(A::Guard) *= 2.0f;
      break;
    case AttackType::Power:
      // A power attack is answered with a guard only within its reach; for the other kinds the
      // guard is doubled at any distance.
      if (r < rangePower.max) {
        if (dPower > 0) {
          W(A::AttackPower) *= 5.0f;
        } else {
          if (dPower < 0) W(A::AttackPower) *= 0.1f;
          W(A::AttackCarefulFast) *= 3.0f;
        }
        W(A::Guard) *= 2.0f;
      } else if (dPower >= 0 && r < rangePower.max * 1.75f) {
        W(A::AttackPower) *= 4.0f;
      }
      break;
    case AttackType::CarefulFast:
      if (r < rangeCarefulFast.max) {
        if (dCFast > 0) W(A::AttackCarefulFast) *= 5.0f;
        else if (dCFast < 0) W(A::AttackCarefulFast) *= 0.1f;
      } else if (r < rangeFast.max) {
        W(A::AttackFast) *= 6.0f;
      } else if (r < rangePower.max) {
        W(A::AttackPower) *= 6.0f;
      }
      W(A::Bash) *= 4.0f;
      W(A::Guard) *= 2.0f;
      break;
    case AttackType::CarefulPower:
      if (r < rangeCarefulPower.max) {
        if (dCPower > 0) W(A::AttackCarefulPower) *= 5.0f;
        else if (dCPower < 0) W(A::AttackCarefulPower) *= 0.1f;
      } else if (r < rangeFast.max + 0.25f) {
        W(A::AttackFast) *= 6.0f;
      } else if (r < rangePower.max + 0.5f) {
        W(A::AttackPower) *= 6.0f;
      }
      W(A::Bash) *= 4.0f;
      W(A::Guard) *= 2.0f;
      break;
    default: break;
  }
  // A defending fighter doubles its guard once more, so against a fast attack it is weighted
  // fourfold here.
  if (behaviour == BehaviourState::Defend) W(A::Guard) *= 2.0f;
}

AIWarrior::AIAction AIWarrior::SelectAction(const Warrior& self, const Warrior& other, const std::string& sceneName) {
  // Each decision starts from a fresh copy, so the factors below never leak into the next one. The
  // range, behaviour and combatTime set by Step must be current.
  prefs = actionPreferences;
  const float r = range;
  const int d = difficulty;
  const bool otherAttacks = IsAttacking(other);
  const AttackType otherKind = other.attackType();

  // 1. Behaviour.
  switch (behaviour) {
    case BehaviourState::Probe:
      W(A::AttackPower) *= 0.75f;
      W(A::Bash) *= 2.0f;
      break;
    case BehaviourState::Attack:
      W(A::Guard) *= 0.25f;
      W(A::AttackFast) *= 2.0f;
      W(A::AttackPower) *= 4.0f;
      W(A::Idle) *= 0.25f;
      break;
    case BehaviourState::Defend:
      // The strongest shift of the three behaviours: guard tenfold, bash eightfold, and the power
      // attack down to a quarter.
      W(A::Bash) *= 8.0f;
      W(A::AttackCarefulFast) *= 4.0f;
      W(A::AttackCarefulPower) *= 4.0f;
      W(A::AttackPower) *= 0.25f;
      W(A::Guard) *= 10.0f;
      break;
  }
  // 2. Distance.
  ApplyDistance(r);
  // 3. A shield worn to nothing is no guard.
  if (d > 5 && ShieldDefense(self) <= 0.0f && !self.IsWinning()) W(A::Guard) = 0.0f;
  // 4. Closing in or waiting.
  if (d > 1) {
    // Out of reach waiting is favoured tenfold, while within the fast attack's reach it nearly
    // vanishes, at a thousandth. Beyond power reach but less than 1 farther, neither weight
    // changes.
    if (r > rangePower.max + 1.0f) {
      W(A::Guard) *= 0.25f;
      W(A::Idle) *= 10.0f;
    } else if (r < rangeFast.max) {
      W(A::Guard) *= 0.1f;
      W(A::Idle) *= 0.001f;
    } else if (r < rangePower.max) {
      W(A::Guard) *= 0.75f;
      W(A::Idle) *= 0.5f;
    }
  }
  // 5. Fatigue.
  if (self.IsExhausted()) {
    // Exhaustion and tiredness exclude each other here; both favour recovery, with the guard
    // gaining more than the pause.
    W(A::Idle) *= 8.0f;
    W(A::Guard) *= 20.0f;
    W(A::AttackPower) *= 0.25f;
  } else if (self.IsTired()) {
    W(A::Idle) *= 4.0f;
    W(A::Guard) *= 10.0f;
    W(A::AttackPower) *= 0.5f;
  }
  // 6. Dominance by attack kind.
  const float dFast = baseDomDiff + dominances[kDomFast];
  const float dPower = baseDomDiff + dominances[kDomPower];
  const float dCFast = baseDomDiff + dominances[kDomCFast];
  const float dCPower = baseDomDiff + dominances[kDomCPower];
  const float dBash = baseDomDiff + dominances[kDomBash];
  float s = 0.0f;
  // 7., 8. Perks active in this very situation, own and the adversary's.
  if (Rng().Range(1, 10) < d) ApplySituationPerks(self, other, true, s);
  // The chance of noticing the adversary's perks grows with difficulty: at 1 or below the test
  // cannot pass, from 21 on it always does. Own perks are noticed sooner, surely from 11 on.
  if (Rng().Range(1, 20) < d) ApplySituationPerks(other, self, false, s);
  // 9. Dominance preferences.
  if (Rng().Range(2, 12) < d) ApplyDominancePreferences(dFast, dPower, dCFast, dCPower, dBash, s);
  // 10. No standing still under a blow.
  if (otherAttacks && r < rangePower.max) {
    // The harder the opponent, the less it stands still within reach of a blow: a quarter is taken
    // off from difficulty 6, nine tenths from 30.
    if (d >= 30) W(A::Idle) *= 0.1f;
    else if (d >= 26) W(A::Idle) *= 0.2f;
    else if (d >= 16) W(A::Idle) *= 0.25f;
    else if (d >= 11) W(A::Idle) *= 0.5f;
    else if (d >= 6) W(A::Idle) *= 0.75f;
  }
  // 11. Answering the adversary's attack.
  if (otherAttacks && Rng().Range(1, 24) < d) ApplyOpponentAttack(other, r, dFast, dPower, dCFast, dCPower);
  // 12. Never the attack the adversary's beats.
  if (otherAttacks && d >= 30) {
    // Comes on top of step 15 at this difficulty: against a fast attack, the careful fast one
    // keeps 0.01 times 0.25, or 0.0025, of its weight.
    switch (otherKind) {
      case AttackType::Fast: W(A::AttackCarefulFast) *= 0.01f; W(A::AttackCarefulPower) *= 0.01f; break;
      case AttackType::Power: W(A::AttackFast) *= 0.01f; break;
      case AttackType::CarefulFast: W(A::AttackPower) *= 0.01f; break;
      case AttackType::CarefulPower: W(A::AttackPower) *= 0.01f; W(A::AttackCarefulFast) *= 0.01f; break;
      default: break;
    }
  }
  // 13. Own habit.
  if (const auto habit = SameThree(self.lastAttacks())) {
    // An easy opponent gets stuck in its habit and doubles the repeated attack, a hard one halves
    // it and varies. Between 10 and 20 its own habit has no influence.
    if (d <= 9) {
      if (*habit == AttackType::Fast) W(A::AttackFast) *= 2.0f;
      else if (*habit == AttackType::Power) W(A::AttackPower) *= 2.0f;
      else if (*habit == AttackType::CarefulFast) W(A::AttackCarefulFast) *= 2.0f;
    } else if (d >= 21) {
      if (*habit == AttackType::Fast) {
        W(A::AttackPower) *= 1.25f; W(A::AttackCarefulFast) *= 1.25f; W(A::AttackFast) *= 0.5f;
      } else if (*habit == AttackType::Power) {
        W(A::AttackPower) *= 0.5f; W(A::AttackCarefulFast) *= 1.25f; W(A::AttackFast) *= 1.25f;
      } else if (*habit == AttackType::CarefulFast) {
        W(A::AttackPower) *= 1.25f; W(A::AttackCarefulFast) *= 0.5f; W(A::AttackFast) *= 1.25f;
      }
    }
  }
  // 14. The adversary's habit.
  if (d >= 5) {
    // Three equal attacks in a row are taken as a forecast of the next one, so the answer is
    // favoured even before the adversary strikes.
    if (const auto habit = SameThree(other.lastAttacks())) {
      switch (*habit) {
        case AttackType::CarefulFast:
          W(A::AttackPower) *= 0.25f; W(A::AttackCarefulPower) *= 2.0f; W(A::AttackFast) *= 3.0f; W(A::Idle) *= 1.5f;
          break;
        case AttackType::CarefulPower:
          W(A::AttackPower) *= 0.3f; W(A::AttackCarefulFast) *= 0.3f; W(A::AttackFast) *= 5.0f;
          break;
        case AttackType::Power:
          W(A::AttackFast) *= 0.1f; W(A::AttackCarefulFast) *= 5.0f; W(A::AttackCarefulPower) *= 3.0f;
          W(A::Idle) *= 0.25f; W(A::Guard) *= 1.25f;
          break;
        case AttackType::Fast:
          W(A::AttackPower) *= 4.0f; W(A::AttackCarefulFast) *= 0.2f; W(A::AttackCarefulPower) *= 0.2f;
          break;
        default: break;
      }
    }
  }
  // 15. The counter to the adversary's attack.
  if (otherAttacks) {
    // At 30 the counter is certain and strongest. Below that a draw plus 6 must be beaten, at
    // least 10 and at most 21, so the milder table never applies up to difficulty 10 and always
    // from 22.
    if (d >= 30) {
      switch (otherKind) {
        case AttackType::Fast:
          W(A::AttackPower) *= 8.0f; W(A::AttackCarefulFast) *= 0.25f; W(A::AttackCarefulPower) *= 0.25f;
          break;
        case AttackType::Power:
          W(A::AttackFast) *= 0.1f; W(A::AttackCarefulFast) *= 6.0f; W(A::AttackCarefulPower) *= 6.0f;
          break;
        case AttackType::CarefulFast:
          W(A::AttackPower) *= 0.15f; W(A::AttackCarefulPower) *= 4.0f; W(A::AttackFast) *= 5.0f;
          break;
        case AttackType::CarefulPower:
          W(A::AttackPower) *= 0.1f; W(A::AttackCarefulFast) *= 0.1f; W(A::AttackFast) *= 6.0f;
          break;
        default: break;
      }
    } else if (d > Rng().Range(4, 15) + 6) {
      switch (otherKind) {
        case AttackType::Fast:
          W(A::AttackPower) *= 4.0f; W(A::AttackCarefulFast) *= 0.5f; W(A::AttackCarefulPower) *= 0.5f;
          break;
        case AttackType::Power:
          W(A::AttackFast) *= 0.2f; W(A::AttackCarefulFast) *= 3.0f; W(A::AttackCarefulPower) *= 3.0f;
          break;
        case AttackType::CarefulFast:
          W(A::AttackPower) *= 0.25f; W(A::AttackCarefulPower) *= 3.0f; W(A::AttackFast) *= 3.0f;
          break;
        case AttackType::CarefulPower:
          W(A::AttackPower) *= 0.3f; W(A::AttackCarefulFast) *= 0.3f; W(A::AttackFast) *= 5.0f;
          break;
        default: break;
      }
    }
  }
  // 16. Broken.
  if (self.IsBroken()) {
    // With the defence broken, a guard is worth something only outside the power attack's reach;
    // the closer the adversary, the less it is used.
    if (r >= rangePower.max) W(A::Guard) *= 2.0f;
    else if (r >= rangeCarefulFast.max) W(A::Guard) *= 0.5f;
    else W(A::Guard) *= 0.1f;
    W(A::AttackPower) *= 0.25f;
    W(A::AttackFast) *= 0.75f;
  }
  // 17. An easy opponent lets a winning fight breathe.
  if (d <= 5) {
    // Factor 20 usually outweighs the attacks, which gives a beginner time to recover.
    if (self.IsWinning()) W(A::Idle) *= 20.0f;
    if (d == 0 && other.IsBroken()) W(A::Guard) *= 10.0f;
  }
  // 18. No running at a raised shield from afar.
  if (self.IsLosing() && other.IsGuardUp() && r > rangeCarefulPower.max && sceneName != "Arena-Hill") {
    // From difficulty 9 the fighter still takes the opening when the adversary attacks; otherwise
    // it waits for the guard to drop.
    if (d < 9 || !otherAttacks) W(A::Idle) *= 20.0f;
  }
  // 19. Pressing an advantage.
  if (d >= 8 && self.IsWinning()) {
    // Within reach the guard is cut twice, 0.5 times 0.25, to an eighth. Out of reach the fighter
    // mostly waits, though the power attack still gains sixfold.
    if (r < rangePower.max) {
      W(A::AttackFast) *= 4.0f;
      W(A::Guard) *= 0.5f;
    } else {
      W(A::Idle) *= 20.0f;
    }
    W(A::Guard) *= 0.25f;
    W(A::AttackPower) *= 6.0f;
  }
  if (d >= 10 && other.IsBroken()) {
    // Follows the previous step without excluding it: winning within reach against a broken
    // adversary at difficulty 10 multiplies the power attack by 12 in total.
    W(A::Guard) *= 0.25f;
    W(A::AttackPower) *= 2.0f;
    W(A::AttackFast) *= 1.5f;
    W(A::Idle) *= 0.5f;
    W(A::Bash) *= 0.25f;
  }
  // 20. A waiting guard invites a quick blow.
  if (other.IsGuardUp() && other.state() == IWarrior::State::Idle) W(A::AttackFast) *= 2.0f;
  // 21. Stamina and openings.
  if (d >= 5) {
    // Differences of up to 0.2 count as equal. At 0.5 against 0.8 the fighter guards twice as
    // readily and waits a little more.
    if (Stamina(self) > Stamina(other) + 0.2f) {
      W(A::Guard) *= 0.5f;
      W(A::Idle) *= 0.75f;
    } else if (Stamina(self) < Stamina(other) - 0.2f) {
      W(A::Guard) *= 2.0f;
      W(A::Idle) *= 1.2f;
    }
    if (d >= 13) {
      // A recoiling adversary is an opening for the slow but strong attack.
      if (other.state() == IWarrior::State::Recoil) W(A::AttackPower) *= 5.0f;
      if (d >= 30 && otherAttacks) {
        if (otherKind == AttackType::Fast && r < rangeFast.max) W(A::AttackPower) *= 5.0f;
        else if (otherKind == AttackType::CarefulFast && r < rangeCarefulFast.max) W(A::AttackFast) *= 5.0f;
        else if (otherKind == AttackType::Power && r < rangePower.max) W(A::AttackCarefulFast) *= 5.0f;
      }
    }
  }
  // 22. A worn shield.
  if (d >= 11 && self.IsShieldDefenseLow()) {
    // A low shield already makes guarding rare here; one worn to nothing has had its guard set to
    // zero in step 3.
    W(A::AttackCarefulFast) *= 0.75f;
    W(A::AttackCarefulPower) *= 0.75f;
    W(A::Guard) *= 0.05f;
  }
  // 23.-27. Character.
  if (self.IsWinning() && HasPerk(self, "no_mercy")) {
    W(A::AttackPower) *= 4.0f;
    W(A::AttackFast) *= 3.0f;
    W(A::AttackCarefulPower) *= 2.0f;
  }
  // action still holds the previous decision, because Step assigns the new one only after this
  // method returns.
  if (action != A::Idle && action != A::Guard && HasPerk(self, "consistent_to_a_fault")) W(action) *= 5.0f;
  if (combatTime < 15.0f && HasPerk(self, "impulsive")) W(A::Idle) *= 0.1f;
  // Squares everything gathered so far, so it has to follow the situational steps. The moody
  // factors come after it and count at their plain size.
  if (HasPerk(self, "organized")) SquareActionWeights(prefs);
  if (HasPerk(self, "moody")) {
    if (self.randomActive()) {
      W(A::Idle) *= 0.1f;
      W(A::Guard) *= 0.2f;
    } else {
      W(A::Idle) *= 4.0f;
      W(A::Guard) *= 2.0f;
    }
  }
  // 28. The draw.
  return SelectRandomWeightedAction(prefs);
}

void AIWarrior::SquareActionWeights(Weights& weights) {
  // Squared as they stand, the pause (six times its base at difficulty 0, and already the
  // largest weight) would leave an orderly fighter nothing but waiting: under one attack in
  // a thousand decisions. Only the actions are squared, scaled back to their own sum.
  // A negative or unusable weight stays out of the draw as it was.
  const auto counts = [](float w) { return std::isfinite(w) && w > 0.0f; };
  float sum = 0.0f;
  float squares = 0.0f;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (static_cast<AIAction>(i) == A::Idle || !counts(weights[i])) continue;
    sum += weights[i];
    squares += weights[i] * weights[i];
  }
  // Without a positive action weight there is nothing to scale, and dividing by zero is avoided;
  // squares that overflow leave the weights as they were.
  if (squares <= 0.0f || !std::isfinite(squares)) return;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (static_cast<AIAction>(i) == A::Idle || !counts(weights[i])) continue;
    // Weights of 1 and 3 have the sum 4 and squares adding up to 10, so they become 0.4 and 3.6:
    // the larger gains, the total stays 4 and the pause keeps its share.
    weights[i] = weights[i] * weights[i] * (sum / squares);
  }
}

AIWarrior::AIAction AIWarrior::SelectRandomWeightedAction(const Weights& weights) {
  // A weight made infinite or not a number by a division by zero takes no part in the draw.
  auto usable = [](float w) { return std::isfinite(w) ? w : 0.0f; };
  float total = 0.0f;
  for (float w : weights) total += usable(w);
  // Picks an action in proportion to its weight, the index being the action's enum value. With
  // weights 2, 3 and 5 and a draw of 4, the running sums are 2 and 5, so the second action is
  // taken.
  const float drawn = Rng().Range(1.0f, total);
  float sum = 0.0f;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    sum += usable(weights[i]);
    if (sum >= drawn) return static_cast<AIAction>(i);
  }
  // Reached when no running sum comes up to the drawn number; the fighter then waits.
  return A::Idle;
}

// Draws from the base weights alone, without the changes made by Init or the current situation.
AIWarrior::AIAction AIWarrior::SelectRandomAction() { return SelectRandomWeightedAction(baseActionPreferences); }

void AIWarrior::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("isActive", isActive);
  fields.Get("quickReleaseTime", quickReleaseTime);
}

}  // namespace kelvard
