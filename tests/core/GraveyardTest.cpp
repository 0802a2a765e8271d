/*
 * Buries made-up lives in graveyard.sav and checks what comes back: the stored fields, the order,
 * the limit of fifty, and how damaged, linked or unwritable files are handled. Constructing a
 * Graveyard reads the file and AddCharacter writes it, so the data directory is the state that
 * passes from one Graveyard object to the next within a test. Most tests therefore write through
 * one object and judge the result through a fresh one. The tests with a run go through Player::Die
 * instead, and the last one checks only the parsing of dates.
 */
#include <gtest/gtest.h>

#include "SaveEdgeTestSupport.h"
#include "core/DateTimeText.h"

namespace kelvard::test {
namespace {

using SaveManagers::SaveManagerLegacy;

// The default initialisers give each new Life its own pair of objects, but copying a Life shares
// them, so a change through the copy shows in the original.
struct Life {
  std::shared_ptr<CharacterData> character = std::make_shared<CharacterData>();
  std::shared_ptr<CareerData> career = std::make_shared<CareerData>();
};

// Only the name and glory vary. Id 7 and clan Bear stay fixed, so two calls with the same name
// describe the same life to AddCharacter, and different names describe different ones.
Life MakeLife(const std::string& name, int glory) {
  Life life;
  life.character->name = name;
  life.character->id = 7;
  life.character->level = 9;
  life.character->aging = 3;
  life.character->clan = Clan::Bear;
  life.character->religion = Religion::Pagan;
  life.character->gender = Gender::Female;
  life.character->model = "female_b";
  // Only the selected list is filled. The file holds one equipment list, and after reading both
  // equipment and selectedEquipment are expected to equal it.
  life.character->selectedEquipment = {"iron_helmet", "broadaxe"};
  life.career->glory = glory;
  life.career->victories = 12;
  life.career->money = 321;
  life.career->memories = {"MIKLAGARD", "TRIBAL_KING"};
  // The title carries the same glory as the career. The entry has no separate key for a title's
  // glory, so a different number here could not be expected to come back.
  life.career->title = LifeTitle("the Unbowed", glory);
  return life;
}

class GraveyardTest : public SaveEdgeTest {
 protected:
  // Every call builds its own Graveyard, so each life goes through a full read, change and write
  // of the file. The result of AddCharacter is dropped here; a test that cares about it calls
  // AddCharacter itself.
  static void Add(const std::string& name, int glory) {
    Graveyard graveyard;
    const Life life = MakeLife(name, glory);
    graveyard.AddCharacter(life.character, life.career);
  }
  std::string FileBytes() const { return ReadBytes("graveyard.sav"); }
  // The text is wrapped as an NRBF string because the reader expects that container around the
  // JSON. A failed ASSERT here leaves only this helper, and the calling test runs on.
  void WriteGraveyardText(const std::string& text) const {
    const auto bytes = platform::nrbf::WriteString(text);
    ASSERT_TRUE(platform::WriteFileAtomic(dataDir() / "graveyard.sav",
                                          std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
  }
  // The name goes in without its extension, unlike in FileBytes. This gives the decoded text
  // inside the container, or an empty text if the file can't be read.
  std::string FileText() const { return SaveManagerLegacy::ReadFileContents("graveyard").value_or(""); }
};

TEST_F(GraveyardTest, ALifeComesBackWhole) {
  Add("Sigrid", 4500);
  const Graveyard graveyard;
  ASSERT_EQ(graveyard.characters.size(), 1u);
  const CharacterMemory& entry = graveyard.characters.front();
  EXPECT_TRUE(entry.isValid);
  // The entry and its career carry separate version numbers, 2 and 3 for a new record. Entries
  // without "version" and "memory_version" read as 1 for both, as the test of older entries shows.
  EXPECT_EQ(entry.version, 2);
  EXPECT_EQ(entry.Glory, 4500);
  EXPECT_EQ(entry.Name(), "Sigrid the Unbowed");
  EXPECT_EQ(entry.Clan(), Clan::Bear);
  EXPECT_EQ(entry.characterData->id, 7);
  EXPECT_EQ(entry.characterData->level, 9);
  EXPECT_EQ(entry.characterData->aging, 3);
  EXPECT_EQ(entry.characterData->religion, Religion::Pagan);
  EXPECT_EQ(entry.characterData->gender, Gender::Female);
  EXPECT_EQ(entry.characterData->model, "female_b");
  // MakeLife sets no skin, so the texture falls back to the default that fits the gender.
  EXPECT_EQ(entry.characterData->Texture(), CharacterData::defaultSkinFemale);
  EXPECT_EQ(entry.characterData->equipment, (std::vector<std::string>{"iron_helmet", "broadaxe"}));
  EXPECT_EQ(entry.characterData->selectedEquipment, entry.characterData->equipment);
  EXPECT_TRUE(entry.characterData->perks.empty());
  EXPECT_EQ(entry.careerData->victories, 12);
  EXPECT_EQ(entry.careerData->money, 321);
  EXPECT_EQ(entry.careerData->version, 3);
  EXPECT_EQ(entry.careerData->memories, (std::vector<std::string>{"MIKLAGARD", "TRIBAL_KING"}));
  EXPECT_EQ(entry.careerData->title, LifeTitle("the Unbowed", 4500));
  // No time is passed to AddCharacter, so the graveyard stamps the entry itself. The two minutes
  // leave room for a slow run, and abs accepts a small difference either way.
  const auto age = datetime::LocalNow() - entry.TimeOfDeath;
  EXPECT_LT(std::chrono::abs(age), std::chrono::minutes(2)) << "died just now";
}

// The outer object maps "0", "1" and so on to texts, and each text is a JSON object of its own,
// which is why the test parses twice. Numbers inside an entry are texts too: a glory of 100 is
// stored as "100".
TEST_F(GraveyardTest, TheFileIsOneTextOfEntriesInsideTexts) {
  Add("Sigrid", 4500);
  Add("Ketil", 100);
  const auto object = platform::json::Parse(FileText());
  ASSERT_TRUE(object.is_object());
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) {
    keys.push_back(key);
    EXPECT_TRUE(value.is_string());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"0", "1"}));
  const auto entry = platform::json::Parse(object["1"].get<std::string>());
  std::vector<std::string> entryKeys;
  for (const auto& [key, value] : entry.items()) {
    entryKeys.push_back(key);
    EXPECT_TRUE(value.is_string()) << key;
  }
  // Comparing vectors fixes the order of the keys as well as their names, so the JSON type has to
  // keep insertion order. Lists are flattened to a count and numbered keys: two memories take
  // memory_count, memory_0 and memory_1.
  EXPECT_EQ(entryKeys, (std::vector<std::string>{"id", "name", "title", "level", "glory", "victories", "timeofdeath",
                                                 "clan", "equipment_count", "equipment_0", "equipment_1", "model",
                                                 "skin", "age", "religion", "version", "memory_count", "memory_0",
                                                 "memory_1", "money", "gender", "memory_version"}));
  EXPECT_EQ(entry["clan"], "Bear");
  EXPECT_EQ(entry["gender"], "Female");
  EXPECT_EQ(entry["glory"], "100");
}

TEST_F(GraveyardTest, AFullGraveyardKeepsTheFiftyMostGloriousLives) {
  // The glories run from 1000 to 1090 in steps of ten, five lives to each value. Lives 0, 10, 20,
  // 30 and 40 share the lowest, 1000, which sets up the tie below. The names differ, so none
  // replaces another.
  for (int n = 0; n < 50; ++n) Add("life " + std::to_string(n), 1000 + (n % 10) * 10);
  ASSERT_EQ(Graveyard().characters.size(), 50u);

  // Below every stored glory: nothing changes, not even the file.
  const std::string before = FileBytes();
  Add("forgotten", 999);
  EXPECT_EQ(FileBytes(), before);

  // Equal to the lowest: the first such life makes room, the new one goes to the end.
  Add("newcomer", 1000);
  const Graveyard graveyard;
  ASSERT_EQ(graveyard.characters.size(), 50u);
  EXPECT_EQ(graveyard.characters.front().Name(), "life 1 the Unbowed");
  EXPECT_EQ(graveyard.characters.back().Name(), "newcomer the Unbowed");
  // This counts the entries with a glory of 1000. Five had it, life 0 left and the newcomer
  // joined: 5 - 1 + 1 = 5. Evicting a life of higher glory would give 6.
  int lowest = 0;
  for (const auto& entry : graveyard.characters) lowest += entry.Glory == 1000 ? 1 : 0;
  EXPECT_EQ(lowest, 5) << "life 0 went, the newcomer came";
}

// Equal glories must keep their stored order, so the sort has to be stable: b and d share 30, e
// has 20, a and c share 10.
TEST_F(GraveyardTest, TheSortedListRunsByGloryAndKeepsTheStoredOrderOfEquals) {
  Add("a", 10);
  Add("b", 30);
  Add("c", 10);
  Add("d", 30);
  Add("e", 20);
  const Graveyard graveyard;
  std::vector<std::string> names;
  for (const auto& entry : graveyard.GetCharactersSorted()) names.push_back(entry.characterData->name);
  EXPECT_EQ(names, (std::vector<std::string>{"b", "d", "e", "a", "c"}));
  // Sorting must work on a copy or a view. The stored order decides which of several equally low
  // lives makes room, so reordering it would change who is evicted.
  EXPECT_EQ(graveyard.characters.front().characterData->name, "a") << "the stored order stays";
}

TEST_F(GraveyardTest, OlderEntriesReadWithTheDefaultsOfNewRecords) {
  // This entry lacks the version, gender, money and memory keys and has a null title. None of
  // these gaps may make it invalid.
  WriteGraveyardText(platform::json::Dump(platform::Json{
      {"0", platform::json::Dump(platform::Json{{"id", "2"}, {"name", "Olaf"}, {"title", nullptr}, {"level", "4"},
                                                {"glory", "300"}, {"victories", "1"},
                                                {"timeofdeath", "9/20/2016 2:03:59 PM"}, {"clan", "Elk"},
                                                {"equipment_count", "0"}, {"model", ""}, {"skin", "warrior_plain"},
                                                {"age", "0"}, {"religion", "Christian"}})}}));
  const Graveyard graveyard;
  ASSERT_EQ(graveyard.characters.size(), 1u);
  const auto& entry = graveyard.characters.front();
  EXPECT_TRUE(entry.isValid);
  EXPECT_EQ(entry.version, 1);
  EXPECT_EQ(entry.careerData->version, 1);
  // The expected values come from a fresh CareerData, so the test still holds if the defaults
  // change.
  EXPECT_EQ(entry.careerData->money, CareerData{}.money);
  EXPECT_EQ(entry.careerData->memories, CareerData{}.memories);
  EXPECT_EQ(entry.Name(), "Olaf") << "no trailing blank without a title";
  // The older month/day form with a twelve-hour clock is read too: 2:03:59 PM becomes 14:03:59.
  EXPECT_EQ(datetime::ToGeneralText(entry.TimeOfDeath), "2016-09-20 14:03:59");
  EXPECT_EQ(entry.characterData->gender, Gender::Male);
}

// Three kinds of damage stand beside one good entry: "1" lacks required keys, "2" is a number
// instead of a text, and "3" has a date and a gender that don't read. Each still takes its place
// in the list, so the positions match the keys.
TEST_F(GraveyardTest, ABadEntrySpoilsOnlyItselfAndIsKeptAsItWas) {
  Add("Sigrid", 4500);
  auto object = platform::json::Parse(FileText());
  object["1"] = "{\"name\":\"no glory\"}";
  object["2"] = 17;
  object["3"] = platform::json::Dump(platform::Json{{"id", "1"}, {"glory", "5"}, {"age", "0"}, {"clan", "Elk"},
                                                    {"equipment_count", "0"}, {"level", "1"}, {"religion", "Pagan"},
                                                    {"victories", "0"}, {"timeofdeath", "yesterday"},
                                                    {"gender", "Troll"}});
  WriteGraveyardText(platform::json::Dump(object));

  Graveyard graveyard;
  ASSERT_EQ(graveyard.characters.size(), 4u);
  // LoadFailed speaks of the file as a whole; single bad entries don't set it.
  EXPECT_FALSE(graveyard.LoadFailed());
  EXPECT_TRUE(graveyard.characters[0].isValid);
  EXPECT_FALSE(graveyard.characters[1].isValid);
  EXPECT_FALSE(graveyard.characters[2].isValid);
  EXPECT_FALSE(graveyard.characters[3].isValid) << "a time of death that does not read";
  // A readable glory is kept even when the rest of the entry makes it invalid.
  EXPECT_EQ(graveyard.characters[3].Glory, 5);

  const Life life = MakeLife("Ketil", 50);
  // Adding a life rewrites the whole file, so the bad entries must be carried along in their raw
  // form. Writing them from the parsed fields would lose, for instance, the number 17 or the
  // gender "Troll".
  EXPECT_TRUE(graveyard.AddCharacter(life.character, life.career));
  const auto rewritten = platform::json::Parse(FileText());
  EXPECT_EQ(rewritten["0"], object["0"]);
  EXPECT_EQ(rewritten["1"], object["1"]);
  EXPECT_EQ(rewritten["2"], object["2"]);
  EXPECT_EQ(rewritten["3"], object["3"]);
  EXPECT_EQ(Graveyard().characters.size(), 5u);
}

TEST_F(GraveyardTest, AFileThatDoesNotReadIsKeptAsideAndANewOneStarted) {
  Add("Sigrid", 4500);
  const std::string good = FileBytes();
  // These three fail at the container: a file cut in half, plain text without the wrapper, and
  // zero bytes of the original length.
  std::vector<std::string> bad = {good.substr(0, good.size() / 2), "garbage that is no object graph",
                                  std::string(good.size(), '\0')};
  // These three sit in a sound container, but the text inside is an array, a lone string or no
  // JSON, where an object is needed.
  for (const std::string text : {"[1, 2]", "\"a text\"", "not json at all"}) {
    const auto bytes = platform::nrbf::WriteString(text);
    bad.emplace_back(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  for (const auto& bytes : bad) {
    ASSERT_TRUE(platform::WriteFileAtomic(dataDir() / "graveyard.sav", bytes));
    // The recorder has to exist before the Graveyard, because the constructor does the loading and
    // so logs the move.
    LogRecorder log;
    Graveyard graveyard;
    // Once the bad file has been moved aside, the load doesn't count as failed, and the graveyard
    // accepts new lives.
    EXPECT_FALSE(graveyard.LoadFailed());
    EXPECT_TRUE(graveyard.characters.empty());
    ASSERT_TRUE(graveyard.setAside().has_value());
    const auto aside = *graveyard.setAside();
    EXPECT_TRUE(aside.filename().string().starts_with("graveyard.sav.corrupt-")) << aside;
    EXPECT_EQ(platform::ReadFile(aside).value_or(""), bytes) << "the old lives are kept as they were";
    EXPECT_TRUE(log.Contains(aside.filename().string()));

    const Life life = MakeLife("Ketil", 50000);
    EXPECT_TRUE(graveyard.AddCharacter(life.character, life.career));
    const Graveyard after;
    ASSERT_EQ(after.characters.size(), 1u) << "later deaths are kept";
    EXPECT_EQ(after.characters.front().characterData->name, "Ketil");
    // The next round should find only its own bad file, so this round's kept copy is removed.
    std::filesystem::remove(aside);
  }
}

TEST_F(GraveyardTest, AFailingWriteIsAnErrorWithItsReasonAndNeverReportedAsAdded) {
  // The object is built while the path is still free, so loading succeeds and only the later write
  // meets the obstacle.
  Graveyard graveyard;
  // Something that cannot be replaced by a file now stands where the file goes.
  std::filesystem::create_directories(dataDir() / "graveyard.sav" / "in the way");
  LogRecorder log;
  const Life life = MakeLife("Sigrid", 10);
  EXPECT_FALSE(graveyard.AddCharacter(life.character, life.career));
  EXPECT_FALSE(log.Contains("Character added"));
  // The reason and the file name must stand in the same log line, which two separate Contains
  // calls would not prove.
  bool reasoned = false;
  for (const auto& line : log.Lines()) {
    reasoned = reasoned || (line.find("The graveyard could not be written: ") != std::string::npos &&
                            line.find("graveyard.sav") != std::string::npos);
  }
  EXPECT_TRUE(reasoned);
}

// The old entry is removed and the new one goes to the end: Sigrid, Ketil becomes Ketil, Sigrid
// with 300. A replaced life doesn't keep its old position.
TEST_F(GraveyardTest, TheSameLifeAddedAgainReplacesItsEntry) {
  Add("Sigrid", 100);
  Add("Ketil", 200);
  Add("Sigrid", 300);
  const Graveyard graveyard;
  ASSERT_EQ(graveyard.characters.size(), 2u);
  EXPECT_EQ(graveyard.characters[0].characterData->name, "Ketil");
  EXPECT_EQ(graveyard.characters[1].characterData->name, "Sigrid");
  EXPECT_EQ(graveyard.characters[1].Glory, 300);

  // Another life: another id, or the same id and name in another clan.
  Life other = MakeLife("Sigrid", 50);
  other.character->id = 8;
  Life otherClan = MakeLife("Sigrid", 60);
  otherClan.character->clan = Clan::Eagle;
  // This object loads the two stored lives and adds two more. Id 8 and clan Eagle each differ from
  // the stored Sigrid in one part of the identity, so nothing is replaced and 2 + 2 = 4.
  Graveyard more;
  more.AddCharacter(other.character, other.career);
  more.AddCharacter(otherClan.character, otherClan.career);
  EXPECT_EQ(Graveyard().characters.size(), 4u);
}

// AgreeWithSave clears up after an interrupted run in two ways: it deletes unfinished temporary
// files of the graveyard, and it drops the entry of a life that the save still holds as alive.
TEST_F(GraveyardTest, AtStartUpTheLifeTheSaveHoldsAliveLeavesTheGraveyard) {
  Add("Ketil", 200);
  Add("Sigrid", 300);
  const auto unfinished = dataDir() / ".graveyard.sav.tmp-Ab12Cd";
  ASSERT_TRUE(platform::WriteFileAtomic(unfinished, "half a write"));
  // The ending is the same but the stem differs, so a clean-up that matched only ".tmp-" would
  // wrongly delete this file.
  const auto unrelated = dataDir() / ".settings.tmp-Ab12Cd";
  ASSERT_TRUE(platform::WriteFileAtomic(unrelated, "not ours"));

  // The glory is 0 here and 300 in the file. The match must rest on identity, not on what the life
  // had achieved.
  Life living = MakeLife("Sigrid", 0);
  living.character->isAlive = true;
  Graveyard::AgreeWithSave(living.character.get());
  EXPECT_FALSE(std::filesystem::exists(unfinished));
  EXPECT_TRUE(std::filesystem::exists(unrelated));
  Graveyard graveyard;
  ASSERT_EQ(graveyard.characters.size(), 1u);
  EXPECT_EQ(graveyard.characters[0].characterData->name, "Ketil");

  // A dead character of the save, or none, leaves the graveyard as it is.
  const std::string before = FileBytes();
  // MakeLife leaves isAlive at its default, and this case relies on that being false. Ketil does
  // lie in the graveyard, so a match that ignored isAlive would remove him.
  Life dead = MakeLife("Ketil", 0);
  Graveyard::AgreeWithSave(dead.character.get());
  Graveyard::AgreeWithSave(nullptr);
  EXPECT_EQ(FileBytes(), before);
}

// The graveyard is written at the moment of death, the save only later. A run that ends between
// the two leaves a life both buried and alive, and the save wins.
TEST_F(GraveyardTest, ADeathCutShortBeforeItsSaveIsNotBuriedTwice) {
  auto m = StartRun();
  m.controller->characterData->name = "Thorgils";
  m.controller->characterData->id = 3;
  m.controller->characterData->isAlive = true;
  // The living state has to be stored before the death, because this is what Restart loads again.
  SaveManager::Save(true);
  m.player->Die(150);  // the graveyard is written ...
  // ... and the run ends before the save that follows.
  Restart();
  Graveyard::AgreeWithSave(Player::GetCharacterData().get());
  EXPECT_TRUE(Graveyard().characters.empty()) << "Thorgils lives on in the saved game";

  auto again = Restart();
  again.player->Die(150);
  SaveManager::Save(true);
  // The second death concerns the same id, name and clan, so at most it replaces the entry that is
  // already there.
  again.player->Die(150);  // replayed
  EXPECT_EQ(Graveyard().characters.size(), 1u);
}

TEST_F(GraveyardTest, AGraveyardThatIsALinkIsNotFollowed) {
  // The target lies beside the data directory, and its name is built from that directory's name to
  // keep it apart from other test directories.
  const auto elsewhere = dataDir().parent_path() / (dataDir().filename().string() + "-elsewhere.sav");
  Add("Sigrid", 100);
  std::filesystem::rename(dataDir() / "graveyard.sav", elsewhere);
  const std::string target = platform::ReadFile(elsewhere).value_or("");
  std::filesystem::create_symlink(elsewhere, dataDir() / "graveyard.sav");
  LogRecorder log;
  Graveyard graveyard;
  // The target holds Sigrid, so an empty list shows that the link was not read through.
  EXPECT_TRUE(graveyard.characters.empty());
  EXPECT_TRUE(log.Contains("symbolic link"));
  const Life life = MakeLife("Ketil", 5);
  // The write puts a regular file in place of the link. Writing through it would have changed the
  // target.
  EXPECT_TRUE(graveyard.AddCharacter(life.character, life.career));
  EXPECT_FALSE(std::filesystem::is_symlink(dataDir() / "graveyard.sav"));
  EXPECT_EQ(platform::ReadFile(elsewhere).value_or(""), target) << "what the link pointed to is untouched";
  // This file is outside the data directory, so the test removes it itself.
  std::filesystem::remove(elsewhere);
}

// A missing file is an ordinary first start, not a failed load, so the first life can be added at
// once.
TEST_F(GraveyardTest, NoFileIsAnEmptyGraveyardThatTheFirstDeathStarts) {
  Graveyard graveyard;
  EXPECT_FALSE(graveyard.LoadFailed());
  EXPECT_TRUE(graveyard.characters.empty());
  const Life life = MakeLife("Sigrid", 1);
  EXPECT_TRUE(graveyard.AddCharacter(life.character, life.career));
  EXPECT_TRUE(std::filesystem::exists(dataDir() / "graveyard.sav"));
  EXPECT_EQ(Graveyard().characters.size(), 1u);
}

// Here nothing calls AddCharacter directly: Die has to take the name and glory from the
// controller's data and bury them.
TEST_F(GraveyardTest, ADeathAddsTheLifeAndItOutlivesTheRun) {
  auto m = StartRun();
  m.controller->characterData->name = "Thorgils";
  m.controller->characterData->isAlive = true;
  m.controller->careerData->glory = 2600;
  m.player->Die(150);
  EXPECT_FALSE(m.controller->characterData->isAlive);
  SaveManager::Save(true);

  Restart();
  const Graveyard graveyard;
  ASSERT_EQ(graveyard.characters.size(), 1u);
  EXPECT_EQ(graveyard.characters.front().characterData->name, "Thorgils");
  EXPECT_EQ(graveyard.characters.front().Glory, 2600);
  EXPECT_TRUE(graveyard.characters.front().isValid);
}

TEST_F(GraveyardTest, TimesOfDeathReadLeniently) {
  struct Case {
    const char* text;
    const char* general;  // nullptr: does not read
  };
  // Surrounding blanks, the T, fractions and a final Z are accepted and dropped, without any shift
  // of time zone. Missing parts count as zero, so "4:05" gives 04:05:00 and a bare date gives
  // midnight. 12:00:00 AM is hour 0. An hour of 14 is fine without AM or PM, but 13 with PM is
  // refused. Days that don't exist, hour 24 and trailing words are refused too.
  const Case cases[] = {
      {"2016-09-20 14:03:59", "2016-09-20 14:03:59"},
      {" 2016-09-20T14:03:59.123Z ", "2016-09-20 14:03:59"},
      {"2016-9-2 4:05", "2016-09-02 04:05:00"},
      {"2016-09-20", "2016-09-20 00:00:00"},
      {"9/20/2016 2:03:59 PM", "2016-09-20 14:03:59"},
      {"9/20/2016 12:00:00 AM", "2016-09-20 00:00:00"},
      {"9/20/2016 14:03:59", "2016-09-20 14:03:59"},
      {"2016-02-30 10:00:00", nullptr},
      {"2016-09-20 24:00:00", nullptr},
      {"9/20/2016 13:00:00 PM", nullptr},
      {"yesterday", nullptr},
      {"", nullptr},
      {"2016-09-20 14:03:59 and more", nullptr},
  };
  for (const Case& c : cases) {
    const auto parsed = datetime::ParseLocal(c.text);
    if (c.general) {
      // ASSERT is needed here because the next line dereferences the optional.
      ASSERT_TRUE(parsed.has_value()) << c.text;
      EXPECT_EQ(datetime::ToGeneralText(*parsed), c.general) << c.text;
    } else {
      EXPECT_FALSE(parsed.has_value()) << c.text;
    }
  }
}

}  // namespace
}  // namespace kelvard::test
