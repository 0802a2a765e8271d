/*
 * Drives single fighters through their own decisions: queueing and starting attacks, the guard,
 * clip speeds, celebration, zones, and the choice to retreat or advance. Requests go through
 * SetAction into nextAction, DoAction turns a queued attack into a running one, and the clip then
 * moves the attack through its dangerous phase back to Idle. Many tests write public fields such
 * as actionTimer and nextAction directly, so a case can start in the middle of a fight. The game
 * state is static on Combat, and attacks start only while it is Play.
 */
#include <gtest/gtest.h>

#include "WarriorTestSupport.h"
#include "platform/anim/AnimationState.h"

namespace kelvard::test {
namespace {

using Action = Warrior::Action;
using State = Warrior::State;

// Gives every test a ready pair: `one` is the fighter mostly under test and `two` the opponent or
// second sample. The base SetUp runs before MakePair, and an override that skips it would leave
// the pair without the base fixture's preparation.
class WarriorActionsTest : public FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    MakePair();
  }
};

TEST_F(WarriorActionsTest, AStartedFighterIsAliveIdleAndHoldsItsClips) {
  EXPECT_TRUE(one->IsAlive());
  EXPECT_EQ(one->state(), State::Idle);
  EXPECT_EQ(one->attack.type, Attack::Type::None);
  EXPECT_EQ(one->weaponClass(), WeaponClass::Sword);
  platform::Animation* anim = one->GetAnimator();
  ASSERT_NE(anim, nullptr);
  for (const char* clip : {"salute", "idle_battle", "attack_fast", "attack_careful", "attack_power", "shield_bash",
                           "guard", "recoil", "advance", "block", "retreat", "celebrate"}) {
    EXPECT_NE(anim->GetState(clip), nullptr) << clip;
  }
  // The first wait for a random window is drawn between 1 and 10, while RandomPerkTime starts at a
  // fixed 24 and is replaced when a window opens.
  EXPECT_GE(one->RandomActivationTimeLeft, 1.0f);
  EXPECT_LE(one->RandomActivationTimeLeft, 10.0f);
  EXPECT_FLOAT_EQ(one->RandomPerkTime, 24.0f);
}

// One row of the queue table: the fighter's state and timer before the request, the request, and
// what nextAction must hold after it. A queued value of Idle means the request was dropped.
struct QueueCase {
  const char* what;
  State state;
  float actionTimer;
  Action requested;
  Action queued;
};

TEST_F(WarriorActionsTest, TheQueueTakesWhatABusyFighterCanStillDo) {
  const QueueCase cases[] = {
      {"idle takes anything", State::Idle, 0.0f, Action::AttackPower, Action::AttackPower},
      {"busy long enough takes anything", State::Attacking, 0.51f, Action::AttackPower, Action::AttackPower},
      {"busy drops a power attack", State::Attacking, 0.3f, Action::AttackPower, Action::Idle},
      {"busy past 0.2 s takes a fast attack", State::Attacking, 0.3f, Action::AttackFast, Action::AttackFast},
      {"busy at 0.2 s takes nothing", State::Recoil, 0.2f, Action::AttackFast, Action::Idle},
      {"busy at 0.5 s still drops power", State::Recoil, 0.5f, Action::AttackPower, Action::Idle},
  };
  for (const QueueCase& c : cases) {
    // Cleared for each row, because a dropped request leaves nextAction as it was and the previous
    // row's queued action would otherwise show through.
    one->nextAction = Action::Idle;
    one->SetState(c.state);
    // Set after the state, so the row's timer value is the one SetAction sees whatever the state
    // change does to it.
    one->actionTimer = c.actionTimer;
    one->SetAction(c.requested);
    EXPECT_EQ(one->nextAction, c.queued) << c.what;
  }
}

// At 0.1 the timer is below the 0.2 limit, so the bash itself is dropped. Lowering the guard is a
// side effect of the request and does not depend on the queue accepting it.
TEST_F(WarriorActionsTest, ABashRequestLowersTheGuardEvenWhenItIsNotQueued) {
  one->SetState(State::Recoil);
  one->actionTimer = 0.1f;
  one->Guard();
  ASSERT_TRUE(one->rawGuardUp());
  one->SetAction(Action::Bash);
  EXPECT_EQ(one->nextAction, Action::Idle);
  EXPECT_FALSE(one->rawGuardUp());
}

// With the guard up, a fast and a power request both end as CarefulFast, so a guarded power attack
// also gives up its power kind.
TEST_F(WarriorActionsTest, AttacksWithTheGuardUpBecomeCareful) {
  one->Guard();
  one->FastAttack();
  EXPECT_EQ(one->attack.type, Attack::Type::CarefulFast);
  EXPECT_EQ(one->state(), State::Attacking);
  // A careful attack keeps a raised guard effective; fast and power attacks do not.
  EXPECT_TRUE(one->IsGuardUp());

  two->Guard();
  two->PowerAttack();
  EXPECT_EQ(two->attack.type, Attack::Type::CarefulFast);
}

// The order matters: the attack starts first and the guard goes up during it. Raised beforehand,
// the guard would turn the attack into a careful one. rawGuardUp reports the raised guard itself,
// while IsGuardUp also takes the running attack into account.
TEST_F(WarriorActionsTest, FastAndPowerAttacksDropTheEffectiveGuard) {
  one->FastAttack();
  one->Guard();
  EXPECT_TRUE(one->rawGuardUp());
  EXPECT_FALSE(one->IsGuardUp());
}

// Two separate gates are tried. Outside Play even an idle fighter stays idle and nothing enters
// lastAttacks; during Play a recoiling fighter still refuses.
TEST_F(WarriorActionsTest, AttacksStartOnlyFromIdleDuringPlay) {
  Combat::state = Gamestate::Intro;
  one->FastAttack();
  one->ShieldBash();
  EXPECT_EQ(one->state(), State::Idle);
  EXPECT_TRUE(one->lastAttacks().empty());

  // Back to Play, so that the recoil is the only thing left that can refuse the attack.
  Combat::state = Gamestate::Play;
  one->SetState(State::Recoil);
  one->PowerAttack();
  EXPECT_EQ(one->state(), State::Recoil);
  EXPECT_EQ(one->attack.type, Attack::Type::None);
}

TEST_F(WarriorActionsTest, StartingAnAttackResetsTheRecordAndTellsTheListeners) {
  std::vector<Attack::Type> started;
  one->OnStartAttack.Add([&](Attack::Type t) { started.push_back(t); });
  // A leftover from an earlier swing. Unless starting an attack cleared it, the new swing would
  // begin already spent.
  one->attack.hasHit = true;
  one->PowerAttack();
  EXPECT_EQ(one->attack.damage, 25);
  EXPECT_FLOAT_EQ(one->attack.staminaCost, 2.5f);
  EXPECT_FALSE(one->attack.hasHit);
  EXPECT_FALSE(one->attack.isLethal);
  EXPECT_EQ(started, std::vector<Attack::Type>{Attack::Type::Power});
  const platform::AnimationState* clip = one->GetAttackAnimationState(Attack::Type::Power);
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->enabled);
  // The power clip does not start at zero but is moved ahead to animPowerSnap.
  EXPECT_NEAR(clip->time, one->animPowerSnap, 1e-4f);
}

TEST_F(WarriorActionsTest, TheLastAttacksKeepTheThreeNewest) {
  // Five attacks go in and the list is cut to three from the old end: the first Fast and the Power
  // drop out, leaving Bash, CarefulFast, Fast with the oldest first. Repeated kinds are kept as
  // separate entries.
  for (Attack::Type t : {Attack::Type::Fast, Attack::Type::Power, Attack::Type::Bash, Attack::Type::CarefulFast,
                         Attack::Type::Fast}) {
    one->RegisterAttack(t);
  }
  EXPECT_EQ(one->lastAttacks(),
            (std::vector<AttackType>{Attack::Type::Bash, Attack::Type::CarefulFast, Attack::Type::Fast}));
}

// Guard and AttackCarefulPower can sit in the queue, but DoAction starts nothing for them. It
// still consumes the entry and sets the timer back to 0, so an action without an attack cannot
// block the queue.
TEST_F(WarriorActionsTest, TheQueueRunsOnlyTheAttackKinds) {
  for (Action action : {Action::Guard, Action::AttackCarefulPower}) {
    one->nextAction = action;
    // A value other than zero, so that the check for 0 below shows a real restart.
    one->actionTimer = 0.4f;
    one->DoAction();
    EXPECT_EQ(one->state(), State::Idle) << ToString(action);
    EXPECT_EQ(one->nextAction, Action::Idle);
    EXPECT_FLOAT_EQ(one->actionTimer, 0.0f) << "a queued action restarts the action timer";
  }
  one->nextAction = Action::Bash;
  one->DoAction();
  EXPECT_EQ(one->attack.type, Attack::Type::Bash);
  EXPECT_EQ(one->state(), State::Attacking);
}

// Follows one fast swing through its phases in order: started, lethal, no longer lethal, idle. Its
// cost of 1.5 is already gone on the first lethal frame, and hasHit turns true when the dangerous
// phase ends even though no blow landed.
TEST_F(WarriorActionsTest, ASwingIsDangerousBetweenItsClipEventsAndSpendsStaminaOnce) {
  const float before = one->combatData()->stamina();
  one->FastAttack();
  ASSERT_TRUE(FramesUntil([&] { return one->attack.isLethal; }, 120, true, false));
  EXPECT_NEAR(one->combatData()->stamina(), before - 1.5f, 1e-3f);
  EXPECT_FALSE(one->attack.hasHit);
  ASSERT_TRUE(FramesUntil([&] { return !one->attack.isLethal; }, 120, true, false));
  EXPECT_TRUE(one->attack.hasHit) << "the end of the swing spends it whether or not it landed";
  ASSERT_TRUE(FramesUntil([&] { return one->state() == State::Idle; }, 120, true, false));
  // The fighter was idle again before the clip had run out: the early cut.
  const platform::AnimationState* clip = one->GetAttackAnimationState(Attack::Type::Fast);
  ASSERT_NE(clip, nullptr);
  EXPECT_TRUE(clip->enabled);
}

TEST_F(WarriorActionsTest, ATiredFighterPlaysItsSwingToTheEnd) {
  // Out of 20 this leaves 9, which is under the half that makes a fighter tired. The swing costs
  // another 1.5, so 7.5 remains and the fighter stays above the exhaustion limit of 4.
  one->UseStamina(11.0f);
  ASSERT_TRUE(one->IsTired());
  one->FastAttack();
  const platform::AnimationState* clip = one->GetAttackAnimationState(Attack::Type::Fast);
  ASSERT_NE(clip, nullptr);
  float lastTime = 0.0f;
  ASSERT_TRUE(FramesUntil(
      [&] {
        // The clip time is recorded only while the fighter is still busy, so lastTime ends as the
        // last position seen before the return to Idle.
        if (one->state() == State::Idle) return true;
        lastTime = clip->time;
        return false;
      },
      200, true, false));
  // Idle only once the clip had reached its end (a frame's advance before it, at most).
  EXPECT_GT(lastTime, clip->length() - 0.05f) << "no early cut while tired";
}

// Repeats the request every frame, as a held button does. The first is taken from Idle; later ones
// are dropped while the fighter is busy with the timer at 0.5 or less, so they do not pile up and
// no second power attack starts within the 30 frames.
TEST_F(WarriorActionsTest, AHeldPowerAttackGivesOnePowerAttackPerFreeMoment) {
  int powerAttacks = 0;
  one->OnStartAttack.Add([&](Attack::Type t) { powerAttacks += t == Attack::Type::Power ? 1 : 0; });
  for (int i = 0; i < 30; ++i) {
    one->SetAction(Action::AttackPower);
    Frame(true, false);
  }
  EXPECT_EQ(powerAttacks, 1);
}

// Every expected speed is the same base, animSpeed times the fighter's speed, multiplied by a
// factor for the clip. SetAnimSpeed runs again after each change because it is the call that
// writes the clip speeds.
TEST_F(WarriorActionsTest, AnimationSpeedsFollowSpeedFatigueAndClip) {
  platform::Animation& anim = *one->GetAnimator();
  const float base = one->animSpeed * one->combatData()->speed();
  one->SetAnimSpeed();
  EXPECT_FLOAT_EQ(anim["attack_fast"]->speed, base);
  EXPECT_FLOAT_EQ(anim["attack_power"]->speed, base * 0.9f);
  EXPECT_FLOAT_EQ(anim["shield_bash"]->speed, base * 0.67f);
  EXPECT_FLOAT_EQ(anim["celebrate"]->speed, base * 0.6f);
  one->recoilType = Warrior::RecoilType::QuickBlock;
  one->SetAnimSpeed();
  EXPECT_FLOAT_EQ(anim["block"]->speed, base * 1.35f);
  one->recoilType = Warrior::RecoilType::Stumble;
  one->SetTired(true);
  one->SetAnimSpeed();
  // Stumble and tiredness are both set here, so 0.85 is the result of the two together and the
  // test does not say which of them causes it.
  EXPECT_FLOAT_EQ(anim["block"]->speed, base * 0.85f);
  one->SetExhausted(true);
  one->SetAnimSpeed();
  EXPECT_FLOAT_EQ(anim["idle_battle"]->speed, base * 0.7f);
}

// The state changes at once, but the celebration waits on a delayed call that is still pending
// after 60 frames and gone after 130. The clip may begin later still, so the last check polls for
// it.
TEST_F(WarriorActionsTest, CelebratingQueuesTheCelebrationTwoSecondsLater) {
  one->Celebrate();
  EXPECT_EQ(one->state(), State::Celebrate);
  EXPECT_TRUE(one->IsInvoking("CelebrateDelayed"));
  engine.RunFrames(60);
  EXPECT_TRUE(one->IsInvoking("CelebrateDelayed"));
  engine.RunFrames(70);
  EXPECT_FALSE(one->IsInvoking("CelebrateDelayed"));
  EXPECT_TRUE(FramesUntil([&] { return one->GetAnimator()->IsPlaying("celebrate"); }, 400, false, false));
}

TEST_F(WarriorActionsTest, WinningAndLosingFollowTheDefenceShares) {
  two->combatData()->SetDefense(10.0f);  // half its base
  // The flags are read only after a frame has passed with the lowered defence. `two` then stands
  // at 10 of 20 against the full share of `one`.
  Frame();
  EXPECT_TRUE(one->IsWinning());
  EXPECT_TRUE(two->IsLosing());
  EXPECT_FALSE(one->IsLosing());
}

// Setting the time left to 0 makes the next update switch the window. Opening draws a length of 4
// to 10 and copies it into the time left; closing draws a new wait of up to 26.
TEST_F(WarriorActionsTest, TheRandomWindowOpensAndClosesOnTheGameplayStream) {
  one->RandomActivationTimeLeft = 0.0f;
  one->UpdateRandomActivation();
  ASSERT_TRUE(one->randomActive());
  EXPECT_GE(one->RandomPerkTime, 4.0f);
  EXPECT_LE(one->RandomPerkTime, 10.0f);
  EXPECT_FLOAT_EQ(one->RandomActivationTimeLeft, one->RandomPerkTime);
  one->RandomActivationTimeLeft = 0.0f;
  one->UpdateRandomActivation();
  EXPECT_FALSE(one->randomActive());
  EXPECT_GE(one->RandomActivationTimeLeft, 4.0f - 0.02f);
  EXPECT_LE(one->RandomActivationTimeLeft, 26.0f);
}

// Speed factors multiply and defence modifiers add: 0.5 x 0.8 = 0.4 and 2 - 1 = 1. Were the slow
// zone counted twice, the results would be 0.2 and 3. Removing a zone that is already gone leaves
// the other one in place.
TEST_F(WarriorActionsTest, ZonesAreCountedOnceAndCombineTheirEffects) {
  platform::GameObject& mud = platform::GameObject::Create("Mud");
  auto& slow = mud.AddComponent<CombatZone>();
  slow.moveSpeed = 0.5f;
  slow.defenseModifier = 2.0f;
  platform::GameObject& cliff = platform::GameObject::Create("Cliff");
  auto& edge = cliff.AddComponent<CombatZone>();
  edge.isEdge = true;
  edge.moveSpeed = 0.8f;
  edge.defenseModifier = -1.0f;

  EXPECT_FLOAT_EQ(one->GetZoneSpeedModifier(), 1.0f);
  EXPECT_FLOAT_EQ(one->GetZoneDefenseModifier(), 0.0f);
  one->AddZone(slow);
  one->AddZone(slow);
  one->AddZone(edge);
  EXPECT_FLOAT_EQ(one->GetZoneSpeedModifier(), 0.4f);
  EXPECT_FLOAT_EQ(one->GetZoneDefenseModifier(), 1.0f);
  EXPECT_TRUE(one->IsAtEdge());
  EXPECT_FALSE(one->DoRetreat()) << "never at an edge";
  one->RemoveZone(edge);
  one->RemoveZone(edge);
  EXPECT_FALSE(one->IsAtEdge());
  EXPECT_EQ(one->zones().size(), 1u);
}

TEST_F(WarriorActionsTest, RetreatAndAdvanceFollowPerksAndCondition) {
  EXPECT_FALSE(one->DoRetreat());
  one->SetLosing(true);
  EXPECT_TRUE(one->DoRetreat());
  // Losing stays set, so the clan is the only change that can turn the retreat off again.
  one->GetCharacterData()->clan = Clan::Darkness;
  EXPECT_FALSE(one->DoRetreat()) << "the dark clan never gives ground";

  EXPECT_TRUE(two->DoAdvance());
  two->SetTired(true);
  EXPECT_FALSE(two->DoAdvance());
  // The fighter is still tired here: the perk overrides tiredness for advancing and does not
  // remove it.
  two->GetCharacterData()->perks.push_back("no_patience");
  EXPECT_TRUE(two->DoAdvance());
}

}  // namespace
}  // namespace kelvard::test
