/*
 * Tests how the computer fighter rates difficulty, picks a behaviour and draws its next action.
 * Fighter builds a warrior with its data, and Brain attaches an AIWarrior with an opponent and a
 * seeded random stream, so runs repeat. Init turns levels, perks, clan and place into
 * actionPreferences; SelectAction shapes these into prefs for the current range and behaviour and
 * draws one by weight. The step tests run that path through Step and check the pause it sets and
 * the action it asks of the warrior.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "combat/AIWarrior.h"
#include "combat/CombatData.h"
#include "combat/CombatTestSupport.h"
#include "combat/Warrior.h"
#include "platform/engine/Random.h"

namespace kelvard::test {
namespace {

using A = AIWarrior::AIAction;
using B = AIWarrior::BehaviourState;
using State = IWarrior::State;

class AIWarriorTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    Engine();
    Perk::LoadPerks();
  }

  // Level, clan and perks go into the character data before CombatData is built and initialised,
  // so anything derived there sees them. The warrior and its combat data are given the same
  // CharacterData.
  Warrior& Fighter(const std::string& name, std::vector<std::string> perks = {}, int level = 1,
                   Clan clan = Clan::None) {
    auto& object = platform::GameObject::Create(name);
    auto& fighter = object.AddComponent<Warrior>();
    auto data = std::make_shared<CharacterData>();
    data->name = name;
    data->level = level;
    data->clan = clan;
    for (const auto& id : perks) data->AddPerk(id);
    fighter.SetCharacterData(data);
    fighter.SetCombatData(std::make_unique<CombatData>(data));
    fighter.combatData()->Init();
    return fighter;
  }

  // Leaves Init to the caller, so a test can also set difficulty or weights by hand. The brain is
  // given only the address of rng, which must outlive its use.
  AIWarrior& Brain(Warrior& self, Warrior& other, platform::Random& rng) {
    auto& ai = self.gameObject().AddComponent<AIWarrior>();
    ai.warrior = self;
    ai.opponent = other;
    ai.random = &rng;
    return ai;
  }

  AIWarrior::InitContext Context(bool victory, int playerLevel, int ownLevel) {
    AIWarrior::InitContext c;
    c.playerHasVictory = victory;
    c.playerLevel = playerLevel;
    c.ownLevel = ownLevel;
    return c;
  }
};

TEST_F(AIWarriorTest, DifficultyGrowsWithBothLevels) {
  // The values fit player level plus own level minus one, capped at 30: 6 + 4 - 1 = 9, while 20 +
  // 15 - 1 = 34 becomes 30. A player at level 1 without a victory gives 0 even against own level
  // 9.
  EXPECT_EQ(AIWarrior::ComputeDifficulty(false, 1, 1), 0) << "a first fight";
  EXPECT_EQ(AIWarrior::ComputeDifficulty(false, 1, 9), 0);
  EXPECT_EQ(AIWarrior::ComputeDifficulty(true, 1, 1), 1);
  EXPECT_EQ(AIWarrior::ComputeDifficulty(false, 2, 1), 2);
  EXPECT_EQ(AIWarrior::ComputeDifficulty(true, 6, 4), 9);
  EXPECT_EQ(AIWarrior::ComputeDifficulty(true, 20, 15), 30) << "limited to the top";
  EXPECT_EQ(AIWarrior::ComputeDifficulty(true, 1, 0), 0);
}

TEST_F(AIWarriorTest, AFirstFightIsTheEasiest) {
  platform::Random rng(1);
  Warrior& own = Fighter("Computer", {"fighting_style_balanced"});
  Warrior& player = Fighter("Player");
  AIWarrior& ai = Brain(own, player, rng);
  ai.Init(Context(false, 1, 3));
  EXPECT_EQ(ai.difficulty, 0);
  // The pause factor fits 4 / (difficulty + 1): 4 here and 4 / 31 at difficulty 30.
  EXPECT_FLOAT_EQ(ai.actionTimeMod, 4.0f);
  const auto& w = ai.actionPreferences;
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::Idle)], 480.0f) << "80, six times over at difficulty 0";
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::AttackFast)], 28.0f) << "the balanced style doubles it";
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::AttackPower)], 6.0f);
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::AttackCarefulFast)], 9.0f);
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::AttackCarefulPower)], 0.0f);
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::Bash)], 3.0f);
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::Guard)], 0.5f);
  EXPECT_FLOAT_EQ(ai.lastErrorCheck, -100.0f);
}

TEST_F(AIWarriorTest, SetUpByClanPlaceSceneAndCharacter) {
  platform::Random rng(1);
  Warrior& player = Fighter("Player");
  struct Case {
    const char* what;
    Clan clan;
    std::vector<std::string> perks;
    std::string scene;
    Adventure::Tag place;
    int playerLevel;
    float idle;
    float guard;
  };
  // Against the plain 240, either clan halves the idle weight, the platform leaves a tenth, the
  // hillfort three quarters, and the conservative perk multiplies it by 80. At difficulty 20 the
  // platform leaves a hundredth: 80 x 0.01 = 0.8.
  const Case cases[] = {
      // difficulty 9: Idle 80 x (18 - 9) / 3 = 240
      {"plain", Clan::None, {}, "Arena", Adventure::Tag::Nothing, 9, 240.0f, 0.5f},
      {"darkness", Clan::Darkness, {}, "Arena", Adventure::Tag::Nothing, 9, 120.0f, 0.125f},
      {"brightness", Clan::Brightness, {}, "Arena", Adventure::Tag::Nothing, 9, 120.0f, 0.25f},
      {"platform", Clan::None, {}, "Arena", Adventure::Tag::CombatForeignPlatform, 9, 24.0f, 0.5f},
      {"hillfort", Clan::None, {}, "Arena-Hillfort", Adventure::Tag::Nothing, 9, 180.0f, 0.5f},
      {"conservative", Clan::None, {"conservative"}, "Arena", Adventure::Tag::Nothing, 9, 80.0f * 80.0f * 3.0f,
       0.25f},
      // difficulty 20: no idle factor, the platform's strongest
      {"platform hard", Clan::None, {}, "Arena", Adventure::Tag::CombatForeignPlatform, 20, 0.8f, 0.5f},
  };
  for (const auto& c : cases) {
    Warrior& own = Fighter(c.what, c.perks, 1, c.clan);
    AIWarrior& ai = Brain(own, player, rng);
    // With a victory and own level 1 the difficulty is playerLevel + 1 - 1, so the table's 9 and
    // 20 can be read as difficulties.
    auto context = Context(true, c.playerLevel, 1);
    context.sceneName = c.scene;
    context.placeId = c.place;
    ai.Init(context);
    EXPECT_NEAR(ai.actionPreferences[static_cast<int>(A::Idle)], c.idle, 1e-3f) << c.what;
    EXPECT_NEAR(ai.actionPreferences[static_cast<int>(A::Guard)], c.guard, 1e-4f) << c.what;
    EXPECT_FLOAT_EQ(ai.actionPreferences[static_cast<int>(A::AttackCarefulPower)], 0.0f) << c.what;
  }
}

TEST_F(AIWarriorTest, HardDifficultyPausesBrieflyAndNeverMisjudgesTheRange) {
  platform::Random rng(3);
  Warrior& own = Fighter("Computer", {}, 15);
  Warrior& player = Fighter("Player", {}, 20);
  AIWarrior& ai = Brain(own, player, rng);
  ai.Init(Context(true, 20, 15));
  EXPECT_EQ(ai.difficulty, 30);
  EXPECT_FLOAT_EQ(ai.actionTimeMod, 4.0f / 31.0f);
  for (int i = 0; i < 20; ++i) EXPECT_FLOAT_EQ(ai.GetRangeError(), 0.0f);
  // At 25 the formula below would still allow 0.5 x 1.2 x (5 / 30) x 2 = 0.2, so the zero shows a
  // cut-off: errors begin below 25.
  ai.difficulty = 25;
  EXPECT_FLOAT_EQ(ai.GetRangeError(), 0.0f);
  ai.difficulty = 24;
  ai.combatTime = 0.0f;
  float largest = 0.0f;
  for (int i = 0; i < 500; ++i) largest = std::max(largest, std::fabs(ai.GetRangeError()));
  // (u - 0.5) x 1.2 x (1 - 24/30) x 2 is at most 0.24.
  EXPECT_LE(largest, 0.24f + 1e-5f);
  // The lower bound shows that the error is really spread out. If u is even over 0 to 1, one draw
  // in six passes 0.2, so 500 draws are ample.
  EXPECT_GT(largest, 0.2f);
  ai.difficulty = 0;
  // At difficulty 0 the formula reaches 0.5 x 1.2 x 1 x 2 = 1.2, and a quarter of that is 0.3.
  ai.combatTime = 200.0f;  // the error has shrunk to a quarter
  largest = 0.0f;
  for (int i = 0; i < 500; ++i) largest = std::max(largest, std::fabs(ai.GetRangeError()));
  EXPECT_LE(largest, 0.3f + 1e-5f);
  EXPECT_GT(largest, 0.25f);
}

TEST_F(AIWarriorTest, AFirstFightsWeightsAtLongRange) {
  platform::Random rng(5);
  Warrior& own = Fighter("Computer");
  Warrior& player = Fighter("Player");
  AIWarrior& ai = Brain(own, player, rng);
  ai.Init(Context(false, 1, 1));
  // At this range the attacks and the bash keep a hundredth of their weight, while Idle and Guard
  // keep all of theirs. The fast attack falls from 14 to 0.14 against 480 for Idle, so the fighter
  // nearly always waits.
  ai.range = 10.0f;
  ai.behaviour = B::Probe;
  ai.SelectAction(own, player, "Arena");
  const auto& p = ai.prefs;
  EXPECT_FLOAT_EQ(p[static_cast<int>(A::Idle)], 480.0f);
  EXPECT_FLOAT_EQ(p[static_cast<int>(A::AttackFast)], 14.0f * 0.01f);
  EXPECT_FLOAT_EQ(p[static_cast<int>(A::AttackPower)], 6.0f * 0.75f * 0.01f);
  EXPECT_FLOAT_EQ(p[static_cast<int>(A::AttackCarefulFast)], 9.0f * 0.01f);
  EXPECT_FLOAT_EQ(p[static_cast<int>(A::Bash)], 3.0f * 2.0f * 0.01f);
  EXPECT_FLOAT_EQ(p[static_cast<int>(A::Guard)], 0.5f);
}

TEST_F(AIWarriorTest, BehaviourStates) {
  platform::Random rng(9);
  Warrior& player = Fighter("Player");
  // Each call builds a new fighter, so flags and perks do not carry over between cases. The
  // difficulty is set directly because Init is not run here.
  auto state = [&](std::vector<std::string> perks, int difficulty, auto shape) {
    Warrior& own = Fighter("Computer", std::move(perks));
    shape(own);
    AIWarrior& ai = Brain(own, player, rng);
    ai.difficulty = difficulty;
    return ai.SelectState(own, player);
  };
  auto losing = [](Warrior& w) { w.SetLosing(true); };
  auto calm = [](Warrior&) {};
  auto winning = [](Warrior& w) { w.SetWinning(true); };
  auto exhausted = [](Warrior& w) { w.SetExhausted(true); };
  EXPECT_EQ(state({}, 0, losing), B::Defend);
  EXPECT_EQ(state({}, 0, exhausted), B::Probe) << "at difficulty 0 only losing counts";
  EXPECT_EQ(state({}, 5, exhausted), B::Defend);
  EXPECT_EQ(state({}, 5, calm), B::Probe);
  EXPECT_EQ(state({"impulsive"}, 5, calm), B::Attack);
  EXPECT_EQ(state({}, 5, winning), B::Attack);
  EXPECT_NE(state({"no_patience"}, 5, losing), B::Defend);

  std::set<B> seen;
  // One draw could show either state, so 100 draws collect them. Comparing the whole set also
  // shows that Defend does not turn up.
  for (int i = 0; i < 100; ++i) seen.insert(state({"unpredictable"}, 5, winning));
  EXPECT_EQ(seen, (std::set<B>{B::Probe, B::Attack}));
}

TEST_F(AIWarriorTest, TheWeightedDraw) {
  platform::Random rng(11);
  Warrior& own = Fighter("Computer");
  Warrior& player = Fighter("Player");
  AIWarrior& ai = Brain(own, player, rng);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 300; ++i) {
    // The seven weights stand in the order Idle, AttackFast, AttackPower, AttackCarefulFast,
    // AttackCarefulPower, Bash, Guard. With a single weight above zero the draw has one possible
    // result.
    EXPECT_EQ(ai.SelectRandomWeightedAction({0, 0, 7, 0, 0, 0, 0}), A::AttackPower);
    // A negative weight lowers the total and is never drawn; a broken one takes no part.
    EXPECT_NE(ai.SelectRandomWeightedAction({3, -2, 4, 0, 0, nan, inf}), A::AttackFast);
    const A drawn = ai.SelectRandomWeightedAction({3, -2, 4, 0, 0, nan, inf});
    EXPECT_TRUE(drawn == A::Idle || drawn == A::AttackPower);
  }
  // Weights below one in all never reach the drawn number, which starts at one.
  int idle = 0;
  // Five weights of 0.1 sum to 0.5, so the draw falls through to Idle. The bound of 299 leaves
  // room for one draw that lands elsewhere.
  for (int i = 0; i < 300; ++i) idle += ai.SelectRandomWeightedAction({0, 0.1f, 0.1f, 0.1f, 0, 0.1f, 0.1f}) == A::Idle;
  EXPECT_GE(idle, 299);
}

TEST_F(AIWarriorTest, TheSameStreamMakesTheSameChoices) {
  // Fighters and brain are built afresh with the same levels and perks, so only the seed differs
  // between calls. A random choice taken from any other stream would break the equality below.
  auto choices = [&](std::uint64_t seed) {
    platform::Random rng(seed);
    Warrior& own = Fighter("Computer", {"fighting_style_aggressive"}, 6);
    Warrior& player = Fighter("Player", {}, 5);
    AIWarrior& ai = Brain(own, player, rng);
    ai.Init(Context(true, 5, 6));
    std::vector<A> out;
    for (int i = 0; i < 60; ++i) {
      ai.range = 1.0f + static_cast<float>(i % 7) * 0.7f;
      ai.behaviour = ai.SelectState(own, player);
      player.SetState(i % 3 == 0 ? State::Attacking : State::Idle);
      out.push_back(ai.SelectAction(own, player, "Arena"));
    }
    return out;
  };
  const auto first = choices(77);
  EXPECT_EQ(choices(77), first);
  EXPECT_NE(choices(78), first);
  EXPECT_GT(std::set<A>(first.begin(), first.end()).size(), 1u);
}

TEST_F(AIWarriorTest, TheCarefulPowerAttackIsNeverChosen) {
  platform::Random rng(13);
  Warrior& player = Fighter("Player", {"fighting_style_aggressive"}, 8);
  for (int difficulty : {0, 3, 8, 14, 22, 30}) {
    Warrior& own = Fighter("Computer", {"fighting_style_defensive", "organized"}, 8);
    AIWarrior& ai = Brain(own, player, rng);
    ai.Init(Context(true, difficulty, 1));
    // The conditions repeat with periods of 2, 4, 5 and 13 passes, which line up again after 260.
    // So 300 passes cover every mix of range, player state, attack type and losing that this loop
    // can form.
    for (int i = 0; i < 300; ++i) {
      ai.range = 0.2f + static_cast<float>(i % 13) * 0.5f;
      player.SetState(i % 2 ? State::Attacking : State::Idle);
      player.attack.Reset(i % 4 ? AttackType::CarefulPower : AttackType::Power);
      own.SetLosing(i % 5 == 0);
      ai.behaviour = ai.SelectState(own, player);
      ASSERT_NE(ai.SelectAction(own, player, "Arena"), A::AttackCarefulPower) << "difficulty " << difficulty;
    }
  }
}

TEST_F(AIWarriorTest, ANegativeDominanceFactorRemovesAnAttackFromTheDraw) {
  platform::Random rng(17);
  Warrior& own = Fighter("Computer");
  Warrior& player = Fighter("Player");
  AIWarrior& ai = Brain(own, player, rng);
  ai.Init(Context(true, 20, 11));
  ai.baseDomDiff = -0.3f;  // dFast between -0.5 and -0.1: the fast attack's weight turns negative
  ai.range = 2.5f;
  for (int i = 0; i < 200; ++i) {
    ai.behaviour = B::Attack;
    EXPECT_NE(ai.SelectAction(own, player, "Arena"), A::AttackFast);
    // Without this check a small positive weight could also pass, simply by not being drawn in 200
    // tries.
    EXPECT_LT(ai.prefs[static_cast<int>(A::AttackFast)], 0.0f);
  }
}

TEST_F(AIWarriorTest, AnOrganizedFighterSharpensItsChoiceOfActionButKeepsItsPace) {
  Warrior& player = Fighter("Player");
  // Both fighters get a new stream from the same seed and differ only in perks, so their weights
  // compare slot by slot. The result is a copy, since the lambda's auto return type drops the
  // reference.
  auto weights = [&](std::vector<std::string> perks, bool victory) {
    platform::Random rng(23);
    Warrior& own = Fighter("Computer", std::move(perks));
    AIWarrior& ai = Brain(own, player, rng);
    ai.Init(Context(victory, victory ? 3 : 1, 1));
    ai.range = 2.0f;
    ai.behaviour = B::Probe;
    ai.SelectAction(own, player, "Arena");
    return ai.prefs;
  };
  const auto idle = static_cast<std::size_t>(A::Idle);
  const auto fast = static_cast<std::size_t>(A::AttackFast);
  // A first fight (difficulty 0), where the pause weighs six times its base, and a later one.
  for (const bool victory : {false, true}) {
    const auto plain = weights({}, victory);
    const auto organized = weights({"organized"}, victory);
    EXPECT_FLOAT_EQ(organized[idle], plain[idle]) << "the pauses keep their weight";
    float plainActions = 0.0f;
    float organizedActions = 0.0f;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      if (i == idle) continue;
      plainActions += plain[i];
      organizedActions += organized[i];
      // Squared: the ratio of two actions' weights is squared too.
      if (plain[i] > 0.0f) {
        // A common scale cancels out in a ratio: 4 and 2 become 16 and 4 times the same factor,
        // and their ratio goes from 2 to 4. The tolerance grows with the ratio, which may be very
        // small or large.
        EXPECT_NEAR(organized[i] / organized[fast], (plain[i] / plain[fast]) * (plain[i] / plain[fast]),
                    1e-4f * (plain[i] / plain[fast]) * (plain[i] / plain[fast]))
            << i;
      }
    }
    // Squares scaled back to the old sum leave the odds between pausing and acting unchanged;
    // unscaled, large weights would crowd out Idle.
    EXPECT_NEAR(organizedActions, plainActions, 1e-3f * plainActions)
        << "an orderly fighter attacks as often, only more by its favourite";
    EXPECT_GT(organized[fast], plain[fast]) << "the favourite gains";
  }
}

TEST_F(AIWarriorTest, SquaringLeavesOutOfTheDrawWhatWasOutOfIt) {
  // The infinite weight must stay out of the sums: counted in, it would make both infinite and
  // their quotient NaN.
  AIWarrior::Weights w{100.0f, 4.0f, -2.0f, 2.0f, 0.0f, std::numeric_limits<float>::infinity(), 2.0f};
  AIWarrior::SquareActionWeights(w);
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::Idle)], 100.0f);
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::AttackPower)], -2.0f) << "a negative weight is never drawn";
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::AttackCarefulPower)], 0.0f);
  EXPECT_TRUE(std::isinf(w[static_cast<int>(A::Bash)]));
  // 4, 2 and 2 sum to 8; squared 16, 4 and 4 scaled to the same sum.
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::AttackFast)], 16.0f * 8.0f / 24.0f);
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::AttackCarefulFast)], 4.0f * 8.0f / 24.0f);
  EXPECT_FLOAT_EQ(w[static_cast<int>(A::Guard)], 4.0f * 8.0f / 24.0f);
}

class AIWarriorStepTest : public AIWarriorTest {
 protected:
  void SetUp() override {
    AIWarriorTest::SetUp();
    // Step makes no decision outside Play, and the state is static, so it is set anew for each
    // test.
    Combat::state = Gamestate::Play;
  }

  // A brain that can only choose the one action.
  AIWarrior& Only(A chosen, Warrior& own, Warrior& player, platform::Random& rng) {
    AIWarrior& ai = Brain(own, player, rng);
    // Init must come first, as it fills actionPreferences and would overwrite the weights set
    // below. It also fixes the difficulty at 0 and the pause factor at 4. After SelectAction's
    // factors the remaining weight must still reach one, or the draw falls back to Idle.
    ai.Init(Context(false, 1, 1));
    ai.actionPreferences.fill(0.0f);
    ai.actionPreferences[static_cast<int>(chosen)] = 50.0f;
    return ai;
  }
};

TEST_F(AIWarriorStepTest, PausesByActionAndFatigue) {
  platform::Random rng(29);
  Warrior& player = Fighter("Player");
  struct Case {
    A action;
    bool tired;
    bool exhausted;
    float low;
    float high;
  };
  // Fatigue adds to the base pause: 0.05 + 0.10 = 0.15 when tired and 0.05 + 0.25 = 0.30 when
  // exhausted. Idle moves by the same 0.25, from 0.06 to 4.0 up to 0.31 to 4.25.
  const Case cases[] = {
      {A::Idle, false, false, 0.06f, 4.0f},
      {A::Guard, false, false, 0.25f, 1.25f},
      {A::AttackFast, false, false, 0.05f, 0.05f},
      {A::AttackFast, true, false, 0.15f, 0.15f},
      // Exhaustion is tested first, so an exhausted fighter (also tired) pauses the longer.
      {A::AttackFast, true, true, 0.30f, 0.30f},
      {A::Idle, false, true, 0.31f, 4.25f},
  };
  for (const auto& c : cases) {
    Warrior& own = Fighter("Computer");
    own.SetTired(c.tired);
    own.SetExhausted(c.exhausted);
    AIWarrior& ai = Only(c.action, own, player, rng);
    for (int i = 0; i < 20; ++i) {
      // A timer at zero lets the brain choose again on each pass; state and request are cleared so
      // that the last pass does not affect this one.
      ai.actionTimer = 0.0f;
      own.SetState(State::Idle);
      own.nextAction = Warrior::Action::Idle;
      ai.Step();
      ASSERT_EQ(ai.action, c.action);
      // The step counts this frame's time off again.
      const float timer = ai.actionTimer + platform::Time::deltaTime;
      EXPECT_GE(timer, c.low - 1e-4f) << ToString(c.action);
      EXPECT_LE(timer, c.high + 1e-4f) << ToString(c.action);
    }
  }
}

TEST_F(AIWarriorStepTest, NoDecisionsOutsidePlayOrWhileSwitchedOff) {
  platform::Random rng(31);
  Warrior& own = Fighter("Computer");
  Warrior& player = Fighter("Player");
  AIWarrior& ai = Only(A::AttackFast, own, player, rng);
  Combat::state = Gamestate::Intro;
  // The last step below shows that this brain attacks when allowed to, so Idle here comes from the
  // block and not from the draw.
  ai.Step();
  EXPECT_EQ(own.nextAction, Warrior::Action::Idle);
  Combat::state = Gamestate::Play;
  ai.isActive = false;
  ai.Step();
  EXPECT_EQ(own.nextAction, Warrior::Action::Idle);
  ai.isActive = true;
  ai.Step();
  EXPECT_EQ(own.nextAction, Warrior::Action::AttackFast);
}

TEST_F(AIWarriorStepTest, AnAttackIsAskedForAgainButABashOnlyOnce) {
  platform::Random rng(37);
  Warrior& player = Fighter("Player");
  for (A chosen : {A::AttackFast, A::Bash}) {
    Warrior& own = Fighter("Computer");
    AIWarrior& ai = Only(chosen, own, player, rng);
    ai.Step();
    const auto asked = chosen == A::Bash ? Warrior::Action::Bash : Warrior::Action::AttackFast;
    ASSERT_EQ(own.nextAction, asked);
    // The fighter takes the action up and is into its swing.
    own.nextAction = Warrior::Action::Idle;
    own.SetState(State::Attacking);
    own.actionTimer = 0.3f;
    ai.Step();
    if (chosen == A::Bash) {
      EXPECT_EQ(own.nextAction, Warrior::Action::Idle) << "a chain of bashes would never wound";
    } else {
      EXPECT_EQ(own.nextAction, Warrior::Action::AttackFast);
      // Only the exhaustion is new compared with the step before, so it alone stops the repeated
      // request.
      own.SetExhausted(true);
      own.nextAction = Warrior::Action::Idle;
      ai.Step();
      EXPECT_EQ(own.nextAction, Warrior::Action::Idle) << "an exhausted fighter stops to breathe";
    }
  }
}

TEST_F(AIWarriorStepTest, AGuardIsHeldAndDroppedForAnAttack) {
  platform::Random rng(41);
  Warrior& own = Fighter("Computer");
  Warrior& player = Fighter("Player");
  AIWarrior& ai = Only(A::Guard, own, player, rng);
  ai.Step();
  EXPECT_TRUE(own.rawGuardUp());
  // The same brain gets new weights, so the guard raised by the first step is still up when the
  // attack is chosen.
  ai.actionPreferences.fill(0.0f);
  ai.actionPreferences[static_cast<int>(A::AttackPower)] = 50.0f;
  // A guard's pause lasts at least 0.25; zeroing it lets the next step choose at once.
  ai.actionTimer = 0.0f;
  ai.Step();
  EXPECT_EQ(ai.action, A::AttackPower);
  EXPECT_FALSE(own.rawGuardUp());
  EXPECT_EQ(own.nextAction, Warrior::Action::AttackPower);
}

}  // namespace
}  // namespace kelvard::test
