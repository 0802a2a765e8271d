/*
 * Checks how a perk's condition decides whether the perk works in a fight. Before combat a
 * condition yields Active, InActive or Conditional from the characters' records and the
 * adventure's tags. InitForCombat turns that answer into the perk's flags, and Update then
 * re-evaluates the perk against the live fighters and raises a shared change event. The tests
 * follow that order: first the static verdicts, then the flags and events of an initialised perk,
 * and finally the in-combat checks called directly.
 */
#include "RulesTestSupport.h"
#include "core/Game.h"

namespace kelvard::test {
namespace {

using C = Perk::Condition;
using S = Perk::PerkActiveStatus;
using T = Adventure::Tag;

class PerkActivityTest : public RulesTest {
 protected:
  // Keeps id, tier, category and effect fixed, so that two perks made here differ in their
  // condition alone and a differing result must come from it.
  static Perk Make(C condition) {
    return Perk("p", Perk::Category::CombatSkill, "P", 1, Perk::EffectType::Damage, condition, "");
  }
};

// The character under test is a level 5 Elk, and each opponent is built to settle several
// conditions at once. The bear, for instance, is weaker at level 3, pagan, a warrior, and carries
// an axe but no sword.
TEST_F(PerkActivityTest, StatusBeforeTheFight) {
  CharacterData me = Character(5);
  me.clan = Clan::Elk;
  CharacterData elk = Character(5);
  elk.clan = Clan::Elk;
  elk.religion = Religion::Christian;
  CharacterData bear = Character(3, {"warrior"});
  bear.clan = Clan::Bear;
  bear.religion = Religion::Pagan;
  bear.selectedEquipment = {"axe_bearded", "basicshield"};
  CharacterData dark = Character(9);
  dark.clan = Clan::Darkness;
  dark.selectedEquipment = {"basicsword"};

  struct Case {
    C condition;
    const CharacterData* opponent;
    S status;
  };
  // Conditional means that the answer cannot be given yet: VsElkClan is Conditional with no
  // opponent, Active against the elk and InActive against the bear. Tired and First15Seconds
  // depend on the course of the fight, so they stay Conditional. Darkness is a special case,
  // because it does not count as another clan for VsOtherClan although it differs from Elk.
  const Case cases[] = {
      {C::NonCombat, &elk, S::InActive},     {C::Always, nullptr, S::Active},
      {C::VsElkClan, nullptr, S::Conditional}, {C::VsElkClan, &elk, S::Active},
      {C::VsElkClan, &bear, S::InActive},    {C::VsOtherClan, &bear, S::Active},
      {C::VsOtherClan, &elk, S::InActive},   {C::VsOtherClan, &dark, S::InActive},
      {C::VsSameClan, &elk, S::Active},      {C::VsMajorClan, &bear, S::Active},
      {C::VsDarkness, &dark, S::Active},     {C::VsChristian, &elk, S::Active},
      {C::VsReligious, &bear, S::Active},    {C::VsReligious, &dark, S::InActive},
      {C::VsWarrior, &bear, S::Active},      {C::VsNonWarrior, &bear, S::InActive},
      {C::VsStronger, &dark, S::Active},     {C::VsWeaker, &bear, S::Active},
      {C::VsSameLevel, &elk, S::Active},     {C::VsAxe, &bear, S::Active},
      {C::VsSword, &bear, S::InActive},      {C::VsSword, &dark, S::Active},
      {C::VsYoung, &elk, S::Active},         {C::VsYoung, &dark, S::InActive},
      {C::Tired, &elk, S::Conditional},      {C::First15Seconds, nullptr, S::Conditional},
      {C::ForGlory, &elk, S::Conditional},
  };
  // No tags are passed, which is why ForGlory is expected to be Conditional here. A failure prints
  // the opponent's level to tell the rows apart, with -1 standing for no opponent.
  for (const Case& c : cases) {
    EXPECT_EQ(Perk::PerkActivityBeforeCombat(c.condition, me, c.opponent, nullptr), c.status)
        << ToString(c.condition) << " against " << (c.opponent ? c.opponent->level : -1);
  }
}

// A wound brought into the fight settles both wound conditions at once. Without one both remain
// Conditional, since health can still drop during combat.
TEST_F(PerkActivityTest, WoundsAgeAndMotivationBeforeTheFight) {
  CharacterData me;
  me.wounds = 1;
  EXPECT_EQ(Perk::PerkActivityBeforeCombat(C::Wounded, me, nullptr, nullptr), S::Active);
  EXPECT_EQ(Perk::PerkActivityBeforeCombat(C::NotWounded, me, nullptr, nullptr), S::InActive);
  me.wounds = 0;
  EXPECT_EQ(Perk::PerkActivityBeforeCombat(C::Wounded, me, nullptr, nullptr), S::Conditional);
  EXPECT_EQ(Perk::PerkActivityBeforeCombat(C::NotWounded, me, nullptr, nullptr), S::Conditional);
  // Pins the threshold of AgeOld from both sides: an aging of 2 is not old yet, 3 is.
  me.aging = 2;
  EXPECT_EQ(Perk::PerkActivityBeforeCombat(C::AgeOld, me, nullptr, nullptr), S::InActive);
  me.aging = 3;
  EXPECT_EQ(Perk::PerkActivityBeforeCombat(C::AgeOld, me, nullptr, nullptr), S::Active);

  // A tag list that lacks the matching motivation rules the perk out, whereas a null list leaves
  // the question open. So ForGlory is InActive with the honor list, while ForWorldly without any
  // list is Conditional.
  const TagList glory{T::CombatHill, T::MotivationGlory};
  const TagList honor{T::MotivationHonor};
  EXPECT_EQ(Perk::PerkActivityBeforeCombat(C::ForGlory, me, nullptr, &glory), S::Active);
  EXPECT_EQ(Perk::PerkActivityBeforeCombat(C::ForGlory, me, nullptr, &honor), S::InActive);
  EXPECT_EQ(Perk::PerkActivityBeforeCombat(C::ForPaganism, me, nullptr, &glory), S::InActive);
  EXPECT_EQ(Perk::PerkActivityBeforeCombat(C::ForWorldly, me, nullptr, nullptr), S::Conditional);
  EXPECT_TRUE(Perk::IsActiveBeforeCombat(C::ForHonor, me, nullptr, &honor));
}

TEST_F(PerkActivityTest, ConditionalClanPerkActsThroughoutTheFightWithoutARecord) {
  FakeWarrior me, other;
  Perk perk = Make(C::VsElkClan);
  // The clan has to be in the record before InitForCombat, which is where the verdict is taken.
  // Bear against VsElkClan gives InActive, so the perk is barred for the whole fight.
  other.record.clan = Clan::Bear;
  // The opponent fighter has a record, so the clan decides before the fight.
  perk.InitForCombat(me, other, nullptr);
  EXPECT_FALSE(perk.allowedForCombat);
  EXPECT_FALSE(perk.isActive);

  // Returning a null record makes the opponent's clan unknowable, which forces the Conditional
  // path that an ordinary FakeWarrior would not reach for a clan condition.
  struct NoRecord : FakeWarrior {
    const CharacterData* characterData() const override { return nullptr; }
  } anonymous;
  Perk unknown = Make(C::VsElkClan);
  unknown.InitForCombat(me, anonymous, nullptr);
  // An undecided perk is admitted to the fight but not marked as active beforehand. It still ends
  // up active, because a clan condition that could not be judged earlier counts as met during
  // combat.
  EXPECT_TRUE(unknown.allowedForCombat);
  EXPECT_FALSE(unknown.isActiveBeforeCombat);
  EXPECT_TRUE(unknown.isActive);
}

TEST_F(PerkActivityTest, WoundedPerkWakesWhenHealthDrops) {
  FakeWarrior me, other;
  // Both values are set before InitForCombat so that the fighter starts unhurt at 3 of 3 and the
  // perk begins inactive. Dropping to 2 of 3 then has to be noticed by Update.
  me.currentHealth = me.fullHealth = 3;
  Perk perk = Make(C::Wounded);
  perk.InitForCombat(me, other, nullptr);
  EXPECT_TRUE(perk.allowedForCombat);
  EXPECT_FALSE(perk.isActive);
  me.currentHealth = 2;
  perk.Update(&me, &other);
  EXPECT_TRUE(perk.isActive);
}

TEST_F(PerkActivityTest, InactivePerkNeverActs) {
  FakeWarrior me, other;
  // The wound in the record makes NotWounded InActive at the start. Full health of 5 of 5 is set
  // afterwards to show that Update does not revive a perk that was barred by InitForCombat.
  me.record.wounds = 1;
  Perk perk = Make(C::NotWounded);
  perk.InitForCombat(me, other, nullptr);
  EXPECT_FALSE(perk.allowedForCombat);
  me.currentHealth = me.fullHealth = 5;
  perk.Update(&me, &other);
  EXPECT_FALSE(perk.isActive);
}

TEST_F(PerkActivityTest, EventOnInitAlwaysAndOnUpdateOnlyOnChange) {
  FakeWarrior me, other;
  int raised = 0;
  const IWarrior* lastFighter = nullptr;
  // The event belongs to the Perk class, not to one perk, and this handler captures locals by
  // reference. It must therefore not be raised again after the test has ended.
  Perk::PerkActivationChanged.Add([&](const Perk&, const IWarrior& fighter) {
    ++raised;
    lastFighter = &fighter;
  });
  Perk perk = Make(C::Tired);
  perk.InitForCombat(me, other, nullptr);
  EXPECT_EQ(raised, 1);  // raised although the perk starts inactive
  EXPECT_EQ(lastFighter, &me);
  perk.Update(&me, &other);
  EXPECT_EQ(raised, 1);
  // Becoming tired flips the perk once, taking the count from 1 to 2. The next Update finds the
  // same state and stays silent, as does an Update without a fighter of its own.
  me.tired = true;
  perk.Update(&me, &other);
  EXPECT_EQ(raised, 2);
  perk.Update(&me, &other);
  EXPECT_EQ(raised, 2);
  perk.Update(nullptr, &other);
  EXPECT_EQ(raised, 2);
}

TEST_F(PerkActivityTest, HandlersComeAndGo) {
  int a = 0, b = 0;
  // The token returned by Add is what Remove needs later. Two initialisations with a removal in
  // between give a = 1 and b = 2. The final size of 1 also requires that no handler of another
  // test is still registered.
  const int tokenA = Perk::PerkActivationChanged.Add([&](const Perk&, const IWarrior&) { ++a; });
  Perk::PerkActivationChanged.Add([&](const Perk&, const IWarrior&) { ++b; });
  FakeWarrior me, other;
  Perk perk = Make(C::Always);
  perk.InitForCombat(me, other, nullptr);
  Perk::PerkActivationChanged.Remove(tokenA);
  perk.InitForCombat(me, other, nullptr);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(Perk::PerkActivationChanged.size(), 1u);
}

TEST_F(PerkActivityTest, PauseFreezesConditionalPerks) {
  // The pause flag is reached through the Game component, so the engine and an object carrying
  // that component must exist before SetIsPaused is called.
  TestEngine engine;
  auto& manager = platform::GameObject::Create("GameManager");
  manager.AddComponent<Game>();
  FakeWarrior me, other;
  Perk perk = Make(C::VsGuard);
  perk.InitForCombat(me, other, nullptr);
  Game::SetIsPaused(true);
  ASSERT_TRUE(Game::IsPaused());
  // The guard goes up while the game is paused, so the condition is already met when Update first
  // runs. The perk may react only at the Update after the pause ends.
  other.guardUp = true;
  perk.Update(&me, &other);
  EXPECT_FALSE(perk.isActive);
  Game::SetIsPaused(false);
  perk.Update(&me, &other);
  EXPECT_TRUE(perk.isActive);
}

TEST_F(PerkActivityTest, ConditionsDuringTheFight) {
  FakeWarrior me, other;
  // Builds a fresh perk for every question and skips InitForCombat and Update, so neither the
  // verdict before the fight nor an earlier state can colour the answer. The fighters are shared,
  // though, and their changes add up down the test.
  auto during = [&](C condition) { return Make(condition).IsActiveDuringCombat(me, other); };

  me.fighterState = IWarrior::State::Attacking;
  me.attack = AttackType::Power;
  EXPECT_TRUE(during(C::AttackPower));
  EXPECT_FALSE(during(C::AttackFast));
  EXPECT_FALSE(during(C::VsAttackPower));
  // The Vs conditions read the opponent's attack: the power attack of the first fighter did not
  // satisfy VsAttackPower above, while this bash satisfies VsShieldBash.
  other.fighterState = IWarrior::State::Attacking;
  other.attack = AttackType::Bash;
  EXPECT_TRUE(during(C::VsShieldBash));

  EXPECT_FALSE(during(C::Same3Attacks));
  me.attacks = {AttackType::Fast, AttackType::Fast};
  EXPECT_FALSE(during(C::Same3Attacks));  // two are not three
  me.attacks.push_back(AttackType::Fast);
  EXPECT_TRUE(during(C::Same3Attacks));

  EXPECT_TRUE(during(C::NeitherWinning));
  other.winning = true;
  EXPECT_FALSE(during(C::NeitherWinning));

  other.weapon = WeaponClass::Mace;
  EXPECT_TRUE(during(C::VsMace));
  EXPECT_FALSE(during(C::VsSword));
  other.fighterSpeed = 1.2f;
  EXPECT_TRUE(during(C::VsFaster));
  EXPECT_TRUE(during(C::NotTired));
  // OnDeath follows the isAlive flag of the fighter's record. Death alone is not enough for
  // OnGloriousDeath, which stays false here.
  me.record.isAlive = true;
  EXPECT_FALSE(during(C::OnDeath));
  me.record.isAlive = false;
  EXPECT_TRUE(during(C::OnDeath));
  EXPECT_FALSE(during(C::OnGloriousDeath));
  EXPECT_FALSE(during(C::NonCombat));
  EXPECT_TRUE(during(C::ForPride));  // judged before the fight; here only when that was not possible
  // Without a fight controller no fight clock runs.
  EXPECT_FALSE(during(C::First15Seconds));
}

// IsActiveSituation answers more narrowly than the in-combat check. AttackFast is refused even in
// the middle of a fast attack, and so is Always, while an exhausted opponent or a random interval
// counts.
TEST_F(PerkActivityTest, ComputerOpponentAsksOnlyAboutTheSituation) {
  FakeWarrior me, other;
  me.fighterState = IWarrior::State::Attacking;
  me.attack = AttackType::Fast;
  EXPECT_FALSE(Make(C::AttackFast).IsActiveSituation(me, other));
  EXPECT_FALSE(Make(C::Always).IsActiveSituation(me, other));
  other.exhausted = true;
  EXPECT_TRUE(Make(C::OpponentExhausted).IsActiveSituation(me, other));
  me.random = true;
  EXPECT_TRUE(Make(C::RandomIntervals).IsActiveSituation(me, other));
}

}  // namespace
}  // namespace kelvard::test
