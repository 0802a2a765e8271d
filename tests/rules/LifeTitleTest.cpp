/*
 * Checks how a career and a character turn into a life title. Tags, perks, buildings, memories and
 * the last choice add to a score for each motivation; the highest score picks the motivation, and
 * the career's glory picks the tier. The two together select a title with a glory value of its
 * own. Kings, and a few motivations that look at gender, money, tags or perks, have special
 * titles.
 */
#include "RulesTestSupport.h"
#include "core/CareerData.h"
#include "rules/LifeTitleFactory.h"

namespace kelvard::test {
namespace {

using T = Adventure::Tag;

class LifeTitleTest : public RulesTest {
 protected:
  static CareerData Career(int glory, TagList tags = {}) {
    CareerData c;
    c.glory = glory;
    c.tags = std::move(tags);
    return c;
  }
};

// Below the threshold the tags do not matter: two Honor tags with a glory of 1199 still give the
// Mundane.
TEST_F(LifeTitleTest, BelowOrdinaryGloryIsMundane) {
  EXPECT_EQ(LifeTitleFactory::GetTitle(Career(1199, {T::MotivationHonor, T::MotivationHonor}), Character(5)),
            LifeTitle("the Mundane", 0));
}

TEST_F(LifeTitleTest, MotivationAndTierPickTheTitle) {
  EXPECT_EQ(LifeTitleFactory::GetTitle(Career(5000, {T::MotivationHonor, T::MotivationHonor, T::MotivationHonor}),
                                       Character(5)),
            LifeTitle("the Honorable", 200));
  // With no tags and no perks no motivation has a score, and this title is what comes out. The
  // number in a title is not the career's glory: 1500 gives 1000 here, and 5000 gave 200 above.
  EXPECT_EQ(LifeTitleFactory::GetTitle(Career(1500), Character(5)), LifeTitle("the Unforeseen Error", 1000));
  EXPECT_EQ(LifeTitleFactory::GetTitle(Career(145600, {T::MotivationGlory}), Character(5)),
            LifeTitle("the Eternal", 10000));
}

TEST_F(LifeTitleTest, TiesGoToTheEarlierMotivation) {
  // Each motivation has one tag. Pagan comes first in the list and still loses, so the order of
  // the tags does not settle a tie.
  const CareerData career = Career(5000, {T::MotivationPagan, T::MotivationChristian});
  EXPECT_EQ(LifeTitleFactory::GetBestMotivation(career, Character(5), nullptr), T::MotivationChristian);
}

TEST_F(LifeTitleTest, BuildingsPerksMemoriesAndTheLastChoiceAddToTheScore) {
  CareerData career = Career(5000, {T::MotivationHonor, T::MotivationHonor});
  // The perk gives Spite 3 x 1.25 = 3.75, enough to beat the two Honor tags.
  CharacterData character = Character(3, {"for_spite"});  // 3 x 1.25
  EXPECT_EQ(LifeTitleFactory::GetBestMotivation(career, character, nullptr), T::MotivationSpite);
  character.homeUpgrades.push_back(*Perk::Get("home_worship_pagan_3"));  // 3 x 1
  // Replacing the perks takes Spite's 3.75 away again and gives Glory 2 x 0.35 = 0.7, so the pagan
  // building wins with 3.
  character.perks = {"for_glory"};                                       // 2 x 0.35
  float score = 0;
  EXPECT_EQ(LifeTitleFactory::GetBestMotivation(career, character, nullptr, &score), T::MotivationPagan);
  EXPECT_FLOAT_EQ(score, 3.0f);
  const TagList lastChoice{T::MotivationRomance};  // level - 1 = 2, unweighted
  // Romance gets 2 from the last choice and stays behind Pagan's 3; the memory below then gives
  // Clanless 4 and overtakes both.
  EXPECT_EQ(LifeTitleFactory::GetBestMotivation(career, character, &lastChoice), T::MotivationPagan);
  career.memories.push_back("LYNX_BANNER");  // 4 x 1
  EXPECT_EQ(LifeTitleFactory::GetBestMotivation(career, character, &lastChoice), T::MotivationClanless);
}

TEST_F(LifeTitleTest, FamilyTitleSpeaksOfTheGender) {
  const CareerData career = Career(1300, {T::MotivationFamily});
  CharacterData woman = Character(3);
  woman.gender = Gender::Female;
  EXPECT_EQ(LifeTitleFactory::GetTitle(career, Character(3)).title, "the Son");
  EXPECT_EQ(LifeTitleFactory::GetTitle(career, woman).title, "the Daughter");
}

TEST_F(LifeTitleTest, KingsHaveTheirOwnTitles) {
  const CharacterData king = Character(5, {"tribal_king"});
  CharacterData queen = king;
  queen.gender = Gender::Female;
  // The range runs from the lowest titled glory to a very high one, and a king's title is worth
  // 2000 throughout.
  for (int glory : {1200, 14000, 200000}) {
    EXPECT_EQ(LifeTitleFactory::GetTitle(Career(glory, {T::MotivationHonor}), king).glory, 2000);
  }
  // The king perk itself speaks for Power.
  EXPECT_EQ(LifeTitleFactory::GetTitle(Career(5000), king).title, "the Ambitious King");
  EXPECT_EQ(LifeTitleFactory::GetTitle(Career(5000), queen).title, "the Ambitious Queen");
  // Called directly without a motivation, the table still has an answer for a king: the title in
  // brackets.
  EXPECT_EQ(LifeTitleFactory::GetTitle(std::nullopt, 2, king, Career(5000)), LifeTitle("the [King]", 2000));
}

TEST_F(LifeTitleTest, TableCells) {
  CareerData career = Career(5000);
  const CharacterData plain = Character(5);
  // The lambda holds the career by reference, so the changes to money and tags below take effect
  // in the next call.
  auto title = [&](T m, int tier, const CharacterData& c = Character(5)) {
    return LifeTitleFactory::GetTitle(m, tier, c, career);
  };
  EXPECT_EQ(title(T::MotivationSurvival, 8), LifeTitle("the Shrinking", 2000));
  EXPECT_EQ(title(T::MotivationSurvival, 4), LifeTitle("the Defender", 1000));
  // The blank at the end belongs to the title, and the comparison is exact.
  EXPECT_EQ(title(T::MotivationFamily, 5), LifeTitle("Keeper of the Bloodline ", 2000));
  EXPECT_EQ(title(T::MotivationClanless, 4), LifeTitle("the Champion of the Clanless", 1000));
  EXPECT_EQ(title(T::MotivationClanless, 4, Character(5, {"last_of_a_lost_clan"})), LifeTitle("the Lynx", 1000));
  EXPECT_EQ(title(T::MotivationPagan, 6), LifeTitle("Who Shall Rise Again", 5000));

  // The limits are pinned from both sides: at tier 1 the title changes between 99 and 100 money,
  // at tier 2 between 249 and 250.
  career.money = 99;
  EXPECT_EQ(title(T::MotivationWealth, 1).title, "the Poor");
  career.money = 100;
  EXPECT_EQ(title(T::MotivationWealth, 1).title, "the Unsuccesful");
  career.money = 249;
  EXPECT_EQ(title(T::MotivationWealth, 2).title, "the Silverlust");
  career.money = 250;
  EXPECT_EQ(title(T::MotivationWealth, 2).title, "the Rich");

  career.tags = {T::Trading, T::FarTravel, T::Thief};
  EXPECT_EQ(title(T::MotivationWealth, 1, Character(5, {"trader"})).title, "the Haggler");
  career.tags = {T::Thief, T::Thief, T::Violent, T::Violent};
  EXPECT_EQ(title(T::MotivationWealth, 3, Character(5, {"warrior"})).title, "the Villain");
  career.tags = {T::Thief, T::Thief, T::Thief};
  EXPECT_EQ(title(T::MotivationWealth, 7, Character(5, {"thief"})).title, "the Lord of Thieves");
  // Same tags and tier as the line above, but without the thief perk: the tags alone do not make a
  // Lord of Thieves.
  EXPECT_EQ(title(T::MotivationWealth, 7, plain).title, "Silver-Soul");
}

}  // namespace
}  // namespace kelvard::test
