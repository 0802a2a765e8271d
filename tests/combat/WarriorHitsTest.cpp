/*
 * Checks what TakeHit does with a blow: the damage reported, the wear on defence and shield, the
 * reaction and sound, and the way from broken to wounded to dead. Swing arms the attacker's record
 * directly, so no clip has to play and no stamina is spent before TakeHit is called. The victim's
 * listeners collect reports and sounds, which the tests compare with numbers worked out by hand.
 * The last tests cover the recovery of stamina and defence and the warning pulse on a broken
 * shield.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WarriorTestSupport.h"
#include "platform/engine/Camera.h"
#include "platform/physics/Rigidbody.h"

namespace kelvard::test {
namespace {

using Result = CombatStatusDisplayText::ResultType;
using State = Warrior::State;
using Recoil = Warrior::RecoilType;

// One call of the victim's OnTakeHit. The damage is signed: it is the force left after the
// defence, so a blow that was fully held reports zero or less.
struct Report {
  Attack::Type kind;
  Result result;
  float damage;
};

// Holds the two roles as pointers so that a test can swap them. The listeners are attached once,
// to `two`, and do not follow a later change of `victim`.
class WarriorHitsTest : public FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    MakePair();
    // The basic items' perks would add to the numbers below.
    one->combatData()->perks.clear();
    two->combatData()->perks.clear();
    victim = two;
    attacker = one;
    victim->OnTakeHit.Add([this](Warrior& w, Attack::Type kind, Result result, float damage) {
      EXPECT_EQ(&w, victim);
      reports.push_back({kind, result, damage});
    });
    victim->OnSound.Add([this](const std::string& s) { sounds.push_back(s); });
  }
  // Arms the attacker with a blow of the kind in its dangerous phase.
  void Swing(Attack::Type kind) {
    // Reset comes first because it starts a fresh record, and a lethal flag set before it would be
    // lost.
    attacker->attack.Reset(kind);
    attacker->attack.isLethal = true;
    attacker->SetState(State::Attacking);
  }
  CombatData& victimValues() { return *victim->combatData(); }

  Warrior* attacker = nullptr;
  Warrior* victim = nullptr;
  std::vector<Report> reports;
  std::vector<std::string> sounds;
};

struct ReactionCase {
  float defense;
  Recoil reaction;
  const char* sound;
};

// Expected reactions follow d, the force minus the defence: 22 - 19 = 3 is the first Recoil in the
// table and 22 - 12 = 10 the first Stumble. Sounds have limits of their own, as BangHard covers
// both of those. Even the weakest defence, 12, keeps 5.5 after a wear of 6.5, so no row ends in a
// break, which would replace the bang.
TEST_F(WarriorHitsTest, TheBlowThatGetsThroughDecidesTheReaction) {
  // A fast blow carries 22; the defence decides what is left of it.
  const ReactionCase cases[] = {
      {22.0f, Recoil::QuickBlock, "BangLow"},   // d = 0
      {20.0f, Recoil::Block, "BangMedium"},     // d = 2
      {19.0f, Recoil::Recoil, "BangHard"},      // d = 3
      {12.5f, Recoil::Recoil, "BangHard"},      // d = 9.5
      {12.0f, Recoil::Stumble, "BangHard"},     // d = 10
  };
  for (const ReactionCase& c : cases) {
    // Undoes the wear of the previous row. It has to come before SetDefense, or it would put the
    // base defence back over the row's value.
    victimValues().Init();
    victim->SetState(State::Idle);
    // Defence above the base reads back as set: the base moves with perks only.
    victimValues().SetDefense(c.defense);
    sounds.clear();
    Swing(Attack::Type::Fast);
    victim->TakeHit(*attacker);
    EXPECT_EQ(victim->state(), State::Recoil) << c.defense;
    EXPECT_EQ(victim->recoilType, c.reaction) << c.defense;
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), c.sound) << c.defense;
    // Being hit also ends the victim's own swing and empties its queue, so a struck fighter cannot
    // land a blow or start an action it had stored.
    EXPECT_FALSE(victim->attack.isLethal);
    EXPECT_EQ(victim->nextAction, Warrior::Action::Idle);
  }
}

TEST_F(WarriorHitsTest, AnUnguardedBlowWearsTheDefenceByAQuarterOfItsForcePlusOne) {
  Swing(Attack::Type::Power);  // 25: wear clamp(6.25, 0, 12) + 1
  victim->TakeHit(*attacker);
  EXPECT_NEAR(victimValues().defense(), 20.0f - 7.25f, 1e-4f);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].result, Result::Hit);
  // The damage is measured against the defence before the wear: 25 - 20 = 5. Taking the wear off
  // first would give 25 - 12.75 = 12.25.
  EXPECT_NEAR(reports[0].damage, 5.0f, 1e-4f);
  EXPECT_EQ(reports[0].kind, Attack::Type::Power);
}

// Tiredness halves the force, 25 to 12.5, and exhaustion leaves a quarter, 6.25. Both stay below
// the defence of 20, yet each blow is still reported, with a negative damage.
TEST_F(WarriorHitsTest, TiredAndExhaustedAttackersHitSofter) {
  attacker->SetTired(true);
  Swing(Attack::Type::Power);
  victim->TakeHit(*attacker);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NEAR(reports[0].damage, 12.5f - 20.0f, 1e-4f);

  // Restores the 20 points of defence, so the second blow can be judged without the wear of the
  // first.
  victimValues().Init();
  attacker->SetExhausted(true);
  Swing(Attack::Type::Power);
  victim->TakeHit(*attacker);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_NEAR(reports[1].damage, 6.25f - 20.0f, 1e-4f);
  // 6.25 x 0.25 + 1 of wear.
  EXPECT_NEAR(victimValues().defense(), 20.0f - (6.25f * 0.25f + 1.0f), 1e-4f);
}

// The second argument is added to the force. The negative sum counts as 0 for the wear, which
// leaves just the fixed 1. Without a guard that point comes off the defence; with one it comes off
// the shield and the defence keeps its 20.
TEST_F(WarriorHitsTest, ABlowWithNoForceStillWearsByOne) {
  Swing(Attack::Type::Bash);
  victim->TakeHit(*attacker, -10.0f);  // 5 - 10: no force at all
  EXPECT_NEAR(victimValues().defense(), 19.0f, 1e-4f);
  victim->Guard();
  victimValues().Init();
  victim->SetState(State::Idle);
  victim->TakeHit(*attacker, -10.0f);
  EXPECT_NEAR(victimValues().shieldDefense(), 19.0f, 1e-4f);
  EXPECT_NEAR(victimValues().defense(), 20.0f, 1e-4f);
}

// The shield pays first. Of the 6.5 wear it covers its last 3, and the remaining 3.5 brings the
// defence down to 16.5.
TEST_F(WarriorHitsTest, AGuardWithTooLittleShieldLetsTheRestWearTheDefence) {
  victim->Guard();
  victimValues().SetShieldDefense(3.0f);
  Swing(Attack::Type::Fast);  // 22: wear 5.5 + 1 = 6.5
  victim->TakeHit(*attacker);
  EXPECT_NEAR(victimValues().shieldDefense(), 0.0f, 1e-4f);
  EXPECT_NEAR(victimValues().defense(), 20.0f - 3.5f, 1e-4f);
  ASSERT_EQ(reports.size(), 1u);
  // 22 - 20 of defence - the 3 the shield had.
  EXPECT_NEAR(reports[0].damage, -1.0f, 1e-4f);
}

// The modifier counts as extra defence for the blow: 20 + 4 = 24 against a force of 22 leaves -2.
TEST_F(WarriorHitsTest, ZonesAddToTheDefenceAgainstTheBlow) {
  platform::GameObject& rocks = platform::GameObject::Create("Rocks");
  auto& zone = rocks.AddComponent<CombatZone>();
  zone.defenseModifier = 4.0f;
  victim->AddZone(zone);
  Swing(Attack::Type::Fast);
  victim->TakeHit(*attacker);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NEAR(reports[0].damage, 22.0f - 24.0f, 1e-4f);
}

// Follows the whole way to death. The first blow on a broken fighter costs the last health point
// and raises the defence to the limit, which ends the broken state. Only a new break lets the next
// blow wound, and with no health left that wound kills.
TEST_F(WarriorHitsTest, ABrokenFighterIsWoundedAndTheSecondWoundKills) {
  int wounds = 0;
  int deaths = 0;
  victim->OnWound.Add([&] { ++wounds; });
  victim->OnWarriorDeath.Add([&](Warrior& w) {
    EXPECT_EQ(&w, victim);
    ++deaths;
  });
  victimValues().SetDefense(1.0f);
  ASSERT_TRUE(victim->IsBroken());
  Swing(Attack::Type::CarefulFast);
  victim->TakeHit(*attacker);
  ASSERT_EQ(reports.size(), 1u) << "a blow on a broken fighter reports only the wound";
  EXPECT_EQ(reports[0].result, Result::Wound);
  EXPECT_EQ(wounds, 1);
  EXPECT_EQ(victim->GetCharacterData()->wounds, 1);
  EXPECT_EQ(victimValues().health(), 0);
  EXPECT_FLOAT_EQ(victimValues().defense(), Warrior::brokenLimit) << "a wound leaves the defence at the limit";
  EXPECT_FALSE(victim->IsBroken());
  EXPECT_EQ(victim->recoilType, Recoil::Stumble);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Wound"), 1);

  // Needed because the first wound left the defence exactly at the limit, where the fighter does
  // not count as broken.
  victimValues().SetDefense(0.5f);
  Swing(Attack::Type::Fast);
  victim->TakeHit(*attacker);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].result, Result::Kill);
  EXPECT_EQ(deaths, 1);
  EXPECT_FALSE(victim->IsAlive());
  EXPECT_EQ(victim->GetCharacterData()->wounds, 2);
  // The record's wound count still rises to 2 on the killing blow; only the OnWound notice is left
  // out, and OnWarriorDeath takes its place.
  EXPECT_EQ(wounds, 1) << "the killing wound is no wound notice";
}

// A wound sets the timer to the full pulse time and frames count it down. After 30 frames it must
// lie strictly between the ends, so the zero at the end comes from the death and not from the
// flash running out.
TEST_F(WarriorHitsTest, AWoundFlashesTheOutlineAndDeathEndsTheFlash) {
  ASSERT_TRUE(victim->outline) << "the fighter template carries its outline";
  OutlineColorManager& outline = *victim->outline;
  victimValues().SetDefense(1.0f);
  Swing(Attack::Type::CarefulFast);
  victim->TakeHit(*attacker);
  EXPECT_FLOAT_EQ(outline.timer, outline.pulseTime);
  engine.RunFrames(30);
  EXPECT_LT(outline.timer, outline.pulseTime);
  EXPECT_GT(outline.timer, 0.0f);
  victimValues().SetDefense(0.5f);
  Swing(Attack::Type::Fast);
  victim->TakeHit(*attacker);
  ASSERT_FALSE(victim->IsAlive());
  EXPECT_EQ(outline.timer, 0.0f);
}

TEST_F(WarriorHitsTest, AnEarlierWoundMakesTheFirstWoundOfTheFightDeadly) {
  auto scarred = MakeCharacter("Scarred");
  // Set before the fighter is made, because wounds already in the record lower the health it
  // starts with. One old wound leaves 0, so the first wound of this fight is the killing one.
  scarred->wounds = 1;
  Warrior& third = MakeFighter("Third", {4, 0, 0}, scarred);
  engine.RunFrames(1);
  EXPECT_EQ(third.combatData()->health(), 0);
  third.combatData()->SetDefense(0.0f);
  Swing(Attack::Type::Fast);
  third.TakeHit(*attacker);
  EXPECT_FALSE(third.IsAlive());
}

// A bash can push a broken fighter into recoil but takes no health. It also adds nothing to the
// reports, so listeners cannot count on one call for each blow.
TEST_F(WarriorHitsTest, ABashAgainstABrokenFighterNeverWounds) {
  victimValues().SetDefense(1.0f);
  Swing(Attack::Type::Bash);
  victim->TakeHit(*attacker);
  EXPECT_EQ(victim->GetCharacterData()->wounds, 0);
  EXPECT_TRUE(victim->IsAlive());
  EXPECT_TRUE(reports.empty()) << "no hit report for a fighter that was broken";
  EXPECT_EQ(victim->state(), State::Recoil);
}

// A bash carries 5, so it wears by 5 / 4 + 1 = 2.25. The force left is 5 - 3 = 2, which would call
// for BangMedium, and the count of 0 shows that the break replaces it. The reaction is Recoil,
// where a fast blow with 2 left gives only Block.
TEST_F(WarriorHitsTest, ABashThatBreaksSoundsTheBreakTwiceAndShakesTheCamera) {
  platform::GameObject& cameraObject = platform::GameObject::Create("Main Camera");
  // The tag marks this object as the main camera, which is where the shake message is sent.
  cameraObject.tag = "MainCamera";
  cameraObject.AddComponent<platform::Camera>();
  float shaken = 0.0f;
  // A stand-in receiver for the camera's message.
  struct ShakeProbe : platform::Component {
    float* into = nullptr;
    void Awake() override {
      // The pointer is read when the message arrives and not when the handler is registered, so it
      // may be set after AddComponent. The any_cast throws unless the payload is exactly a float.
      RegisterMessage("Shake", [this](const std::any& a) { *into = std::any_cast<float>(a); });
    }
  };
  auto& probe = cameraObject.AddComponent<ShakeProbe>();
  probe.into = &shaken;

  victimValues().SetDefense(3.0f);  // a bash wears by 2.25: 0.75 left, broken
  Swing(Attack::Type::Bash);
  victim->TakeHit(*attacker);
  EXPECT_TRUE(victim->IsBroken());
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Break"), 2);
  EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "BangMedium"), 0);
  EXPECT_FLOAT_EQ(shaken, 0.5f);
  EXPECT_EQ(victim->recoilType, Recoil::Recoil);
}

// Comparing the whole list checks two things at once: no bang was played, and a fast blow sounds
// the break once, where a bash does so twice. With 22 - 7 = 15 left, the reaction is Stumble.
TEST_F(WarriorHitsTest, ABlowThatBreaksSkipsTheBangAndPlaysTheBreak) {
  victimValues().SetDefense(7.0f);
  Swing(Attack::Type::Fast);  // wear 6.5: 0.5 left
  victim->TakeHit(*attacker);
  EXPECT_TRUE(victim->IsBroken());
  EXPECT_EQ(sounds, std::vector<std::string>{"Break"});
  EXPECT_EQ(victim->recoilType, Recoil::Stumble);
}

TEST_F(WarriorHitsTest, NoBlowOfOrAgainstTheDeadIsResolved) {
  victim->Die();
  reports.clear();
  Swing(Attack::Type::Fast);
  const float defense = victimValues().defense();
  victim->TakeHit(*attacker);
  EXPECT_TRUE(reports.empty());
  EXPECT_FLOAT_EQ(victimValues().defense(), defense);

  // A dead attacker's blow does nothing either.
  attacker = two;
  victim = one;
  const float before = one->combatData()->defense();
  Swing(Attack::Type::Power);
  one->TakeHit(*two);
  EXPECT_FLOAT_EQ(one->combatData()->defense(), before);
}

// The second and third calls come by different ways, a direct call and a message, and both must
// find the fighter already dead. Listeners hear of one death, and the log line marks the repeated
// call.
TEST_F(WarriorHitsTest, AFighterDiesOnce) {
  LogCapture log;
  int deaths = 0;
  victim->OnWarriorDeath.Add([&](Warrior&) { ++deaths; });
  victim->Die();
  victim->Die();
  victim->gameObject().SendMessage("Die", std::string("fell off the cliff"));
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(log.Contains("THAT IS NOT DEAD THAT CAN ETERNAL LIE"));
  EXPECT_FALSE(victim->GetCharacterData()->isAlive);
}

// The message carries its text as a std::string and ends in the same death as a direct call to
// Die.
TEST_F(WarriorHitsTest, TheDieMessageKills) {
  victim->gameObject().SendMessage("Die", std::string("zone"));
  EXPECT_FALSE(victim->IsAlive());
}

// 3 - 2 leaves 1, and healing 5 from there stops at 0, so the count cannot go negative.
TEST_F(WarriorHitsTest, HealingLowersTheWoundsDownToNone) {
  victim->GetCharacterData()->wounds = 3;
  victim->Heal(2);
  EXPECT_EQ(victim->GetCharacterData()->wounds, 1);
  victim->Heal(5);
  EXPECT_EQ(victim->GetCharacterData()->wounds, 0);
}

// At quality 2 the count is (damage + 10) squared x 0.03, so damage 40 gives 2500 x 0.03 = 75.
// Quality then scales it: for damage 20, level 1 halves 27 and drops the fraction to give 13, and
// levels 3 and 4 double and triple it. The result is kept between 10 and 120.
TEST_F(WarriorHitsTest, HitParticlesGrowWithDamageAndQuality) {
  EXPECT_EQ(Warrior::HitParticleCount(0.0f, 2), 10);     // 3 is raised to 10
  EXPECT_EQ(Warrior::HitParticleCount(20.0f, 2), 27);    // 900 x 0.03
  EXPECT_EQ(Warrior::HitParticleCount(20.0f, 0), 10);    // 27 / 3 = 9, raised
  EXPECT_EQ(Warrior::HitParticleCount(20.0f, 1), 13);
  EXPECT_EQ(Warrior::HitParticleCount(20.0f, 3), 54);
  EXPECT_EQ(Warrior::HitParticleCount(20.0f, 4), 81);
  EXPECT_EQ(Warrior::HitParticleCount(20.0f, 5), 120);   // 135, capped
  EXPECT_EQ(Warrior::HitParticleCount(40.0f, 2), 75);
}

// ---- stamina and defence over time ----------------------------------------------------------------

TEST_F(WarriorHitsTest, SpendingStaminaTiresAndExhaustsAtTheLimits) {
  std::vector<bool> exhaustion;
  victim->OnWarriorExhaust.Add([&](bool e) { exhaustion.push_back(e); });
  victim->UseStamina(10.0f);  // exactly half of 20
  EXPECT_TRUE(victim->IsTired());
  EXPECT_FALSE(victim->IsExhausted());
  victim->UseStamina(6.0f);  // 4 left: exactly a fifth
  EXPECT_TRUE(victim->IsExhausted());
  // Spending more than is left stops at 0. The fighter was exhausted already, so the listener
  // hears nothing new and the list keeps its single entry.
  victim->UseStamina(100.0f);
  EXPECT_FLOAT_EQ(victimValues().stamina(), 0.0f);
  EXPECT_EQ(exhaustion, std::vector<bool>{true});

  // Recovery: idle, 1.6 a second. Exhaustion ends above 4, tiredness above 10.
  victim->SetState(State::Idle);
  // The limits are inclusive going down and strict coming back: exactly 4 exhausts, and only more
  // than 4 ends it. At 1.6 a second, the climb from 0 takes about 2.5 seconds.
  ASSERT_TRUE(FramesUntil([&] { return !victim->IsExhausted(); }, 600, false, true));
  EXPECT_EQ(exhaustion, (std::vector<bool>{true, false}));
  EXPECT_GT(victimValues().stamina(), 4.0f);
  EXPECT_TRUE(victim->IsTired());
  ASSERT_TRUE(FramesUntil([&] { return !victim->IsTired(); }, 600, false, true));
  EXPECT_GT(victimValues().stamina(), 10.0f);
}

// Recovery is called directly, so the state is the only thing that differs. Attacking leaves the
// 15 untouched, and recoiling adds to it.
TEST_F(WarriorHitsTest, StaminaComesBackOnlyWhileIdleOrRecoiling) {
  victim->UseStamina(5.0f);
  victim->SetState(State::Attacking);
  victim->RecoverStamina();
  EXPECT_FLOAT_EQ(victimValues().stamina(), 15.0f);
  victim->SetState(State::Recoil);
  victim->RecoverStamina();
  EXPECT_GT(victimValues().stamina(), 15.0f);
}

// One call adds one frame's share at 0.4 a second. Upwards the defence creeps, but downwards it
// jumps: 25 becomes 20 in a single call.
TEST_F(WarriorHitsTest, DefenceRecoversToItsBaseAndAFallingBaseLowersItAtOnce) {
  victimValues().SetDefense(10.0f);
  victim->RecoverDefense();
  const float dt = platform::Time::deltaTime;
  EXPECT_NEAR(victimValues().defense(), 10.0f + dt * 0.4f, 1e-4f);

  // Above the base (here set directly) it falls back to the base at once.
  victimValues().SetDefense(25.0f);
  victim->RecoverDefense();
  EXPECT_FLOAT_EQ(victimValues().defense(), 20.0f);
}

// RecoverDefense both starts and stops the pulse. It begins with the shield at 0 and the defence
// at 1, and once Init has refilled both, the next call ends it.
TEST_F(WarriorHitsTest, ABrokenShieldPulsesRedAndAHealthyOneStops) {
  Equipment* item = victim->shield ? victim->shield->GetComponent<Equipment>() : nullptr;
  ASSERT_NE(item, nullptr);
  victimValues().SetDefense(1.0f);
  victimValues().SetShieldDefense(0.0f);
  victim->RecoverDefense();
  EXPECT_TRUE(item->pulsating());
  victimValues().Init();
  victim->RecoverDefense();
  EXPECT_FALSE(item->pulsating());
}

}  // namespace
}  // namespace kelvard::test
