/*
 * Feeds damaged input to the readers behind a saved game: the legacy object graph, the slot
 * migration, the JSON record and the graveyard file. Each test builds one valid input, has a
 * Mutator with its own fixed seed damage copies of it, and passes them to the real code. A reader
 * may refuse an input, but a refused file must stay byte for byte as it was, and whatever is
 * stored afterwards must read back. Rounds that start a whole run first clear what the round
 * before left behind.
 */
#include <gtest/gtest.h>

#include <random>

#include "SaveEdgeTestSupport.h"
#include "platform/nrbf/NrbfReader.h"

namespace kelvard::test {
namespace {

using SaveManagers::SaveManagerLegacy;

// Seeded mutations of valid inputs: flipped bits, overwritten and inserted
// bytes, cut ends, repeated and dropped runs, extreme numbers in texts. The
// same seed gives the same inputs, so a failure can be replayed.
class Mutator {
 public:
  explicit Mutator(uint32_t seed) : rng_(seed) {}

  // Works on a copy, so the caller's valid input can serve every round. The one to four steps
  // build on each other: a text cut short by the first may get a token inserted by the second.
  std::string Mutate(std::string input) {
    const int steps = Pick(1, 4);
    for (int i = 0; i < steps; ++i) Step(input);
    return input;
  }

 private:
  // Both ends are included. All draws share one generator, so an added or removed draw changes
  // every input after it.
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }
  // The result is below size(), so an insertion there goes before an existing byte and not at the
  // very end. Empty text gives 0 because size() - 1 would wrap around; callers that read or change
  // the byte must check for empty themselves.
  std::size_t At(const std::string& s) {
    return s.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, s.size() - 1)(rng_);
  }

  void Step(std::string& s) {
    // The byte tokens that contain zeros need their explicit length, since a plain literal would
    // end at the first zero byte. Of the numbers, -2147483649 is one below the smallest 32-bit
    // integer and 18446744073709551616 is one above the largest unsigned 64-bit one.
    static const std::string kTokens[] = {
        std::string("\xff\xff\xff\x7f", 4), std::string("\x00\x00\x00\x80", 4), "-2147483649", "1e999", "null",
        "[[[[[[[[", "{\"a\":", "\"\\u0000\"", "\xc3\x28", "18446744073709551616", "\x05", "\x0b",
        std::string("\x09\x01\x00\x00\x00", 5), "true"};
    switch (Pick(0, 7)) {
      case 0:
        if (!s.empty()) s[At(s)] ^= static_cast<char>(1 << Pick(0, 7));
        break;
      case 1:
        if (!s.empty()) s[At(s)] = static_cast<char>(Pick(0, 255));
        break;
      case 2:
        s.insert(s.empty() ? 0 : At(s), 1, static_cast<char>(Pick(0, 255)));
        break;
      case 3:
        // Always shortens, possibly to nothing, which is why the later steps have to cope with
        // empty text.
        if (!s.empty()) s.resize(At(s));
        break;
      case 4:
        if (s.size() > 2) {
          const std::size_t from = At(s);
          // The run is clipped at the end: in 10 bytes with from = 7, a drawn length of 20 becomes
          // 3.
          const std::size_t length = std::min<std::size_t>(s.size() - from, static_cast<std::size_t>(Pick(1, 64)));
          s.insert(At(s), s.substr(from, length));
        }
        break;
      case 5:
        if (s.size() > 2) {
          const std::size_t from = At(s);
          // erase() clips the length itself, so a run reaching past the end just drops the tail.
          s.erase(from, static_cast<std::size_t>(Pick(1, 16)));
        }
        break;
      case 6: {
        const std::string& token = kTokens[Pick(0, static_cast<int>(std::size(kTokens)) - 1)];
        s.insert(s.empty() ? 0 : At(s), token);
        break;
      }
      default:
        // A digit run replaced by a huge number: counts and lengths that lie.
        for (std::size_t i = At(s); i < s.size(); ++i) {
          // The cast is needed because isdigit is undefined for negative values, which bytes above
          // 0x7f can be in a plain char.
          if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            // The nines go in front of the digit found, so 12 becomes 9999999912. Without the
            // break the loop would meet its own nines and insert forever.
            s.insert(i, "99999999");
            break;
          }
        }
        break;
    }
  }

  std::mt19937 rng_;
};

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Fills every kind of dictionary, so that mutations can hit each of their encodings.
platform::nrbf::LegacySlot SampleSlot() {
  platform::nrbf::LegacySlot slot;
  slot.booleans = platform::nrbf::LegacyDictionary<bool>{{"career_gamestarted", true}, {"character_isalive", false}};
  slot.integers = platform::nrbf::LegacyDictionary<int32_t>{{"career_money", 90}, {"character_level", 3}};
  slot.floats = platform::nrbf::LegacyDictionary<float>{{"career_positions_home--x", 2.5f}};
  slot.vector3s = platform::nrbf::LegacyDictionary<platform::Vector3>{{"camp", {1, 2, 3}}};
  slot.strings = platform::nrbf::LegacyDictionary<std::optional<std::string>>{
      {"character_name", "Ragna"}, {"career_tags", "1;2;3"}, {"characterdata-genericopponent_0", "1|0|0|Ulf"}};
  slot.checksum = "AAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  return slot;
}

class SaveFuzzTest : public SaveEdgeTest {
 protected:
  void WriteFile(const std::string& name, const std::string& bytes) const {
    ASSERT_TRUE(platform::WriteFileAtomic(dataDir() / name, bytes));
  }
};

TEST_F(SaveFuzzTest, TheObjectGraphReaderRefusesDamageCleanly) {
  const std::string slot = AsText(platform::nrbf::WriteLegacySlot(SampleSlot()));
  const std::string text = AsText(platform::nrbf::WriteString("{\"0\":\"{}\"}"));
  Mutator mutator(0x5eed0001);
  int refused = 0;
  for (int i = 0; i < 4000; ++i) {
    // Even rounds damage the slot and odd rounds the string, yet all three readers get every
    // input, so each also meets data of the wrong kind.
    const std::string input = mutator.Mutate(i % 2 == 0 ? slot : text);
    std::string graphError;
    const auto graph = platform::nrbf::NrbfReader{}.Read(input, &graphError);
    const auto record = platform::nrbf::ReadLegacySlot(input);
    const auto string = platform::nrbf::ReadString(input);
    if (!graph && !record && !string) ++refused;
    if (!graph) {
      EXPECT_FALSE(graphError.empty()) << "a refusal says why";
    }
  }
  // Guards the test itself: if the mutations stopped doing damage, the checks above would pass
  // without proving anything.
  EXPECT_GT(refused, 1000) << "the mutations should mostly break the input";
}

TEST_F(SaveFuzzTest, TheSlotMigrationSurvivesDamagedFiles) {
  const std::string slot = AsText(platform::nrbf::WriteLegacySlot(SampleSlot()));
  Mutator mutator(0x5eed0002);
  for (int i = 0; i < 150; ++i) {
    const std::string input = mutator.Mutate(slot);
    ResetRunState();
    ResetEdges();
    // Without these three lines the record or slot state left by the previous round could keep the
    // new file from being migrated.
    platform::EncryptedSettings::DeleteKey(SaveManager::saveKeyLocal);
    platform::PlayerSettings::SetInt(SaveSlotCycler::kCurrentSlotIndexKey, 0);
    platform::PlayerSettings::DeleteKey(SaveSlotCycler::kRemovedKey);
    WriteFile("save-0.sav", input);
    auto m = StartRun();
    ASSERT_TRUE(m.player->IsLoaded());
    // The file's presence tells which way the migration went: still there means refused, gone
    // means its content must now be in the store.
    if (SlotExists("save-0")) {
      EXPECT_EQ(ReadBytes("save-0.sav"), input) << "a file that does not read is kept";
    } else {
      EXPECT_NO_THROW(GameSaveState::FromJson(StoredText())) << "a file that read was migrated and stored";
    }
    engine_.reset();
  }
}

TEST_F(SaveFuzzTest, TheSaveReaderSurvivesDamagedTexts) {
  // A played save with every kind of field filled.
  std::string valid;
  {
    auto m = StartRun();
    m.controller->careerData->money = 1234;
    m.controller->careerData->memories = {"MIKLAGARD"};
    m.controller->careerData->tags = {Adventure::Tag::Honor};
    m.controller->characterData->name = "Eyvind";
    m.controller->characterData->perks = {"elk_clan"};
    m.player->totalStats->purchases = {"epic_points_c_3"};
    GenericOpponent::AddOpponentToList(OpponentContainer(3, "_raider", std::make_shared<CharacterData>()));
    SaveManager::Save(true);
    valid = StoredText();
    engine_.reset();
  }
  ASSERT_FALSE(valid.empty());
  Mutator mutator(0x5eed0003);
  int rejected = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string input = mutator.Mutate(valid);
    try {
      // Damage inside a string value can leave valid JSON, so a record that parses must also
      // survive being written and compared. The results are dropped, and an exception from any of
      // these calls counts as a rejection.
      if (const auto record = GameSaveState::FromJson(input)) {
        record->ToJson();
        SaveManager::IsRemoteNewer(*record, GameSaveState{});
      }
    } catch (const std::exception&) {
      ++rejected;
    }
  }
  EXPECT_GT(rejected, 100);

  // The whole load chain on damaged stored texts, and a save after it.
  for (int i = 0; i < 150; ++i) {
    const std::string input = mutator.Mutate(valid);
    ResetRunState();
    ResetEdges();
    // Stored through the normal encryption, so the value verifies and the damage gets as far as
    // the JSON reader.
    ASSERT_TRUE(platform::EncryptedSettings::SetString(SaveManager::saveKeyLocal, input));
    auto m = StartRun();
    ASSERT_TRUE(m.player->IsLoaded());
    SaveManager::Save(false);
    EXPECT_NO_THROW(GameSaveState::FromJson(StoredText())) << "what a save stores always reads back";
    engine_.reset();
  }
}

TEST_F(SaveFuzzTest, TheGraveyardReaderSurvivesDamagedFiles) {
  for (int n = 0; n < 3; ++n) {
    Graveyard graveyard;
    auto character = std::make_shared<CharacterData>();
    character->name = "life " + std::to_string(n);
    character->selectedEquipment = {"iron_helmet"};
    auto career = std::make_shared<CareerData>();
    career->glory = 100 * n;
    career->memories = {"MIKLAGARD"};
    graveyard.AddCharacter(character, career);
  }
  const std::string file = ReadBytes("graveyard.sav");
  const std::string text = SaveManagerLegacy::ReadFileContents("graveyard").value_or("");
  ASSERT_FALSE(text.empty());
  Mutator mutator(0x5eed0004);
  for (int i = 0; i < 1500; ++i) {
    // Damage to the file's bytes, and damage to the texts inside a sound file.
    const std::string input = i % 2 == 0 ? mutator.Mutate(file) : AsText(platform::nrbf::WriteString(mutator.Mutate(text)));
    WriteFile("graveyard.sav", input);
    Graveyard graveyard;
    for (const auto& entry : graveyard.characters) {
      entry.Name();
      entry.ToJson();
    }
    graveyard.GetCharactersSorted();
    auto character = std::make_shared<CharacterData>();
    auto career = std::make_shared<CareerData>();
    career->glory = 1000;
    // Asked before the addition, because this answer decides whether AddCharacter may write the
    // file.
    const bool failed = graveyard.LoadFailed();
    graveyard.AddCharacter(character, career);
    if (failed) {
      EXPECT_EQ(ReadBytes("graveyard.sav"), input) << "a file that did not read is never overwritten";
    } else {
      EXPECT_FALSE(Graveyard().LoadFailed()) << "what the graveyard writes always reads back";
    }
  }
}

}  // namespace
}  // namespace kelvard::test
