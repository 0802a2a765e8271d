// Slot files and string files written by the runtime's own serialiser, with a
// game library and a position class of names that are not ours: the reader
// goes by the record's shape, takes out exactly what was put in and verifies
// the checksum as the older game computed it.

#include "PlatformTestSupport.h"
#include "platform/nrbf/LegacySlot.h"
#include "platform/nrbf/NrbfString.h"
#include "support/LegacySlotFixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace platform::nrbf {
namespace {

using kelvard::test::DumpHasNullChecksum;
using kelvard::test::DumpOf;
using kelvard::test::DumpQuoted;
using kelvard::test::LegacyFixtures;
using kelvard::test::ReadFixture;

std::vector<std::filesystem::path> SlotFixtures() {
  auto files = LegacyFixtures("slots");
  const auto career = LegacyFixtures("career");
  files.insert(files.end(), career.begin(), career.end());
  return files;
}

std::string DumpBeside(const std::filesystem::path& file) {
  auto dump = file;
  dump.replace_extension(".txt");
  return ReadFixture(dump);
}

TEST(NrbfRealSerialiserTest, EverySlotFileReadsExactlyAsItsDump) {
  const auto files = SlotFixtures();
  ASSERT_GE(files.size(), 12u) << "fixtures missing from " << kelvard::test::LegacyFixturesDir();
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const std::string dump = DumpBeside(file);
    ASSERT_FALSE(dump.empty());
    std::string error;
    const auto slot = ReadLegacySlot(ReadFixture(file), &error);
    ASSERT_TRUE(slot.has_value()) << error;
    EXPECT_EQ(DumpOf(*slot, DumpHasNullChecksum(dump)), dump);
  }
}

TEST(NrbfRealSerialiserTest, ChecksumsMatchTheOlderGamesWithItsConstant) {
  testsupport::ScopedEnv salt("KELVARD_LEGACY_SAVE_CHECKSUM_SALT", kelvard::test::kFixtureChecksumSalt);
  int verified = 0;
  for (const auto& file : SlotFixtures()) {
    SCOPED_TRACE(file.filename().string());
    if (DumpHasNullChecksum(DumpBeside(file))) continue;
    const auto slot = ReadLegacySlot(ReadFixture(file));
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(LegacySlotChecksum(*slot), slot->checksum);
    ++verified;
  }
  EXPECT_GT(verified, 0);
  // Our own constant does not verify another game's files.
  const auto one = ReadLegacySlot(ReadFixture(kelvard::test::LegacyFixturesDir() / "slots" / "few-entries.sav"));
  ASSERT_TRUE(one.has_value());
  EXPECT_NE(LegacySlotChecksum(*one, "kelvard-slot"), one->checksum);
}

// What our writer makes of another game's record reads back the same, under our own names.
TEST(NrbfRealSerialiserTest, OurWriterKeepsEveryValueOfARecordItRead) {
  for (const auto& file : SlotFixtures()) {
    SCOPED_TRACE(file.filename().string());
    const auto slot = ReadLegacySlot(ReadFixture(file));
    ASSERT_TRUE(slot.has_value());
    const auto bytes = WriteLegacySlot(*slot);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("Kelvard.Vector3"), std::string::npos);
    const auto back = ReadLegacySlot(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(DumpOf(*back), DumpOf(*slot));
  }
}

TEST(NrbfRealSerialiserTest, EveryStringFileReadsExactlyAsItsDump) {
  const auto files = LegacyFixtures("strings");
  ASSERT_GE(files.size(), 8u);
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    std::string error;
    const auto text = ReadString(ReadFixture(file), &error);
    ASSERT_TRUE(text.has_value()) << error;
    EXPECT_EQ(DumpQuoted(*text) + "\n", DumpBeside(file));
  }
}

// Near misses the same serialiser wrote: each is refused with its reason.
TEST(NrbfRealSerialiserTest, RefusesRecordsOfAnotherShape) {
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"ordinal-comparer.sav", "unexpected comparer \"System.OrdinalComparer\""},
      {"ignore-case-comparer.sav", "unexpected comparer"},
      {"four-axes.sav", "not a position"},
      {"double-axes.sav", "wrong type"},
      {"double-floats.sav", "the floats dictionary is declared a"},
      {"extra-member.sav", "unknown member \"revision\""},
      {"sorted-integers.sav", "the integers dictionary is declared a"},
      {"other-record.sav", "unknown member"},
      {"a-string.sav", "not a class"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string bytes = ReadFixture(kelvard::test::LegacyFixturesDir() / "refused" / c.file);
    ASSERT_FALSE(bytes.empty());
    std::string error;
    EXPECT_FALSE(ReadLegacySlot(bytes, &error).has_value());
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  EXPECT_EQ(LegacyFixtures("refused").size(), std::size(cases)) << "every refused fixture has its case";
}

// The real serialiser's layouts as seeds: whatever a mutation leaves readable
// reads back the same through our writer, and nothing else crashes.
TEST(NrbfRealSerialiserTest, MutatedRealFilesAreReadOrRefusedCleanly) {
  const auto dir = kelvard::test::LegacyFixturesDir();
  std::vector<std::string> seeds;
  for (const auto& file : {dir / "slots" / "few-entries.sav", dir / "slots" / "special-floats.sav",
                           dir / "career" / "save-2.sav", dir / "refused" / "four-axes.sav"}) {
    seeds.push_back(ReadFixture(file));
    ASSERT_FALSE(seeds.back().empty()) << file;
  }
  std::mt19937 rng(20261227);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = seeds[static_cast<size_t>(round) % seeds.size()];
    for (int e = 1 + static_cast<int>(rng() % 3); e > 0; --e) {
      const size_t at = rng() % bytes.size();
      switch (rng() % 4) {
        case 0: bytes[at] = static_cast<char>(bytes[at] ^ (1 << (rng() % 8))); break;
        case 1: bytes[at] = static_cast<char>(rng()); break;
        case 2: bytes.erase(at, 1 + rng() % 8); break;
        default: bytes.insert(at, bytes.substr(rng() % bytes.size(), 1 + rng() % 16)); break;
      }
      if (bytes.empty()) break;
    }
    std::string error;
    if (const auto slot = ReadLegacySlot(bytes, &error)) {
      ++accepted;
      const auto again = ReadLegacySlot(WriteLegacySlot(*slot));
      ASSERT_TRUE(again.has_value()) << round;
      EXPECT_EQ(DumpOf(*again), DumpOf(*slot)) << round;
    } else {
      EXPECT_FALSE(error.empty()) << round;
    }
  }
  // Flips inside values (letters, float bits) leave a readable slot.
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace platform::nrbf
