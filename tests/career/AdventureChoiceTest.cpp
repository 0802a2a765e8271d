/*
 * Checks what a story choice does: whether it is shown, what it costs and pays, and which
 * memories, achievements, perks and messages follow. The tests build an AdventureChoice in memory,
 * call it directly and read the effects back from the shared character, career and player
 * statistics. Part one books the id, the tags, the cost and the glory; part two pays silver and
 * items and deals with memories, achievements and the reward message. Tests that read the message
 * first create an AdventureManager and run a frame, so that there is one to receive it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "AdventureTestSupport.h"
#include "career/AdventureManager.h"
#include "online/SocialManager.h"
#include "rules/AutomaticPerkManager.h"
#include "rules/Glory.h"
#include "rules/HomeUpgrade.h"
#include "rules/PerkCatalogue.h"

namespace kelvard::test {
namespace {

using Tag = Adventure::Tag;

// Turns the iterator difference type of std::count into a plain int; a value missing from the list
// gives 0.
int Count(const std::vector<std::string>& list, const std::string& value) {
  return static_cast<int>(std::count(list.begin(), list.end(), value));
}

// Puts each test on the same footing: a living character of level 3 with 100 silver, and a
// SocialManager that achievements can be read from. Later figures rest on these values, such as
// the 70 silver left after a cost of 30.
class AdventureChoiceTest : public AdventureTest {
 protected:
  void SetUp() override {
    // The base goes first, because the lines below overwrite values of the character and the
    // career it works with.
    AdventureTest::SetUp();
    social = &platform::GameObject::Create("Social").AddComponent<SocialManager>();
    social->LoadCompletedV2();
    character().isAlive = true;
    character().level = 3;
    career().money = 100;
  }

  // A catalogue of our own: more silver from a perk and a building.
  void UseFactorPerks() {
    PerkCatalogue catalogue;
    // Parse hands back its complaints as a list, so an empty list means that all three rows were
    // accepted.
    const auto faults = catalogue.Parse(
        "hoarder|5|1|Hoarder|Money|NonCombat|||More silver|0|1.0\n"
        "home_barn|10|1|Barn|Money|NonCombat|||A barn|0|1.0\n"
        "plain|5|1|Plain|Damage|Always|||Nothing special|0|1.0\n",
        "test.txt");
    // The text after << is evaluated just when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(faults.empty()) << faults.front().message;
    // The catalogue is moved into Perk and becomes the one it looks in: Perk::Get then finds
    // home_barn, and the id hoarder carries its Money effect.
    Perk::SetPerks(std::move(catalogue));
  }

  // Points at the component made on the Social object; the fixture does not own it.
  SocialManager* social = nullptr;
};

// Runs every condition twice on the same choice, first unmet and then met. A condition that is
// ignored fails the first check, and one that can't be satisfied fails the second.
TEST_F(AdventureChoiceTest, EachRequirementAndExclusionDecidesWhetherTheChoiceIsShown) {
  struct Case {
    const char* name;
    // Writes one condition into a fresh choice.
    std::function<void(AdventureChoice&)> choice;
    // Changes the character or the career just enough for that condition to hold.
    std::function<void(CharacterData&, CareerData&)> meets;
  };
  // In the tags case a single Honor in the career satisfies both Honor entries, and Brave is not
  // asked for because it stands after Nothing. In the silver case 150 against a requirement of 150
  // is enough. The barn is excluded through exclusionPerk, so buildings count as perks there, and
  // perks of worn items satisfy requirementPerk too.
  const std::vector<Case> cases{
      {"perk as a perk", [](auto& c) { c.requirementPerk = "elk_clan"; }, [](auto& ch, auto&) { ch.perks.push_back("elk_clan"); }},
      {"perk as a worn item's perk", [](auto& c) { c.requirementPerk = "special"; },
       [](auto& ch, auto&) { ch.equipmentPerks.push_back(Perk("special", Perk::Category::Equipment, "Special", "")); }},
      {"gender", [](auto& c) { c.genderSpecific = Gender::Female; }, [](auto& ch, auto&) { ch.gender = Gender::Female; }},
      {"silver", [](auto& c) { c.requirementMoney = 150; }, [](auto&, auto& ca) { ca.money = 150; }},
      {"tags up to the first Nothing", [](auto& c) { c.requirementTags = {Tag::Honor, Tag::Honor, Tag::Nothing, Tag::Brave}; },
       [](auto&, auto& ca) { ca.tags.push_back(Tag::Honor); }},
      {"choice", [](auto& c) { c.requirementChoice = 77; }, [](auto&, auto& ca) { ca.choices.push_back(77); }},
      {"memory", [](auto& c) { c.requirementMemory = "SAUNA"; }, [](auto&, auto& ca) { ca.memories.push_back("SAUNA"); }},
      {"no excluded perk", [](auto& c) { c.exclusionPerk = "home_barn"; },
       [](auto& ch, auto&) { ch.ClearHomeUpgrades(); }},
      {"no excluded choice", [](auto& c) { c.exclusionChoice = 12; }, [](auto&, auto& ca) { std::erase(ca.choices, 12); }},
      {"no excluded tag", [](auto& c) { c.exclusionTag = Tag::Thief; }, [](auto&, auto& ca) { std::erase(ca.tags, Tag::Thief); }},
      {"no excluded memory", [](auto& c) { c.exclusionMemory = "HOME_TREASURE_DUG"; },
       [](auto&, auto& ca) { std::erase(ca.memories, "HOME_TREASURE_DUG"); }},
      {"worn item", [](auto& c) { c.requiredEquipment = "axe_crude"; },
       [](auto& ch, auto&) { ch.selectedEquipment.push_back("axe_crude"); }},
  };
  for (const auto& c : cases) {
    // The starting state is built anew for each case. It holds everything the exclusions forbid
    // (the barn, choice 12, Thief, the dug treasure) and nothing the requirements ask for, so each
    // case begins unmet. Silver starts at 100, below the 150 asked.
    CharacterData who;
    who.gender = Gender::Male;
    who.AddHomeUpgrade(Perk("home_barn", Perk::Category::Home, "Barn", 1, Perk::EffectType::Money, Perk::Condition::NonCombat, ""));
    CareerData life;
    life.money = 100;
    life.choices = {12};
    life.tags = {Tag::Thief};
    life.memories = {"HOME_TREASURE_DUG"};
    AdventureChoice choice;
    c.choice(choice);
    EXPECT_FALSE(choice.RequirementsMet(who, life)) << c.name << ": not yet";
    c.meets(who, life);
    EXPECT_TRUE(choice.RequirementsMet(who, life)) << c.name << " met";
  }
  AdventureChoice blank;
  // A single space, not just an empty text, stands for no item.
  blank.requiredEquipment = " ";
  EXPECT_TRUE(blank.RequirementsMet(CharacterData{}, CareerData{})) << "a blank item needs nothing";
  AdventureChoice poor;
  CareerData broke;
  broke.money = 0;
  EXPECT_TRUE(poor.RequirementsMet(CharacterData{}, broke)) << "a requirement of 0 silver is met with none";
  broke.money = -5;
  EXPECT_FALSE(poor.RequirementsMet(CharacterData{}, broke)) << "and tested even at 0";
}

// The factor 1.5 is chosen because it yields exact halves. 3 gives 4.5 and must become 4, where
// rounding halves upwards would give 5; 5 gives 7.5 and must become 8, where cutting off the
// fraction would give 7.
TEST_F(AdventureChoiceTest, GloryAndSilverTakeTheNearestWholeNumberTiesToEven) {
  UseFactorPerks();
  // A worn item of legend: half again the glory (0.05 a tier).
  Perk famed("famed", Perk::Category::Equipment, "Famed", 10, Perk::EffectType::AllGlory, Perk::Condition::Always, "");
  character().equipmentPerks = {famed};
  // Tier 10 at 0.05 adds 0.5 to the base of 1. The assertion is fatal because the expected 4 and 8
  // below hold for this factor alone.
  ASSERT_FLOAT_EQ(Glory::GetPerkAdventureGloryFactor(character()), 1.5f);
  AdventureChoice choice;
  choice.glory = 3;
  EXPECT_EQ(choice.GloryWithFactor(character()), 4) << "4.5 goes to the even neighbour";
  choice.glory = 5;
  EXPECT_EQ(choice.GloryWithFactor(character()), 8) << "7.5 goes to the even neighbour";

  // Starting values, since the test looks at differences. The choice still carries glory 5, so
  // part one books the same rounded 8 as career glory, as experience and in the player's running
  // total.
  const int glory = career().glory, experience = career().experience, total = m.player->totalStats->totalGlory;
  choice.ApplyPartOne();
  EXPECT_EQ(career().glory - glory, 8);
  EXPECT_EQ(career().experience - experience, 8);
  EXPECT_EQ(m.player->totalStats->totalGlory - total, 8);

  // Silver: perks and buildings count, worn items do not.
  character().perks = {"hoarder"};
  character().AddHomeUpgrade(*Perk::Get("home_barn"));
  // The two strengths are added to 1, not multiplied with each other, and the worn item has no
  // term in the sum.
  const float factor = 1.0f + Perk::GetMaximumEffectStrength(Perk::EffectType::Money, character().perks) +
                       Perk::GetMaximumEffectStrength(Perk::EffectType::Money, character().homeUpgrades);
  // With a factor of 1 the test would pass even if perks and buildings were ignored.
  ASSERT_GT(factor, 1.0f);
  AdventureChoice silver;
  silver.rewardMoney = 30;
  const int money = career().money;
  silver.ApplyPartTwo();
  // The expected sum goes through RoundToInt as well, so the test holds for whatever strengths the
  // two rows produce.
  EXPECT_EQ(career().money - money, platform::math::RoundToInt(factor * 30.0f));
}

TEST_F(AdventureChoiceTest, PartOneRecordsTheChoiceItsTagsAndPaysItsCost) {
  AdventureChoice choice;
  choice.id = 321;
  choice.costMoney = 30;
  // Nothing sits in the middle on purpose: part one skips it and still records the Honor behind
  // it. Requirement tags work differently and end at the first Nothing.
  choice.tags = {Tag::Honor, Tag::Nothing, Tag::Honor};
  ASSERT_TRUE(choice.CanAfford());
  choice.ApplyPartOne();
  EXPECT_EQ(career().choices.back(), 321);
  EXPECT_EQ(std::count(career().tags.begin(), career().tags.end(), Tag::Honor), 2) << "repeats count";
  EXPECT_EQ(std::count(career().tags.begin(), career().tags.end(), Tag::Nothing), 0);
  EXPECT_EQ(career().money, 70);

  // 70 silver are left, so 71 is out of reach while 70 is allowed: a choice may take the last
  // coin.
  choice.costMoney = 71;
  EXPECT_FALSE(choice.CanAfford());
  choice.costMoney = 70;
  EXPECT_TRUE(choice.CanAfford());

  // The flow's default choices change nothing.
  const CareerData before = career();
  for (const int id : {-1, -2}) {
    // An ordinary id such as 321 is added to the career's choices, whereas -1 and -2 must leave
    // that list as it was.
    AdventureChoice none;
    none.id = id;
    none.Apply();
  }
  EXPECT_EQ(career().choices, before.choices);
  EXPECT_EQ(career().tags, before.tags);
  EXPECT_EQ(career().memories, before.memories);
  EXPECT_EQ(career().money, before.money);
}

// Some memory names trigger more than an entry in the list, and each block tries one of them
// through part two.
TEST_F(AdventureChoiceTest, MemoriesWithBehaviour) {
  AdventureChoice burn;
  burn.memory = "BURNED_PAGAN_PART";
  burn.ApplyPartTwo();
  EXPECT_EQ(career().memories, std::vector<std::string>{"BURNED_PAGAN_PART"});
  // The first burning adds its own entry and nothing else. The second adds the entry again and,
  // with it, BURNED_CHOICE_MADE and the PAGAN total, while the WORLDLY total stays out.
  burn.ApplyPartTwo();
  EXPECT_EQ(Count(career().memories, "BURNED_PAGAN_PART"), 2);
  EXPECT_EQ(Count(career().memories, "BURNED_CHOICE_MADE"), 1);
  EXPECT_EQ(Count(career().memories, "BURNED_PAGAN_ALL"), 1);
  EXPECT_EQ(Count(career().memories, "BURNED_WORLDLY_ALL"), 0);

  character().aging = 3;
  AdventureChoice fountain;
  fountain.memory = "FOUNTAIN_OF_YOUTH";
  fountain.ApplyPartTwo();
  EXPECT_EQ(character().aging, 0);
  // Aging is raised again by hand, since a value still at 0 could not show whether the second
  // drink did anything.
  character().aging = 2;
  fountain.ApplyPartTwo();
  EXPECT_EQ(character().aging, 2) << "young again only once";

  // The raid needs something to take: with no building the checks for empty lists would pass
  // without it. Both the buildings and their ids must go, and the raid itself is not remembered.
  character().AddHomeUpgrade(*Perk::Get(HomeUpgrade::GetDefaultBuildings().front().id));
  ASSERT_FALSE(character().homeUpgrades.empty());
  AdventureChoice raid;
  raid.memory = "HOME_RAIDED";
  raid.ApplyPartTwo();
  EXPECT_TRUE(character().homeUpgrades.empty());
  EXPECT_TRUE(character().homeUpgradesIds().empty());
  EXPECT_EQ(Count(career().memories, "HOME_RAIDED"), 0);

  // Unlike the raid, retirement stays in the memories, and it ends the life that the set-up began
  // with isAlive true.
  AdventureChoice retire;
  retire.memory = "RETIREMENT";
  retire.glory = 40;
  retire.ApplyPartTwo();
  EXPECT_FALSE(character().isAlive);
  EXPECT_EQ(Count(career().memories, "RETIREMENT"), 1);
}

// The parts follow a fixed order (glory, silver, then perks) and are joined by commas. With
// nothing to tell the result is nullopt, not an empty sentence.
TEST_F(AdventureChoiceTest, RewardTextNamesGlorySilverItemAndPerks) {
  AdventureChoice choice;
  choice.glory = 10;
  choice.rewardMoney = 30;
  EXPECT_EQ(choice.GetRewardText({}), "You gained 10 Glory, 30 Silver Coins");
  const Perk perk("brave_heart", Perk::Category::Adventure, "Brave Heart", "");
  EXPECT_EQ(AdventureChoice{}.GetRewardText({&perk}), "You gained perk: Brave Heart");
  EXPECT_EQ(choice.GetRewardText({&perk}), "You gained 10 Glory, 30 Silver Coins, perk: Brave Heart");
  EXPECT_EQ(AdventureChoice{}.GetRewardText({}), std::nullopt);

  const std::string item = Equipment::itemIds().front();
  // The item must start out locked, because the text names an item just while the account lacks
  // it.
  ASSERT_FALSE(EquipmentPersistentData::IsUnlocked(item));
  AdventureChoice gift;
  gift.rewardEquipmentId = item;
  // Asking for the text has a side effect: it unlocks the item. That is why the same call returns
  // nullopt further down.
  const auto first = gift.GetRewardText({});
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, "You gained " + Equipment::GetEquipmentPerk(item)->name);
  EXPECT_TRUE(EquipmentPersistentData::IsUnlocked(item));
  EXPECT_EQ(gift.GetRewardText({}), std::nullopt) << "an item the account has is given without a word";
}

TEST_F(AdventureChoiceTest, AnItemTheCatalogueDoesNotKnowIsStillGivenAndTheRestNamed) {
  auto& flow = platform::GameObject::Create("Flow").AddComponent<AdventureManager>();
  // The frame lets the new component start; the next line confirms that Instance() points to it
  // before its message is read.
  Engine().RunFrames(1);
  ASSERT_EQ(AdventureManager::Instance(), &flow);
  AdventureChoice gift;
  gift.id = 888;
  gift.rewardEquipmentId = "amulet_of_nowhere";
  gift.rewardMoney = 12;
  // Created before the call, so that the line logged by part two is caught.
  LogCapture log;
  gift.ApplyPartTwo();
  EXPECT_NE(std::find(character().equipment.begin(), character().equipment.end(), "amulet_of_nowhere"),
            character().equipment.end());
  EXPECT_TRUE(EquipmentPersistentData::IsUnlocked("amulet_of_nowhere"));
  // The unknown item has no name to show, so it is left out of the sentence while the silver is
  // still told.
  EXPECT_EQ(flow.message(), "You gained 12 Silver Coins");
  EXPECT_TRUE(log.Contains("Reward item amulet_of_nowhere of choice 888 is not in the catalogue"));
}

TEST_F(AdventureChoiceTest, ANewRewardItemIsNamedThoughGivingItSavesAndUnlocksIt) {
  auto& flow = platform::GameObject::Create("Flow").AddComponent<AdventureManager>();
  Engine().RunFrames(1);
  const std::string item = Equipment::itemIds().back();
  ASSERT_FALSE(EquipmentPersistentData::IsUnlocked(item));
  AdventureChoice gift;
  gift.rewardEquipmentId = item;
  // Giving the item unlocks it, and the text names locked items, so part two has to settle the
  // wording before the item counts as owned.
  gift.ApplyPartTwo();
  EXPECT_EQ(flow.message(), "You gained " + Equipment::GetEquipmentPerk(item)->name);
  EXPECT_TRUE(EquipmentPersistentData::IsUnlocked(item));
  // The item is the sole reward, so the second call has nothing to tell and the first message
  // stays in place.
  gift.ApplyPartTwo();
  EXPECT_EQ(flow.message(), "You gained " + Equipment::GetEquipmentPerk(item)->name) << "no second line the second time";
}

TEST_F(AdventureChoiceTest, ChoicesReportTheirAchievements) {
  using A = SocialManager::Achievement;
  // Sets nothing but the id, so whatever follows is triggered by the id alone.
  const auto taken = [](int id) {
    AdventureChoice c;
    c.id = id;
    c.ApplyPartTwo();
  };
  // Choices 155 and 157 feed the same counter. The achievement is still open at 1 and completed at
  // 2.
  taken(155);
  EXPECT_EQ(m.player->totalStats->eternalTournamentCount, 1);
  EXPECT_FALSE(social->IsAchievementCompleted(A::EternalTournamentVeteran));
  taken(157);
  EXPECT_EQ(m.player->totalStats->eternalTournamentCount, 2);
  EXPECT_TRUE(social->IsAchievementCompleted(A::EternalTournamentVeteran));
  for (const auto& [id, achievement] : std::vector<std::pair<int, A>>{{210, A::BrotherInLaw}, {548, A::RuneSinger},
                                                                       {1279, A::Thickwood}, {1332, A::RuinedVillage},
                                                                       {1340, A::ForeignStronghold}, {1419, A::LynxBanner}}) {
    // Checked right before the choice is taken, so that the completion can be put down to this id
    // and not to an earlier one.
    EXPECT_FALSE(social->IsAchievementCompleted(achievement));
    taken(id);
    EXPECT_TRUE(social->IsAchievementCompleted(achievement)) << id;
  }
  // Here the memory, not the id, is what gets reported.
  AdventureChoice married;
  married.memory = "MARRIED_FALLOW";
  married.ApplyPartTwo();
  // completedParts() is an optional, so it must hold a list before it is dereferenced below.
  ASSERT_TRUE(social->completedParts().has_value());
  EXPECT_EQ(Count(*social->completedParts(), "MARRIED_FALLOW"), 1);
}

TEST_F(AdventureChoiceTest, AutomaticPerksOfTheChoiceAreGrantedAndNamed) {
  // A motivation taken often enough grants its perk.
  const auto& motivations = AutomaticPerkManager::motivationPerks();
  ASSERT_FALSE(motivations.empty());
  // Takes the first entry of the table instead of a fixed name, so the test follows the table when
  // its perks change.
  const Tag tag = motivations.begin()->first;
  const std::string perkId = motivations.begin()->second;
  AdventureChoice cause;
  cause.tags = std::vector<Tag>{tag};
  auto& flow = platform::GameObject::Create("Flow").AddComponent<AdventureManager>();
  Engine().RunFrames(1);
  // Each round adds the tag once more. The limit of 30 makes a perk that is not granted fail at
  // the assertion below instead of looping on. Stopping at once matters, because the message must
  // still be that of the granting round.
  for (int i = 0; i < 30 && std::find(character().perks.begin(), character().perks.end(), perkId) == character().perks.end(); ++i) {
    cause.ApplyPartOne();
    cause.ApplyPartTwo();
  }
  ASSERT_NE(std::find(character().perks.begin(), character().perks.end(), perkId), character().perks.end());
  EXPECT_NE(flow.message().find("perk: " + Perk::Get(perkId)->name), std::string::npos) << flow.message();
}

}  // namespace
}  // namespace kelvard::test
