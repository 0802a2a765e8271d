/*
 * Checks what is told and shown once a character has died. FuneralTest runs a Funeral without its
 * scene and compares the obituary, the statistics, the tag ranking and the graveyard lists with
 * records it edits on the controller. FuneralSceneTest lets a character die, loads the shipped
 * funeral scene and walks through its pages by pressing buttons. The records must be in place
 * before the frame in which the Funeral starts, because it picks them up then; in FuneralTest it
 * shares them, so later edits are seen at once.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "career/CareerTestSupport.h"
#include "career/FlowTestSupport.h"
#include "career/Funeral.h"
#include "career/GraveyardView.h"
#include "combat/Shield.h"
#include "combat/Weapon.h"
#include "core/Graveyard.h"
#include "platform/engine/Camera.h"
#include "platform/engine/SceneManager.h"
#include "platform/gui/CanvasGroup.h"
#include "platform/gui/Text.h"
#include "platform/gui/UiQuery.h"
#include "rules/Aging.h"
#include "rules/Glory.h"
#include "rules/Perk.h"

namespace kelvard::test {
namespace {

// A closing newline adds no row, but blank lines inside the text are kept: "a\n\nb\n" gives a, an
// empty row and b. An empty text gives no rows at all, so front() and back() need a text with
// content.
std::vector<std::string> Rows(const std::string& text) {
  std::vector<std::string> rows;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

// The result of Get is dereferenced unchecked, so the id must exist and LoadPerks must have run.
std::string PerkName(const std::string& id) { return Perk::Get(id)->name; }

// The Funeral here sits on a bare object without the scene's labels and canvas groups, so these
// tests read returned texts and plain fields.
class FuneralTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The data root is filled before the engine opens it, and the perks are loaded through that
    // engine afterwards.
    FillCareerDataRoot(root_.path());
    Engine(root_.path());
    Perk::LoadPerks();
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
    engine_->RunFrames(1);
    auto content = std::make_unique<FakeContent>();
    // AdventureManager takes ownership in the next line; the raw pointer lets FightChoice add
    // records later.
    content_ = content.get();
    AdventureManager::SetContent(std::move(content));
    // Holds the last choice, which CreateMainText uses when it is called without an argument.
    flow_ = &platform::GameObject::Create("Flow").AddComponent<AdventureManager>();
    funeral_ = &platform::GameObject::Create("Funeral").AddComponent<Funeral>();
    engine_->RunFrames(1);  // the funeral takes the current records when it starts
    // Compares the pointers, not the contents. The tests change the records after this point and
    // count on the funeral holding the same object.
    ASSERT_EQ(funeral_->character, character());
  }
  void TearDown() override {
    AdventureManager::SetContent(nullptr);
    CoreTest::TearDown();
  }
  std::shared_ptr<CharacterData> character() { return m_.controller->characterData; }
  std::shared_ptr<CareerData> career() { return m_.controller->careerData; }
  CombatStats& combat() { return *career()->combatStats; }

  // Clan and religion are set both as enum values and as perks, and the two must agree, since the
  // obituary's opening uses the perks' names. 120 glory lies above the limit of 50 for having any,
  // and 150 silver falls into the considerable band.
  void MakeElkPagan(Gender gender) {
    character()->gender = gender;
    character()->level = 4;
    character()->clan = Clan::Elk;
    character()->religion = Religion::Pagan;
    character()->perks = {"elk_clan", "pagan"};
    character()->aging = 0;
    career()->glory = 120;
    career()->money = 150;
  }
  // A fight choice against a named opponent at the hillfort, during an adventure of the player record.
  AdventureChoice FightChoice(const std::string& opponentName) {
    // Three links have to match for the obituary to find its words: characterId 77 leads to the
    // opponent, lastAdventureId 5 to the adventure's name, and the CombatHillfort tag to the
    // place. The numbers themselves are free.
    CharacterData opponent;
    opponent.name = opponentName;
    content_->characters[77] = opponent;
    AdventureEntryPoint entry;
    entry.adventureName = "The Feud at the Ford";
    content_->entryPoints[5] = entry;
    m_.player->playerData->lastAdventureId = 5;
    AdventureChoice choice;
    choice.id = 901;
    choice.characterId = 77;
    choice.tags = {Adventure::Tag::CombatHillfort, Adventure::Tag::Nothing, Adventure::Tag::Nothing};
    return choice;
  }

  TempDir root_;
  Managers m_;
  FakeContent* content_ = nullptr;
  AdventureManager* flow_ = nullptr;
  Funeral* funeral_ = nullptr;
};

TEST_F(FuneralTest, TheObituaryTellsHowAManAndAWomanLivedAndDied) {
  // his and him are separate columns because they differ for a man, while both become "her" for a
  // woman.
  const struct {
    Gender gender;
    std::string he, He, his, him;
  } cases[] = {{Gender::Male, "he", "He", "his", "him"}, {Gender::Female, "she", "She", "her", "her"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.gender));
    MakeElkPagan(c.gender);
    // The memory brings the sentence about the journey, the tag the one about the marriage.
    career()->memories = {"MIKLAGARD"};
    career()->tags = {Adventure::Tag::Married};
    flow_->LastChoice(std::make_shared<AdventureChoice>(FightChoice("Harald Greycloak")));
    // No argument, so the choice given to flow_ above is used. Each record shows up once: 120 as
    // the glory description, 150 silver as considerable Wealth, aging 0 as the age title, and the
    // fight as the closing sentence, which starts with a space after its newline.
    EXPECT_EQ(funeral_->CreateMainText(),
              "Level 4 " + PerkName("elk_clan") + " " + PerkName("pagan") + "\nhas joined the company of " + c.his +
                  " ancestors.\n\n" + c.He + " died with " + Glory::GetGloryDescription(120) + " Glory at " +
                  Aging::GetAgeTitle(0) + ", and took considerable Wealth with " + c.him + " to the grave.\n" + c.He +
                  " travelled as far as Miklagard.\n" + c.He + " was married, and " + c.he +
                  " died fighting.\n " + c.He + " was killed by Harald Greycloak at the Hillfort during The Feud at the Ford.");
  }
}

TEST_F(FuneralTest, TheObituaryOpensWithClanAndFaithAndEndsWithoutALastChoice) {
  MakeElkPagan(Gender::Male);
  // With neither clan nor faith the opening says warrior, with a clan alone it adds member, and
  // with a faith alone it gives just the faith's name. The case with both is covered by the
  // obituary test above.
  const struct {
    Clan clan;
    Religion religion;
    std::vector<std::string> perks;
    std::string firstLine;
  } cases[] = {
      {Clan::Clanless, Religion::Worldly, {"clanless", "worldly"}, "Level 4 warrior"},
      {Clan::Elk, Religion::Worldly, {"elk_clan", "worldly"}, "Level 4 " + PerkName("elk_clan") + " member"},
      {Clan::Clanless, Religion::Christian, {"clanless", "christian"}, "Level 4 " + PerkName("christian")},
  };
  for (const auto& c : cases) {
    character()->clan = c.clan;
    character()->religion = c.religion;
    character()->perks = c.perks;
    // An explicit nullptr means that there was no last choice; the one held by the flow is not
    // looked up.
    EXPECT_EQ(Rows(funeral_->CreateMainText(nullptr)).front(), c.firstLine);
  }
  // Without a last choice the paragraph ends after the deeds.
  career()->memories = {"COURT_OF_COLD_CADAVERS", "LYNX_BANNER"};
  const auto rows = Rows(funeral_->CreateMainText(nullptr));
  // Row 0 holds the level, row 1 the company joined. The Court memory takes the place of the
  // ancestors there.
  EXPECT_EQ(rows[1], "has joined the Court of Cold Cadavers.");
  EXPECT_EQ(rows.back(), "He retrieved the Lynx banner.");
}

TEST_F(FuneralTest, GloryBelowFiftyIsNoGloryAndAGenericFoeHasNoName) {
  MakeElkPagan(Gender::Male);
  // 49 and 50 stand on either side of the limit, so 50 is the first value that earns a
  // description.
  career()->glory = 49;
  EXPECT_NE(funeral_->CreateMainText(nullptr).find("He died without Glory at "), std::string::npos);
  career()->glory = 50;
  EXPECT_NE(funeral_->CreateMainText(nullptr).find("He died with " + Glory::GetGloryDescription(50) + " Glory at "),
            std::string::npos);

  // A leading underscore marks a generic opponent. The sentence then drops "by" and the name but
  // keeps the place and the adventure.
  const AdventureChoice generic = FightChoice("_bandit");
  const std::string text = funeral_->CreateMainText(&generic);
  EXPECT_NE(text.find("\nHe died fighting.\n He was killed at the Hillfort during The Feud at the Ford."), std::string::npos)
      << text;

  // Without a fight the last choice's memory decides the ending, so the same record serves for
  // both cases.
  AdventureChoice retired;
  retired.memory = "RETIREMENT";
  EXPECT_TRUE(funeral_->CreateMainText(&retired).ends_with("\nHe died of old age."));
  retired.memory = "FINAL_PILGRIMAGE";
  EXPECT_TRUE(funeral_->CreateMainText(&retired).ends_with("\nHe went to the Holy Land and never returned."));
}

TEST_F(FuneralTest, WealthWordsFollowTheSilver) {
  // Each band is tested at its edges: 9 is still no wealth and 10 is some, 2499 is too much and
  // 2500 legendary. The lower edge belongs to the band, and a debt such as -5 counts as none.
  const std::pair<int, const char*> cases[] = {{-5, "no"},           {9, "no"},           {10, "some"},
                                               {99, "some"},         {100, "considerable"}, {199, "considerable"},
                                               {200, "abundant"},    {499, "abundant"},   {500, "immense"},
                                               {999, "immense"},     {1000, "too much"},  {2499, "too much"},
                                               {2500, "legendary"}};
  for (const auto& [silver, word] : cases) EXPECT_EQ(Funeral::GetWealthTitle(silver), word) << silver;
}

TEST_F(FuneralTest, TheStatisticsPageHasATitleAndAValueForEachRow) {
  career()->victories = 3;
  career()->glory = 640;
  career()->money = 75;
  career()->choices = {1, 2, 3, 4, 5};
  // Brave occurs twice and Cruel once. CombatForest also occurs once, and earlier than Cruel, but
  // fight tags do not rank, so the third place stays Nothing.
  career()->tags = {Adventure::Tag::Brave, Adventure::Tag::CombatForest, Adventure::Tag::Brave, Adventure::Tag::Cruel};
  // The array is indexed by the numeric value of Clan; clans not set here are expected as 0.
  career()->defeatedClans[static_cast<int>(Clan::Eagle)] = 2;
  career()->defeatedClans[static_cast<int>(Clan::Darkness)] = 1;
  CombatStats& c = combat();
  c.maxGlory = 210;
  c.maxGloryOpponent = "Ulf";
  c.attacksFast = 6;
  c.attacksPower = 2;
  c.hitsFast = 3;
  c.hitsPower = 2;  // 5 of 8: 62.5 % rounds to the even 62
  // Careful power hits lead with 4 against 1 bash, which also makes the 5 hits received in total.
  c.hitsReceivedCPower = 4;
  c.hitsReceivedBash = 1;
  c.wounds = 2;
  c.woundsInflicted = 5;
  c.killHitDamage = 31;
  c.matchTimeMin = 12;
  // 100 seconds are expected as an average of 25, so the divisor is four, one more than the three
  // victories set above.
  c.matchTimeTotal = 100;
  c.matchTimeMax = 40;
  c.maxMovement = 18;
  c.movement = 44;

  const auto titles = Rows(Funeral::CreateStatsTitles());
  const auto values = Rows(funeral_->CreateStatsData());
  // The sizes are asserted first because the loop below indexes both lists. Titles and values are
  // separate texts matched by row number alone, so a row added to one of them shifts everything
  // after it.
  ASSERT_EQ(titles.size(), static_cast<size_t>(Funeral::kStatsRows));
  ASSERT_EQ(values.size(), titles.size());
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Victories: ", "3"},
      {"Glory: ", "640"},
      {"Wealth: ", "75 Silver Coins"},
      {"Choices made: ", "5"},
      {"Best Glory from a fight: ", "210"},
      {"Best Glory opponent: ", "Ulf"},
      {"1st most acquired tag: ", "Brave"},
      {"2nd most acquired tag: ", "Cruel"},
      {"3rd most acquired tag: ", "Nothing"},
      {"Times hit opponent: ", "5"},
      {"Accuracy: ", "62%"},
      {"Hits received: ", "5"},
      {"Favorite Attack: ", "Fast Attack"},
      {"Most common hit received: ", "Careful Power Attack"},
      {"Wounds received: ", "2"},
      {"Wounds inflicted: ", "5"},
      {"Highest kill hit damage: ", "31"},
      {"Shortest fight: ", "12s"},
      {"Average fight length: ", "25s"},
      {"Longest fight: ", "40s"},
      {"Most movement in a fight: ", "18m"},
      {"Total fight movement: ", "44m"},
      {"Elks defeated: ", "0"},
      {"Eagles defeated: ", "2"},
      {"Bears defeated: ", "0"},
      {"Clanless defeated: ", "0"},
      {"Foreigners defeated: ", "0"},
      {"Darkness defeated: ", "1"},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(titles[i], expected[i].first) << i;
    EXPECT_EQ(values[i], expected[i].second) << expected[i].first;
  }
}

TEST_F(FuneralTest, TheMostAcquiredTagsRankByCountAndTiesKeepTheirFirstOccurrence) {
  using T = Adventure::Tag;
  // best has three places, filled up with Nothing when fewer tags qualify. In the fifth case
  // Thief, Honor and Liar each occur twice and rank in the order they first appear, ahead of
  // Family with one. In the last, two CombatHillfort tags do not count, which leaves Married
  // alone.
  const struct {
    std::vector<T> tags;
    std::array<T, 3> best;
  } cases[] = {
      {{}, {T::Nothing, T::Nothing, T::Nothing}},
      {{T::CombatForest, T::CombatHome, T::CombatRandom}, {T::Nothing, T::Nothing, T::Nothing}},
      {{T::Honor, T::Cruel, T::Cruel, T::Brave, T::Brave, T::Brave}, {T::Brave, T::Cruel, T::Honor}},
      {{T::Honor, T::Cruel, T::Brave, T::Thief}, {T::Honor, T::Cruel, T::Brave}},
      {{T::Thief, T::Honor, T::Honor, T::Thief, T::Liar, T::Liar, T::Family}, {T::Thief, T::Honor, T::Liar}},
      {{T::Married, T::CombatHillfort, T::CombatHillfort, T::Married}, {T::Married, T::Nothing, T::Nothing}},
  };
  for (const auto& c : cases) {
    career()->tags = c.tags;
    EXPECT_EQ(funeral_->GetMostAcquiredTags(), c.best);
  }
}

TEST_F(FuneralTest, TheFavouriteAttackTakesTheEarlierKindOnATie) {
  // A later kind has to beat an earlier one outright. {0, 1, 4, 4, 4} therefore gives Power
  // Attack, the first to reach 4, and five zeros leave the first kind, Shield Bash.
  const struct {
    std::array<int, 5> counts;  // bash, fast, power, careful fast, careful power
    const char* name;
  } cases[] = {
      {{0, 0, 0, 0, 0}, "Shield Bash"},          {{2, 2, 2, 2, 2}, "Shield Bash"},
      {{1, 3, 3, 0, 0}, "Fast Attack"},          {{0, 1, 4, 4, 4}, "Power Attack"},
      {{0, 0, 0, 5, 4}, "Careful Attack"},       {{1, 1, 1, 1, 2}, "Careful Power Attack"},
  };
  for (const auto& c : cases) {
    CombatStats& s = combat();
    // The same counts go into attacks made and hits received, because both questions follow the
    // same order and the same tie rule.
    s.attacksBash = c.counts[0], s.attacksFast = c.counts[1], s.attacksPower = c.counts[2];
    s.attacksCFast = c.counts[3], s.attacksCPower = c.counts[4];
    s.hitsReceivedBash = c.counts[0], s.hitsReceivedFast = c.counts[1], s.hitsReceivedPower = c.counts[2];
    s.hitsReceivedCFast = c.counts[3], s.hitsReceivedCPower = c.counts[4];
    EXPECT_EQ(funeral_->GetFavoriteAttack(), c.name);
    EXPECT_EQ(funeral_->GetMostHitBy(), c.name);
  }
  // Assigns through the reference, so the funeral's career keeps its CombatStats object and sees
  // the zeros. Row 10 is the Accuracy row.
  combat() = CombatStats{};
  EXPECT_EQ(Rows(funeral_->CreateStatsData())[10], "0%") << "no attacks: no accuracy";
}

// ---- the graveyard lists -----------------------------------------------------------------------------------------

CharacterMemory Life(const std::string& name, int glory, Clan clan, int day) {
  // day is a day of March 2026, so it has to lie between 1 and 31.
  auto character = std::make_shared<CharacterData>();
  character->name = name;
  character->clan = clan;
  auto career = std::make_shared<CareerData>();
  career->glory = glory;
  career->title.title = "the Bold";
  CharacterMemory memory(character, career);
  // Made from local_days, with no time zone conversion that could move the printed date by a day.
  memory.TimeOfDeath = datetime::LocalTime{std::chrono::local_days{std::chrono::year{2026} / 3 / day}};
  return memory;
}

TEST_F(FuneralTest, TheGraveyardBoardListsTheTenBestAndTheBestOfAClan) {
  std::vector<CharacterMemory> lives;
  // Glory falls from 1200 for Life0 to 100 for Life11. Odd numbers are Bears, which makes six of
  // them, and the day of death is the number plus one.
  for (int i = 0; i < 12; ++i) lives.push_back(Life("Life" + std::to_string(i), 1200 - 100 * i, i % 2 ? Clan::Bear : Clan::Elk, i + 1));
  lives.insert(lives.begin() + 1, Life("Twin", 1200, Clan::Elk, 20));  // equal glory keeps the stored order
  lives.insert(lives.begin() + 2, CharacterMemory("not a life"));        // unreadable: no date to show
  ASSERT_FALSE(lives[2].isValid);

  const auto all = Rows(GraveyardView::AllText(lives));
  // Fourteen entries are stored, but the list is cut to its fixed length.
  ASSERT_EQ(all.size(), GraveyardView::kListLength);
  EXPECT_EQ(all[0], "Life0 the Bold, 1200 Glory, 3/1/2026");
  EXPECT_EQ(all[1], "Twin the Bold, 1200 Glory, 3/20/2026");
  // Twin takes the second row and the unreadable entry takes none, so Life8 lands on index 9 with
  // 1200 - 800 = 400 glory and day 9.
  EXPECT_EQ(all[9], "Life8 the Bold, 400 Glory, 3/9/2026");

  const auto bears = Rows(GraveyardView::ClanText(lives, Clan::Bear));
  ASSERT_EQ(bears.size(), 6u);
  // The clan list separates its parts with dashes and leaves out the word Glory, unlike the full
  // list.
  EXPECT_EQ(bears[0], "Life1 the Bold - 1100 - 3/2/2026");
  // Without a matching life the text is empty, with no heading or placeholder.
  EXPECT_EQ(GraveyardView::ClanText(lives, Clan::Eagle), "");
  EXPECT_EQ(GraveyardView::AllText({}), "");
}

TEST_F(FuneralTest, TheFuneralGraveyardPageListsEveryReadableLifeByGlory) {
  // The funeral is not given this object; the lives reach it through what Graveyard keeps beyond a
  // single instance.
  Graveyard graveyard;
  for (const auto& [name, glory] : {std::pair{"Asa", 300}, {"Bjorn", 900}, {"Cnut", 300}}) {
    auto character = std::make_shared<CharacterData>();
    character->name = name;
    // Adding the first letter's code keeps the ids apart when the glory is equal: 300 + 65 = 365
    // for Asa and 300 + 67 = 367 for Cnut.
    character->id = glory + name[0];
    auto career = std::make_shared<CareerData>();
    career->glory = glory;
    ASSERT_TRUE(graveyard.AddCharacter(character, career));
  }
  funeral_->FillGraveyard();
  // The two with 300 glory stay in the order they were added. Names and glories are separate
  // columns, so both texts need the same number of lines.
  EXPECT_EQ(funeral_->graveyardNames, "Bjorn\nAsa\nCnut\n");
  EXPECT_EQ(funeral_->graveyardGlories, "900 Glory\n300 Glory\n300 Glory\n");
}

// ---- the scene -------------------------------------------------------------------------------------------------

class FuneralSceneTest : public CoreTest {
 protected:
  // Copies the shipped assets next to the small test data, so the real scene can be loaded from
  // the temporary root.
  void SetUp() override {
    CoreTest::SetUp();
    namespace fs = std::filesystem;
    FillCareerDataRoot(root_.path());
    for (const char* folder : {"Models", "CharacterModels", "Animations", "Materials"}) {
      const fs::path from = ShippedDataRoot() / folder;
      // A folder that is not there is skipped, since copying it would throw.
      if (fs::exists(from)) fs::copy(from, root_.path() / folder, fs::copy_options::recursive);
    }
    // copy_file creates no folders and overwrites nothing by default, so the root must already
    // have a Scenes folder without this file in it.
    fs::copy_file(ShippedDataRoot() / "Scenes" / "Funeral-1.json", root_.path() / "Scenes" / "Funeral-1.json");
    // The scene that New Game leads to.
    WriteScene(root_.path(), "MainMenu", 2);
    Engine(root_.path());
    Perk::LoadPerks();
    m_ = MakeManagers();
    Player::Load();
    FinishSplash();
    engine_->RunFrames(1);
    // Name, title and glory are complete before Die is called, because the graveyard page is
    // expected to show them.
    m_.controller->characterData->name = "Sigrid";
    m_.controller->characterData->gender = Gender::Female;
    m_.controller->careerData->title.title = "the Unyielding";
    m_.controller->careerData->glory = 730;
    m_.controller->careerData->victories = 4;
    // Comes before the scene load: when the Funeral starts, this life must already be over and
    // among the dead.
    m_.player->Die(730);
    platform::SceneManager::LoadScene(Funeral::GetFuneralScene());
    engine_->RunFrames(3);
    funeral_ = platform::GameObject::FindObjectsOfType<Funeral>().front();
  }
  TempDir root_;
  Managers m_;
  Funeral* funeral_ = nullptr;
};

TEST_F(FuneralSceneTest, TheObituaryShowsAndTheButtonsComeWithATapOnTheBackground) {
  ASSERT_NE(funeral_, nullptr);
  EXPECT_EQ(funeral_->titleLabel->text, "Sigrid the Unyielding");
  EXPECT_EQ(funeral_->gloryLabel->text, "730 Glory, 4 Victories");
  EXPECT_NE(funeral_->deathScreenLabel->text.find("has joined the company of her ancestors."), std::string::npos);
  EXPECT_EQ(funeral_->menuState, Funeral::MenuState::Character);
  EXPECT_EQ(funeral_->graveyardNamesLabel->text, "Sigrid the Unyielding\n") << "she rests among the dead";
  EXPECT_EQ(funeral_->graveyardGloriesLabel->text, "730 Glory\n");
  EXPECT_EQ(Player::GetPlayerData()->playerState, PlayerData::State::Funeral);
  ASSERT_TRUE(funeral_->warrior) << "the dead lie on the pyre";
  EXPECT_FALSE(funeral_->warrior->IsAlive());
  // Warrior, weapon and shield each hang under a place of their own in the scene, so the weapons
  // lie apart from the body.
  EXPECT_EQ(funeral_->warrior->transform().parent(), &funeral_->warriorPos->transform());
  ASSERT_TRUE(funeral_->warrior->weapon && funeral_->warrior->shield);
  EXPECT_EQ(funeral_->warrior->weapon->transform().parent(), &funeral_->weaponPos->transform());
  EXPECT_EQ(funeral_->warrior->shield->transform().parent(), &funeral_->shieldPos->transform());

  // The buttons start hidden: nothing but the background answers.
  EXPECT_FALSE(platform::ui::PressButton("Statistics"));
  ASSERT_TRUE(platform::ui::PressButton("Tap for more"));
  // The buttons fade in, so frames have to pass before the alpha reaches 1.
  engine_->RunFrames(30);
  EXPECT_TRUE(funeral_->buttonsCanvasGroup->interactable);
  EXPECT_FLOAT_EQ(funeral_->buttonsCanvasGroup->alpha, 1.0f);

  ASSERT_TRUE(platform::ui::PressButton("Statistics"));
  // Changing the page takes time too; the checks on label and background come after these frames.
  engine_->RunFrames(60);
  EXPECT_EQ(funeral_->menuState, Funeral::MenuState::Stats);
  EXPECT_EQ(funeral_->statsScreenLabel->text, Funeral::CreateStatsTitles());
  EXPECT_EQ(platform::Camera::main()->backgroundColor, (platform::Color{0, 0, 0, 1}));
  EXPECT_FALSE(platform::ui::PressButton("New Game")) << "only the obituary page offers a new game";
  ASSERT_TRUE(platform::ui::PressButton("Back"));
  engine_->RunFrames(2);
  EXPECT_EQ(funeral_->menuState, Funeral::MenuState::Character);
  ASSERT_TRUE(platform::ui::PressButton("Graveyard"));
  engine_->RunFrames(60);
  EXPECT_EQ(funeral_->menuState, Funeral::MenuState::Graveyard);
  EXPECT_TRUE(funeral_->graveyardScreenCanvasGroup->gameObject().activeSelf());
  EXPECT_FALSE(funeral_->deathScreenCanvasGroup->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(funeral_->graveyardScreenCanvasGroup->alpha, 1.0f);
  ASSERT_TRUE(platform::ui::PressButton("Back"));
  engine_->RunFrames(2);

  // A second tap on the background hides them again at once.
  ASSERT_TRUE(platform::ui::PressButton("Tap for more"));
  // No frame has run since the tap, so the group must stop answering within the press itself,
  // without waiting for a fade.
  EXPECT_FALSE(funeral_->buttonsCanvasGroup->interactable);
  EXPECT_FALSE(platform::ui::PressButton("Graveyard"));
}

TEST_F(FuneralSceneTest, NewGameLeavesForTheTitleAndTheLifeStaysOver) {
  ASSERT_NE(funeral_, nullptr);
  ASSERT_TRUE(platform::ui::PressButton("Tap for more"));
  engine_->RunFrames(30);
  ASSERT_TRUE(platform::ui::PressButton("New Game"));
  // These three are checked before another frame runs, so the press itself has to end the life,
  // start the loading and disable the funeral.
  EXPECT_EQ(Player::GetPlayerData()->playerState, PlayerData::State::GameOver);
  EXPECT_TRUE(LoadingScreen::loading);
  EXPECT_FALSE(funeral_->enabled());
  // The scene change is delayed, so several frames are needed before the title scene is active.
  engine_->RunFrames(12);
  EXPECT_EQ(platform::SceneManager::GetActiveScene().name, "MainMenu");
}

}  // namespace
}  // namespace kelvard::test
