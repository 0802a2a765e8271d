// The timed perks on the arena's screen: a sliding panel per perk that lasts
// the first 15 seconds or comes in random intervals, and the figure's glow.

#include <gtest/gtest.h>

#include "combat/CombatData.h"
#include "combat/CombatTestSupport.h"
#include "combat/PerkActivationParticles.h"
#include "combat/PerkTimerDisplay.h"
#include "combat/PerkTimerDisplayManager.h"
#include "combat/Warrior.h"
#include "platform/fx/ParticleSystem.h"

namespace kelvard::test {
namespace {

using Condition = Perk::Condition;

// Runs each test in a fight already under way with the AI switched off, so that the tests set
// perks, times and deaths themselves. The perks go through two steps: Give changes the fighter's
// data, and Notice announces it to the displays.
class PerkTimerDisplayTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    fight_ = &FightUnderWay();
    one_ = fight_->warriorOne.get();
    two_ = fight_->warriorTwo.get();
    fight_->ToggleAI(false);
  }

  // Each fighter has a manager of its own, told apart by its number. The result is null when none
  // matches, so tests assert it before use.
  PerkTimerDisplayManager* Manager(PerkTimerDisplayManager::WarriorNumber number) const {
    for (auto* manager : platform::GameObject::FindObjectsOfType<PerkTimerDisplayManager>()) {
      if (manager->warriorNumber == number) return manager;
    }
    return nullptr;
  }
  // Gives the fighter a perk of its own with this condition and switches it on or off.
  Perk& Give(Warrior& fighter, const std::string& id, Condition condition, bool active) {
    auto& perks = fighter.combatData()->perks;
    auto it = std::find_if(perks.begin(), perks.end(), [&](const Perk& p) { return p.id == id; });
    // The condition is used only when the perk is created. For an id the fighter already has, just
    // the active flag changes and the condition passed in is ignored.
    if (it == perks.end()) {
      Perk perk;
      perk.id = id;
      perk.condition = condition;
      perks.push_back(perk);
      it = perks.end() - 1;
    }
    it->isActive = active;
    // The reference points into the perk list, so a later call that adds another perk to the same
    // fighter can leave it dangling.
    return *it;
  }
  // Setting the flag alone tells nobody, so this must follow Give. The event is shared by both
  // fighters and carries the fighter along, which is how a listener can tell whose perk changed.
  // An id the fighter lacks raises nothing.
  void Notice(Warrior& fighter, const std::string& id) {
    for (const Perk& p : fighter.combatData()->perks) {
      if (p.id == id) Perk::PerkActivationChanged.Raise(p, fighter);
    }
  }

  // Plain pointers into the running fight; the fixture does not own them.
  Combat* fight_ = nullptr;
  Warrior* one_ = nullptr;
  Warrior* two_ = nullptr;
};

TEST_F(PerkTimerDisplayTest, AFirstFifteenSecondsPerkShowsABarThatEmptiesOverFifteenSeconds) {
  PerkTimerDisplayManager* manager = Manager(PerkTimerDisplayManager::WarriorNumber::WarriorOne);
  ASSERT_TRUE(manager);
  Give(*one_, "impulsive", Condition::First15Seconds, true);
  Notice(*one_, "impulsive");
  ASSERT_TRUE(manager->displays.contains("impulsive"));
  PerkTimerDisplay& panel = *manager->displays.at("impulsive");
  // Half of the 15 seconds is gone, so the bar should be at (15 - 7.5) / 15 = 0.5. The tolerance
  // of 0.01 equals 0.15 seconds, which leaves room for time passing during the frame.
  fight_->combatTime = 7.5f;
  engine_->RunFrames(1);
  EXPECT_TRUE(panel.visible);
  EXPECT_NEAR(panel.fill->transform().localScale.x, 0.5f, 0.01f);
  // Unclamped, the share left would be (15 - 20) / 15, about -0.33, and the bar would be drawn
  // mirrored.
  fight_->combatTime = 20.0f;
  engine_->RunFrames(1);
  EXPECT_FLOAT_EQ(panel.fill->transform().localScale.x, 0.0f) << "never below empty";
  Give(*one_, "impulsive", Condition::First15Seconds, false);
  Notice(*one_, "impulsive");
  // The flag drops at once with the event, while the panel itself still needs some frames to slide
  // to its hidden place.
  EXPECT_FALSE(panel.visible);
  engine_->RunFrames(30);
  EXPECT_NEAR(panel.root->transform().localPosition.x, panel.hidePos.x, 1e-4f) << "slid out";
}

TEST_F(PerkTimerDisplayTest, ARandomIntervalsPerkAtHalfItsTimeShowsAHalfBar) {
  PerkTimerDisplayManager* manager = Manager(PerkTimerDisplayManager::WarriorNumber::WarriorTwo);
  ASSERT_TRUE(manager);
  Give(*two_, "moody", Condition::RandomIntervals, true);
  Notice(*two_, "moody");
  ASSERT_TRUE(manager->displays.contains("moody"));
  // 12 of 24 seconds left is half. FillFor is called directly and no frame runs in between, so
  // nothing can count these times down first.
  two_->RandomPerkTime = 24.0f;
  two_->RandomActivationTimeLeft = 12.0f;
  PerkTimerDisplay& panel = *manager->displays.at("moody");
  EXPECT_FLOAT_EQ(panel.FillFor(*panel.perk()), 0.5f);
  // The interval is the divisor, so zero needs a case of its own.
  two_->RandomPerkTime = 0.0f;
  EXPECT_FLOAT_EQ(panel.FillFor(*panel.perk()), 0.0f) << "a zero interval shows empty";
}

TEST_F(PerkTimerDisplayTest, OnlyTimedPerksOfTheManagersOwnFighterGetPanelsStackedDownwards) {
  PerkTimerDisplayManager* manager = Manager(PerkTimerDisplayManager::WarriorNumber::WarriorOne);
  ASSERT_TRUE(manager);
  Give(*one_, "steady", Condition::NonCombat, true);
  Notice(*one_, "steady");
  // The same id is given to the first fighter further down and does get a panel there, so it is
  // the owner that is refused here and not the perk.
  Give(*two_, "thief", Condition::First15Seconds, true);
  Notice(*two_, "thief");
  EXPECT_TRUE(manager->displays.empty()) << "an untimed perk and the opponent's perk get none";
  for (const char* id : {"impulsive", "moody", "thief"}) {
    Give(*one_, id, std::string(id) == "moody" ? Condition::RandomIntervals : Condition::First15Seconds, true);
    Notice(*one_, id);
  }
  ASSERT_EQ(manager->displays.size(), 3u);
  // Announcing a perk again must find its panel by id instead of stacking a second one.
  Notice(*one_, "thief");
  EXPECT_EQ(manager->displays.size(), 3u) << "one panel per perk";
  const platform::Vector3 third = manager->displays.at("thief")->transform().position();
  // The panel added third has two others above it, hence two intervals down from the manager and
  // no shift sideways.
  const platform::Vector3 expected = manager->transform().position() - platform::Vector3::up() * (2 * manager->yInterval);
  EXPECT_NEAR(third.y, expected.y, 1e-4f);
  EXPECT_NEAR(third.x, expected.x, 1e-4f);
}

TEST_F(PerkTimerDisplayTest, EveryVisiblePanelSlidesOutWhenTheFightIsOver) {
  PerkTimerDisplayManager* manager = Manager(PerkTimerDisplayManager::WarriorNumber::WarriorOne);
  Give(*one_, "impulsive", Condition::First15Seconds, true);
  Notice(*one_, "impulsive");
  engine_->RunFrames(1);
  PerkTimerDisplay& panel = *manager->displays.at("impulsive");
  ASSERT_TRUE(panel.visible);
  // The perk stays active in the fighter's data and no event is raised for it, so the panel can
  // only go because the fight ended.
  two_->Die();
  engine_->RunFrames(1);
  EXPECT_FALSE(panel.visible);
}

TEST_F(PerkTimerDisplayTest, AFiguresGlowPlaysWhileItsOwnPerkIsActive) {
  PerkActivationParticles* glow = nullptr;
  for (auto* effect : two_->gameObject().GetComponentsInChildren<PerkActivationParticles>(true)) {
    if (effect->perkId == "moody") glow = effect;
  }
  ASSERT_TRUE(glow && glow->particles);
  EXPECT_EQ(glow->GetWarrior(), two_);
  // Both fighters can have a perk with the same id, so the glow has to compare the fighter as well
  // as the id.
  Give(*one_, "moody", Condition::RandomIntervals, true);
  Notice(*one_, "moody");
  EXPECT_FALSE(glow->particles->isEmitting()) << "the same perk of the other fighter leaves it";
  Give(*two_, "moody", Condition::RandomIntervals, true);
  Notice(*two_, "moody");
  EXPECT_TRUE(glow->particles->isEmitting());
  Give(*two_, "moody", Condition::RandomIntervals, false);
  Notice(*two_, "moody");
  EXPECT_FALSE(glow->particles->isEmitting());
}

}  // namespace
}  // namespace kelvard::test
