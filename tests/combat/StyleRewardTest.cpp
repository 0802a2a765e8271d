/*
 * Tests how a finished fight is turned into glory, epic points and the lines shown on the reward
 * screen. Each test describes a fight as plain facts, passes them to MakeRewards and reads back
 * the lines and totals, so no fight has to be played. The facts start from a dull fight, and a
 * test changes just what its reward depends on. The later tests take the finished lines on to
 * their layout and their appearance on screen. Player data such as money, perks and epic points is
 * shared state that the rewards read and change.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "combat/CombatTestSupport.h"
#include "combat/StyleRewardManager.h"
#include "rules/Glory.h"

namespace kelvard::test {
namespace {

using Facts = StyleRewardManager::FightFacts;

// Starts a game first, because the rewards read and write the player's data. The opponent is held
// by the fixture so that the facts and the expected glory use the same character.
class StyleRewardTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    managers_ = StartGame();
    rewards_ = &platform::GameObject::Create("Rewards").AddComponent<StyleRewardManager>();
    opponent_ = std::make_shared<CharacterData>();
    opponent_->name = "Grim Ulf";
    opponent_->level = 1;
  }

  // A fight the player came through untouched by nothing: a received blow, full health.
  Facts PlainFight() const {
    Facts facts;
    // These values hold rewards back: the received hit rules out Untouched, the block Aggression,
    // the tiredness Not Breaking a Sweat and the 40 seconds Quick Finish. Zero health out of 1
    // rules out Unwounded.
    facts.stats.hitsReceivedFast = 1;
    facts.stats.hasBlocked = 1;
    facts.stats.wasTired = 1;
    facts.combatTime = 40.0f;
    facts.hasPlayerFighter = true;
    facts.playerHealth = 0;
    facts.playerBaseHealth = 1;
    facts.opponent = opponent_;
    return facts;
  }

  Facts OnScreen(int screenId, int choiceId) const {
    Facts facts = PlainFight();
    // Both flags are set together, since a screen and a choice only mean something within an
    // adventure.
    facts.adventure.hasOverlay = facts.adventure.hasLastChoice = true;
    facts.adventure.screenId = screenId;
    facts.adventure.choiceId = choiceId;
    return facts;
  }

  // Looks for the whole line, amount included.
  bool Shows(const std::string& line) const {
    return std::find(rewards_->rewards.begin(), rewards_->rewards.end(), line) != rewards_->rewards.end();
  }
  // Matches only the end of a line, for tests that care about the reward and not its amount. A
  // reward that was folded into the last line by the cap is not found this way.
  bool ShowsReward(const std::string& name) const {
    return std::any_of(rewards_->rewards.begin(), rewards_->rewards.end(),
                       [&](const std::string& l) { return l.ends_with(" Glory from " + name); });
  }
  // A running total that is kept from one fight to the next, so tests compare it before and after.
  int Epic() const { return Player::GetPlayerData()->epicPoints; }

  Managers managers_;
  StyleRewardManager* rewards_ = nullptr;
  std::shared_ptr<CharacterData> opponent_;
};

TEST_F(StyleRewardTest, BeyondTwelveRewardsTheLastLineSumsTheRest) {
  rewards_->Init();
  // Fourteen rewards are two more than fit. The first eleven keep their lines and the twelfth slot
  // collects the rest, 12 + 13 + 14 = 39.
  for (int i = 1; i <= 14; ++i) rewards_->AddReward("feat " + std::to_string(i), i, true);
  ASSERT_EQ(rewards_->rewards.size(), 12u);
  EXPECT_EQ(rewards_->rewards[0], "+1 Glory from feat 1");
  EXPECT_EQ(rewards_->rewards[10], "+11 Glory from feat 11");
  EXPECT_EQ(rewards_->rewards[11], "+39 Glory from other rewards");
  // The count goes on past the cap, so it can be larger than the number of lines; the total of 105
  // is 1 to 14 added up.
  EXPECT_EQ(rewards_->rewardCount, 14);
  EXPECT_EQ(rewards_->GetRewardGlory(), 105) << "every counted reward adds, past the cap too";
}

TEST_F(StyleRewardTest, RewardTextsAndTheTable) {
  EXPECT_EQ(StyleRewardManager::GetGloryRewardText("Victory", 40), "+40 Glory from Victory");
  // A negative amount brings its own sign, so a plus is put only before zero and above.
  EXPECT_EQ(StyleRewardManager::GetGloryRewardText("Adventure", -45), "-45 Glory from Adventure");
  EXPECT_EQ(StyleRewardManager::GetGloryRewardText("x", 0), "+0 Glory from x");
  EXPECT_EQ(StyleRewardManager::rewardGlories().size(), 15u);
  EXPECT_EQ(StyleRewardManager::GetRewardGloryOf("Untouched"), 30);
  EXPECT_EQ(StyleRewardManager::GetRewardGloryOf("Accuracy"), 10);
  // An unknown name gives 0 rather than an error, so a misspelt reward would pass quietly as worth
  // nothing.
  EXPECT_EQ(StyleRewardManager::GetRewardGloryOf("no such reward"), 0);
}

TEST_F(StyleRewardTest, EpicPointsOfAVictoryByScreenAndChoice) {
  struct Case {
    int screen;
    int choice;
    int epic;
  };
  // On screen 122 choice 155 gives nothing, 156 gives one point and others give two. The same
  // choice 155 on screen 40 gives two, so the exceptions belong to the screen and the choice
  // together. Screen 0 with choice 0 gives nothing, even though the adventure flags are set.
  const Case cases[] = {{122, 155, 0}, {122, 156, 1}, {122, 157, 2}, {122, 200, 2}, {40, 155, 2}, {0, 0, 0}};
  for (const auto& c : cases) {
    const int before = Epic();
    rewards_->MakeRewards(true, OnScreen(c.screen, c.choice));
    EXPECT_EQ(Epic() - before, c.epic) << "screen " << c.screen << " choice " << c.choice;
    // With no points gained there must be no line at all, not one that says +0.
    EXPECT_EQ(Shows("+" + std::to_string(c.epic) + " Epic Points"), c.epic > 0) << c.screen << "/" << c.choice;
  }
  // Outside an adventure no epic points at all.
  const int before = Epic();
  rewards_->MakeRewards(true, PlainFight());
  EXPECT_EQ(Epic(), before);
}

TEST_F(StyleRewardTest, AVictorysLinesEndWithTheGloryNowHeld) {
  Facts facts = PlainFight();
  rewards_->MakeRewards(true, facts);
  // The expected amount comes from the glory rules themselves, so a change of the formula needs no
  // new number here. It is worked out after the rewards were made and so relies on them leaving
  // its inputs alone.
  const int g = Glory::GetCombatGlory(*Player::GetCharacterData(), *opponent_, 1.0f, true);
  // Guards the index counted from the end below, which would wrap around on a list that is too
  // short.
  ASSERT_GE(rewards_->rewards.size(), 4u);
  EXPECT_EQ(rewards_->rewards[0], "");
  EXPECT_EQ(rewards_->rewards[1], "+" + std::to_string(g) + " Glory from Victory");
  EXPECT_EQ(rewards_->rewards[rewards_->rewards.size() - 2], "");
  EXPECT_TRUE(rewards_->rewards.back().starts_with("You now have ")) << rewards_->rewards.back();
}

TEST_F(StyleRewardTest, WealthCountsAboveOneHundredSilver) {
  // Exactly 100 is not enough; the first amount that counts is 101.
  Player::GetCareerData()->money = 100;
  rewards_->MakeRewards(false, PlainFight());
  EXPECT_FALSE(ShowsReward("Wealth"));
  Player::GetCareerData()->money = 101;
  rewards_->MakeRewards(false, PlainFight());
  EXPECT_TRUE(Shows(StyleRewardManager::GetGloryRewardText("Wealth", Glory::GetWealthGlory(101))));
}

TEST_F(StyleRewardTest, AHalfChoiceFactorTakesHalfTheGloryInALineOfItsOwn) {
  Facts facts = PlainFight();
  facts.adventure.hasOverlay = facts.adventure.hasLastChoice = true;
  facts.adventure.gloryCombat = 0.5f;
  rewards_->MakeRewards(true, facts);
  const int g = Glory::GetCombatGlory(*Player::GetCharacterData(), *opponent_, 1.0f, true);
  // The factor applies to the style rewards and the victory's glory together. The adventure's cut
  // is not part of GetRewardGlory, or this sum would come out too small. With 40 in all, for
  // example, the line would read -20.
  const int b = rewards_->GetRewardGlory() + g;
  ASSERT_GT(b, 0);
  const int cut = platform::math::RoundToInt(0.5f * static_cast<float>(b));
  EXPECT_TRUE(Shows("-" + std::to_string(cut) + " Glory from Adventure"));
  EXPECT_FLOAT_EQ(rewards_->gloryFactor, 0.5f);
  // A factor below a quarter counts as one.
  facts.adventure.gloryCombat = 0.05f;
  // 0.05 is raised to 0.25, the lowest factor used.
  rewards_->MakeRewards(true, facts);
  EXPECT_FLOAT_EQ(rewards_->gloryFactor, 0.25f);
}

TEST_F(StyleRewardTest, UntouchedOrUnwounded) {
  // Untouched asks for no received hits and does not look at health or victory: this player is
  // dead and still earns it.
  Facts fall = PlainFight();
  fall.stats.hitsReceivedFast = 0;  // died by a fall without being hit
  rewards_->MakeRewards(false, fall);
  EXPECT_TRUE(ShowsReward("Untouched"));
  EXPECT_FALSE(ShowsReward("Unwounded"));

  Facts whole = PlainFight();
  // Full health in spite of a received hit gives Unwounded instead; the two rewards exclude each
  // other here.
  whole.playerHealth = 1;
  rewards_->MakeRewards(true, whole);
  EXPECT_FALSE(ShowsReward("Untouched"));
  EXPECT_TRUE(ShowsReward("Unwounded"));

  // Hit once and with no health left, the player earns neither.
  rewards_->MakeRewards(true, PlainFight());
  EXPECT_FALSE(ShowsReward("Untouched"));
  EXPECT_FALSE(ShowsReward("Unwounded"));
}

TEST_F(StyleRewardTest, EachStyleRewardByTheWayTheFightWent) {
  struct Case {
    const char* reward;
    bool won;
    // A plain function pointer, so the lambdas in the tables cannot capture anything and must work
    // on the facts they are given.
    void (*shape)(Facts&);
  };
  const Case cases[] = {
      {"First Blood", false, [](Facts& f) { f.stats.wasFirstBlood = 1; }},
      {"Not Breaking a Sweat", true, [](Facts& f) { f.stats.wasTired = 0; }},
      {"Quick Finish", true, [](Facts& f) { f.combatTime = 9.9f; }},
      {"High Drama", false,
       [](Facts& f) {
         f.stats.wounds = f.stats.woundsInflicted = 1;
         // The drama is set up from both sides: wounds taken and given, and both fighters
         // exhausted.
         f.stats.wasExhaustedOpponent = f.stats.wasExhaustedPlayer = 1;
       }},
      {"Domination", true,
       [](Facts& f) {
         // 5 against 2 is more than double. Exactly double, 6 against 3, is among the near misses.
         f.stats.hitCountDomination = 5;
         f.stats.hitReceivedCountDomination = 2;
       }},
      {"Versatility", true,
       [](Facts& f) { f.stats.hitsBash = f.stats.hitsFast = f.stats.hitsCFast = f.stats.hitsPower = 3; }},
      {"A Good Bashing", true, [](Facts& f) { f.stats.hitsBash = 11; }},
      {"A Mighty Blow", true, [](Facts& f) { f.stats.killHitDamage = 31; }},
      {"Aggression", false, [](Facts& f) { f.stats.hasBlocked = 0; }},
      {"Accuracy", true,
       [](Facts& f) {
         // 9 hits out of 10 attacks are accurate enough.
         f.stats.attacksFast = 10;
         f.stats.hitsFast = 9;
       }},
  };
  for (const auto& c : cases) {
    // The unchanged fight comes first with the same result, won or lost, so the reward that
    // appears next can only come from the changed facts. Making rewards again starts a new list,
    // which lets one manager serve all the cases.
    rewards_->MakeRewards(c.won, PlainFight());
    EXPECT_FALSE(ShowsReward(c.reward)) << c.reward << " without its feat";
    Facts facts = PlainFight();
    c.shape(facts);
    rewards_->MakeRewards(c.won, facts);
    EXPECT_TRUE(ShowsReward(c.reward)) << c.reward;
  }
  // Near misses.
  const Case misses[] = {
      {"Quick Finish", false, [](Facts& f) { f.combatTime = 5.0f; }},
      {"Quick Finish", true, [](Facts& f) { f.combatTime = 10.0f; }},
      {"Domination", true,
       [](Facts& f) {
         f.stats.hitCountDomination = 6;
         f.stats.hitReceivedCountDomination = 3;
       }},
      {"A Mighty Blow", true, [](Facts& f) { f.stats.killHitDamage = 30; }},
      {"A Mighty Blow", false, [](Facts& f) { f.stats.killHitDamage = 60; }},
      {"Versatility", true,
       [](Facts& f) {
         f.stats.hitsBash = f.stats.hitsFast = f.stats.hitsCFast = 3;
         // Three of the four kinds reach 3 hits and the fourth stops at 2, which is enough to lose
         // the reward.
         f.stats.hitsPower = 2;
       }},
      {"A Good Bashing", true, [](Facts& f) { f.stats.hitsBash = 10; }},
      {"Not Breaking a Sweat", false, [](Facts& f) { f.stats.wasTired = 0; }},
  };
  for (const auto& c : misses) {
    Facts facts = PlainFight();
    c.shape(facts);
    rewards_->MakeRewards(c.won, facts);
    EXPECT_FALSE(ShowsReward(c.reward)) << c.reward << " near miss";
  }
}

TEST_F(StyleRewardTest, ADeathForACauseAndAGloriousDeath) {
  Player::GetCharacterData()->AddPerk("for_glory");
  Player::GetPlayerData()->lastChoice = 12;
  Facts facts = PlainFight();
  // The glorious choice earns the second line of 1000. The first one goes with the perk and the
  // matching motivation among the tags.
  facts.adventure.hasOverlay = facts.adventure.hasLastChoice = facts.adventure.isGlorious = true;
  facts.adventure.tags = {Adventure::Tag::Honor, Adventure::Tag::MotivationGlory};
  rewards_->MakeRewards(false, facts);
  // The line uses the perk's display name, so it is looked up rather than written out here.
  const Perk* cause = Perk::Find("for_glory");
  ASSERT_TRUE(cause);
  EXPECT_TRUE(Shows("+1000 Glory from dieing " + cause->name));
  EXPECT_TRUE(Shows("+1000 Glory from Glorious Death"));
  // Other rewards may come on top of the two thousands, so this is only a lower bound.
  EXPECT_GE(rewards_->GetRewardGlory(), 2000);
  // The opponent's line is shown but not counted.
  const int g = Glory::GetCombatGlory(*Player::GetCharacterData(), *opponent_, 1.0f, false);
  EXPECT_EQ(rewards_->rewards[0], "");
  EXPECT_EQ(rewards_->rewards[1], StyleRewardManager::GetGloryRewardText("opponent", g));
}

TEST_F(StyleRewardTest, ADeathNamesTheLife) {
  rewards_->MakeRewards(false, PlainFight());
  EXPECT_FALSE(rewards_->GetLifeTitle().title.empty());
  EXPECT_EQ(Player::GetCareerData()->title, rewards_->GetLifeTitle());
  // A title worth no glory gets no line, so the line is expected only when there is an amount to
  // show.
  if (rewards_->GetLifeTitle().glory > 0) {
    EXPECT_TRUE(ShowsReward("\"" + rewards_->GetLifeTitle().title + "\""));
  }
}

TEST_F(StyleRewardTest, LayoutInOneColumnOrTwo) {
  // Few rewards: one column.
  rewards_->MakeRewards(true, PlainFight());
  // Makes sure the fight is small enough for one column; more rewards would make the check on x
  // meaningless.
  ASSERT_LE(rewards_->rewardCount, 6);
  for (const auto& p : rewards_->TargetLocalPositions()) EXPECT_FLOAT_EQ(p.x, 0.0f);

  // Many: exactly the reward lines form two columns.
  Facts facts = PlainFight();
  // Clears the values that hold rewards back in the plain fight, since this test needs at least
  // seven of them.
  facts.stats = {};
  facts.stats.wasFirstBlood = 1;
  facts.stats.hitsBash = facts.stats.hitsFast = facts.stats.hitsCFast = facts.stats.hitsPower = 12;
  facts.stats.attacksBash = facts.stats.attacksFast = facts.stats.attacksCFast = facts.stats.attacksPower = 12;
  facts.stats.killHitDamage = 40;
  facts.stats.hitCountDomination = 9;
  facts.combatTime = 8.0f;
  facts.adventure.hasOverlay = facts.adventure.hasLastChoice = true;
  facts.adventure.gloryCombat = 2.0f;
  rewards_->MakeRewards(true, facts);
  // The count can exceed the number of lines, so it is capped before it is used to find them.
  const int rc = std::min(rewards_->rewardCount, StyleRewardManager::maxRewards);
  ASSERT_GE(rc, 7);
  const auto positions = rewards_->TargetLocalPositions();
  const int n = static_cast<int>(positions.size());
  for (int i = 0; i < n; ++i) {
    // The last two entries are a blank and the total, and the reward lines are the rc entries
    // before them. With n = 15 and rc = 12 that is entries 1 to 12.
    const bool rewardLine = n - rc - 3 < i && i < n - 2;
    EXPECT_EQ(std::fabs(positions[static_cast<std::size_t>(i)].x) > 1.0f, rewardLine) << "entry " << i;
    // However many entries there are, none may sit lower than eleven steps of 0.19, which is 2.09
    // under the start.
    EXPECT_GE(positions[static_cast<std::size_t>(i)].y, -0.19f * 11 - 1e-4f) << "entry " << i;
  }
}

TEST_F(StyleRewardTest, TheLayoutCountsOnlyTheShownRewards) {
  rewards_->Init();
  rewards_->rewards.emplace_back();
  // Fifteen rewards leave twelve lines, so with the two blanks and the total the list has 1 + 12 +
  // 1 + 1 = 15 entries. Laid out by the full count of 15, the leading blank would be drawn into
  // the columns as well.
  for (int i = 0; i < 15; ++i) rewards_->AddReward("feat", 1, true);
  rewards_->rewards.emplace_back();
  rewards_->rewards.emplace_back("You now have 15 Glory");
  const auto positions = rewards_->TargetLocalPositions();
  ASSERT_EQ(positions.size(), 15u);
  // The blank before the rewards stays in the column; the twelve reward lines pair up.
  EXPECT_FLOAT_EQ(positions[0].x, 0.0f);
  for (std::size_t i = 1; i <= 12; ++i) EXPECT_FLOAT_EQ(std::fabs(positions[i].x), 1.25f) << i;
  EXPECT_FLOAT_EQ(positions[13].x, 0.0f);
  EXPECT_FLOAT_EQ(positions[14].x, 0.0f);
}

TEST_F(StyleRewardTest, ShowingPlacesTheLinesUnderTheTitle) {
  auto& title = platform::GameObject::Create("Title");
  // Set before the rewards are shown, because the lines are attached under this object.
  rewards_->titlePosition = title;
  rewards_->MakeRewards(true, PlainFight());
  rewards_->ShowRewards(true);
  engine_->RunFrames(60 * 2 + 10);
  ASSERT_FALSE(rewards_->shownLines.empty());
  EXPECT_TRUE(rewards_->readyToSkip);
  EXPECT_EQ(&rewards_->shownLines[0]->transform().parent()->gameObject(), &title);
  // A key skips the rest of the wait between lines.
  engine_->backend().QueueInput([](platform::InputState& in) { in.keysHeld.insert(platform::KeyCode::Space); });
  engine_->RunFrames(1);
  EXPECT_TRUE(rewards_->skipped);
  engine_->RunFrames(20);
  // Blank entries only leave a gap and get no line object, so just the entries with text are
  // counted.
  std::size_t shown = 0;
  for (const auto& line : rewards_->rewards) shown += line.empty() ? 0 : 1;
  EXPECT_EQ(rewards_->shownLines.size(), shown);
}

}  // namespace
}  // namespace kelvard::test
