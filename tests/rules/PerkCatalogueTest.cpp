/*
 * Checks how perk text becomes a catalogue of records and how those records are handed out. Parse
 * reads one perk per line, keeps what it can and returns a fault for each problem; Find looks at
 * the stored record, while Get gives out an independent copy prepared for use. Small hand-written
 * texts cover the format, a temporary resource folder covers loading, and the last tests hold the
 * shipped data to the ids that the rules refer to.
 */
#include <filesystem>
#include <fstream>

#include "RulesTestSupport.h"
#include "rules/ContentReferences.h"
#include "rules/HomeUpgrade.h"

namespace kelvard::test {
namespace {

class PerkCatalogueTest : public RulesTest {};

TEST_F(PerkCatalogueTest, SkipsCommentsAndBlankLinesSilently) {
  PerkCatalogue catalogue;
  // The comment line contains bars that would split it into 6 fields, so it would be reported as a
  // wrong count if it were not skipped first. A line of spaces counts as blank too.
  const auto faults = catalogue.Parse("// a comment|with|many|bars|in|it\n\n" + Line("a", 5, 1, "Damage", "Always") +
                                          "   \n",
                                      "perks.txt");
  EXPECT_TRUE(faults.empty());
  ASSERT_EQ(catalogue.size(), 1u);
  EXPECT_EQ(catalogue.records()[0].id, "a");
}

TEST_F(PerkCatalogueTest, ReadsEveryFieldOfALine) {
  PerkCatalogue catalogue;
  // The 11 fields are id, category, tier, name, effect, condition, two required perks,
  // description, epic cost and version. The doubled backslash puts a backslash and an n into the
  // text, which the parser turns into a real line break.
  catalogue.Parse("noble|5|2|Noble One|Dominance|VsOtherClan|first|second|Proud\\nand tall|15|1.3\n", "perks.txt");
  const Perk* perk = catalogue.Find("noble");
  ASSERT_NE(perk, nullptr);
  EXPECT_EQ(perk->category, Perk::Category::CombatSkill);
  EXPECT_EQ(perk->tier, 2);
  EXPECT_EQ(perk->name, "Noble One");
  EXPECT_EQ(perk->effectType, Perk::EffectType::Dominance);
  EXPECT_EQ(perk->condition, Perk::Condition::VsOtherClan);
  EXPECT_EQ(perk->requiredPerks, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(perk->description, "Proud\nand tall");
  EXPECT_EQ(perk->epicCost, 15);
  EXPECT_EQ(perk->gameVersion, "1.3");
  EXPECT_FLOAT_EQ(perk->strength, 4.0f);  // 1 x 2 x 2
}

TEST_F(PerkCatalogueTest, ToleratesBadNumbersWithTheirDefaults) {
  PerkCatalogue catalogue;
  // The empty category becomes Undefined, "two" becomes tier 1 and "lots" becomes cost 0. Each is
  // reported, but the perk is kept, unlike one with an unknown effect or condition name.
  const auto faults = catalogue.Parse("x||two|X|damage|always|||d|lots|v\n", "perks.txt");
  const Perk* perk = catalogue.Find("x");
  ASSERT_NE(perk, nullptr);
  EXPECT_EQ(perk->category, Perk::Category::Undefined);
  EXPECT_EQ(perk->tier, 1);
  EXPECT_EQ(perk->effectType, Perk::EffectType::Damage);  // letter case ignored
  EXPECT_EQ(perk->condition, Perk::Condition::Always);
  EXPECT_EQ(perk->epicCost, 0);
  EXPECT_EQ(faults.size(), 3u);  // category, tier and epic cost are reported
}

// An effect or condition may be written as its number. 76 is the last accepted condition, and 77
// gives nothing instead of an enum value out of range.
TEST_F(PerkCatalogueTest, NumbersNameEnumValues) {
  EXPECT_EQ(ParseEffectType("18"), Perk::EffectType::NegativeHealth);
  EXPECT_EQ(ParseCondition("76"), Perk::Condition::AgeOld);
  EXPECT_EQ(ParseCondition("77"), std::nullopt);
  EXPECT_EQ(ParseEffectType("Bravery"), std::nullopt);
}

TEST_F(PerkCatalogueTest, ReportsWrongFieldCounts) {
  PerkCatalogue catalogue;
  const auto faults =
      catalogue.Parse("short|5|1|Short|Damage|Always\nlong|5|1|Long|Damage|Always|||d|0|1.0|extra\n", "mine.txt");
  ASSERT_EQ(faults.size(), 2u);
  EXPECT_EQ(faults[0].line, 1);
  EXPECT_EQ(faults[0].message, "incorrect number of fields in mine.txt 6 instead of 11");
  EXPECT_EQ(faults[1].message, "incorrect number of fields in mine.txt 12 instead of 11");
  EXPECT_FALSE(catalogue.Contains("short"));
  ASSERT_TRUE(catalogue.Contains("long"));  // read from its first 11 fields
  EXPECT_EQ(catalogue.Find("long")->gameVersion, "1.0");
}

TEST_F(PerkCatalogueTest, SkipsUnknownNamesAndRepeatedIdsWithAReport) {
  PerkCatalogue catalogue;
  const auto faults = catalogue.Parse(Line("a", 5, 1, "Bravery", "Always") + Line("b", 5, 1, "Damage", "Sometimes") +
                                          Line("c", 5, 1, "Damage", "Always") + Line("c", 5, 2, "Speed", "Always"),
                                      "perks.txt");
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_NE(faults[0].message.find("Bravery"), std::string::npos);
  EXPECT_NE(faults[1].message.find("Sometimes"), std::string::npos);
  EXPECT_EQ(faults[2].line, 4);
  EXPECT_NE(faults[2].message.find("duplicate"), std::string::npos);
  EXPECT_EQ(catalogue.size(), 1u);
  EXPECT_EQ(catalogue.Find("c")->tier, 1);  // the first line wins
}

TEST_F(PerkCatalogueTest, CopiesAreFreshAndRecomputed) {
  UseCatalogue(Line("eq_thing", 0, 2, "Damage", "VsAxe") + Line("skill", 5, 1, "Speed", "Always", "a", "b"));
  const Perk* record = Perk::Find("eq_thing");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->category, Perk::Category::Undefined);

  // The category differs between record and copy: the stored line says Undefined, and Get turns it
  // into Equipment for this id.
  auto first = Perk::Get("eq_thing");
  auto second = Perk::Get("eq_thing");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->category, Perk::Category::Equipment);
  EXPECT_TRUE(first->gameVersion.empty());
  EXPECT_FLOAT_EQ(first->strength, 6.0f);
  // Combat state is written into a perk, so a change to one copy must not reach another copy, a
  // later one or the stored record.
  first->isActive = true;
  EXPECT_FALSE(second->isActive);
  EXPECT_FALSE(Perk::Get("eq_thing")->isActive);
  EXPECT_FALSE(record->isActive);
  EXPECT_EQ(Perk::Get("skill")->requiredPerks, (std::vector<std::string>{"a", "b"}));
}

TEST_F(PerkCatalogueTest, GetOfEmptyOrUnknownIdIsNothing) {
  UseCatalogue(Line("a", 5, 1, "Damage", "Always"));
  EXPECT_FALSE(Perk::Get(""));
  EXPECT_FALSE(Perk::Get("b"));
  EXPECT_TRUE(Perk::Get("a"));
}

TEST_F(PerkCatalogueTest, LoadsEveryTextOfThePerksFolder) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "Perks");
  // Each stream is a temporary that closes at the end of its statement, so the text is on disk
  // before LoadPerks reads it. The root must likewise be set before loading.
  std::ofstream(dir.path() / "Perks" / "a.txt") << Line("one", 5, 1, "Damage", "Always");
  std::ofstream(dir.path() / "Perks" / "b.txt") << "// more\n" << Line("two", 5, 1, "Speed", "Always");
  platform::Resources::SetRoot(dir.path());
  Perk::LoadPerks();
  ASSERT_EQ(Perk::perks().size(), 2u);
  EXPECT_TRUE(Perk::Get("one"));
  EXPECT_TRUE(Perk::Get("two"));
}

// A missing folder is treated as having no perks, not as an error.
TEST_F(PerkCatalogueTest, NoPerkFolderGivesAnEmptyCatalogue) {
  TempDir dir;
  platform::Resources::SetRoot(dir.path());
  Perk::LoadPerks();
  EXPECT_TRUE(Perk::perks().empty());
  EXPECT_FALSE(Perk::Get("elk_clan"));
}

TEST_F(PerkCatalogueTest, DescriptionSpeaksOfTheCharactersGender) {
  UseCatalogue("tok|5|1|T|Damage|Always|||[He] raised [his] axe. [Man] of the north.|0|1\n");
  CharacterData woman;
  woman.gender = Gender::Female;
  // The bracketed words are replaced to suit the character passed in. Without a character the male
  // forms are used.
  EXPECT_EQ(Perk::Get("tok")->GetDescription(&woman), "She raised her axe. Woman of the north.");
  EXPECT_EQ(Perk::Get("tok")->GetDescription(), "He raised his axe. Man of the north.");
}

// ---- the shipped catalogue ----------------------------------------------------------

TEST_F(PerkCatalogueTest, ShippedCatalogueLoadsWithoutFaults) {
  const auto root = ShippedDataRoot() / "Perks";
  // One catalogue takes in all the files, so an id repeated in two different files is reported as
  // a duplicate as well.
  PerkCatalogue all;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    std::ifstream in(entry.path());
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const auto& fault : all.Parse(text, entry.path().filename().string())) {
      ADD_FAILURE() << fault.source << ":" << fault.line << ": " << fault.message;
    }
  }
  // Guards against passing with an empty or nearly empty folder, where the loop would find no
  // faults to report.
  EXPECT_GT(all.size(), 150u);
}

// Ids named elsewhere in the rules are plain strings, so a renamed or deleted perk would go
// unnoticed until it was looked up. The last loop applies the same check to the requirements
// within the catalogue.
TEST_F(PerkCatalogueTest, ShippedCatalogueHoldsEveryNamedId) {
  for (const auto& ref : ContentReferences::PerkIds()) {
    EXPECT_TRUE(Perk::Find(ref.id)) << ref.id << " (" << ref.where << ")";
  }
  for (const auto& ref : ContentReferences::BuildingIds()) {
    const Perk* building = Perk::Find(ref.id);
    // Stops the test here because the next line reads through the pointer.
    ASSERT_TRUE(building) << ref.id;
    EXPECT_EQ(building->category, Perk::Category::Home) << ref.id;
  }
  for (const Perk& perk : Perk::perks()) {
    for (const auto& required : perk.requiredPerks) EXPECT_TRUE(Perk::Find(required)) << perk.id << " needs " << required;
  }
}

TEST_F(PerkCatalogueTest, ShippedCataloguePutsTraitsInTheirCategories) {
  for (const auto& [clan, id] : Perk::clanPerks()) EXPECT_EQ(Perk::Find(id)->category, Perk::Category::Clan) << id;
  for (const auto& [religion, id] : Perk::religionPerks()) {
    // A religion may be mapped to an empty id, in which case there is no perk whose category could
    // be checked.
    if (!id.empty()) {
      EXPECT_EQ(Perk::Find(id)->category, Perk::Category::Religion) << id;
    }
  }
  for (const auto& [personality, id] : Perk::personalityPerks()) {
    EXPECT_EQ(Perk::Find(id)->category, Perk::Category::Personality) << id;
  }
  // Causes and memories come from adventures only.
  for (const char* id : {"for_glory", "for_spite", "tribal_king", "proof_of_wisdom"}) {
    EXPECT_EQ(Perk::Find(id)->category, Perk::Category::Adventure) << id;
  }
  EXPECT_EQ(Perk::Find("for_spite")->name, "For Spite");
  EXPECT_EQ(Perk::Find("flaming_passion")->name, "Flaming Passion");
}

}  // namespace
}  // namespace kelvard::test
