// A small slot file whose arrays all declare the most elements each may hold,
// filled by runs of nulls: refused from what it declares, before the reader
// builds any of it.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "AllocationMeter.h"
#include "platform/nrbf/LegacySlot.h"
#include "platform/nrbf/NrbfReader.h"
#include "platform/nrbf/NrbfWriter.h"

namespace kelvard::fuzz {
namespace {

using platform::nrbf::NrbfReader;
using platform::nrbf::ReaderLimits;

void Put32(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);  // little-endian machine, as the format is
  out.insert(out.end(), b, b + 4);
}

// Stream header, then `arrays` object arrays (ArraySingleObject, 16) of
// `length` elements, each filled by one run of nulls (ObjectNullMultiple, 14),
// then the end record.
std::vector<uint8_t> NullRunArrays(int arrays, int32_t length) {
  std::vector<uint8_t> out{0};
  Put32(out, 1);   // root id
  Put32(out, -1);  // header id
  Put32(out, 1);   // major version
  Put32(out, 0);   // minor version
  for (int i = 1; i <= arrays; ++i) {
    out.push_back(16);
    Put32(out, i);
    Put32(out, length);
    out.push_back(14);
    Put32(out, length);
  }
  out.push_back(11);
  return out;
}

std::vector<uint8_t> FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr std::size_t kMemoryCeiling = 64u * 1024 * 1024;

TEST(NrbfBudget, TheCommittedRegressionIsSixtyRunsOfAMillionNulls) {
  const auto bytes = NullRunArrays(60, 1'000'000);
  EXPECT_EQ(bytes.size(), 858u);
  EXPECT_EQ(FileBytes(std::filesystem::path(KELVARD_FUZZ_DIR) / "regressions/nrbf_slot/sixty-null-runs-of-a-million.sav"),
            bytes);
}

TEST(NrbfBudget, SixtyRunsOfAMillionNullsAreRefusedInLittleMemory) {
  const auto bytes = NullRunArrays(60, 1'000'000);
  std::string error;
  AllocationMeter::ResetPeak();
  const auto slot = platform::nrbf::ReadLegacySlot(bytes, &error);
  const std::size_t peak = AllocationMeter::PeakSinceReset();
  EXPECT_FALSE(slot.has_value());
  EXPECT_NE(error.find("elements in all exceed"), std::string::npos) << error;
  EXPECT_LT(peak, kMemoryCeiling) << "reading took " << peak << " bytes at its peak";
}

TEST(NrbfBudget, TheBudgetCountsEveryArrayOfTheStream) {
  ReaderLimits limits;
  limits.maxTotalElements = 1000;
  limits.maxElementsPerByte = 1'000'000;  // only the fixed budget speaks here
  std::string error;
  EXPECT_TRUE(NrbfReader(limits).Read(NullRunArrays(2, 500), &error).has_value()) << error;
  EXPECT_FALSE(NrbfReader(limits).Read(NullRunArrays(3, 500), &error).has_value());
  EXPECT_NE(error.find("1500 elements in all exceed the 1000"), std::string::npos) << error;
}

TEST(NrbfBudget, TheBudgetGrowsWithTheStream) {
  // 5 arrays of 300 nulls: 1500 elements from 88 bytes, beyond 16 a byte;
  // the same elements spelled out as single nulls are within it.
  ReaderLimits limits;
  limits.maxElementsPerByte = 16;
  std::string error;
  EXPECT_FALSE(NrbfReader(limits).Read(NullRunArrays(5, 300), &error).has_value());
  EXPECT_NE(error.find("a stream of 88 bytes"), std::string::npos) << error;

  platform::nrbf::NrbfWriter w;
  w.Header(1);
  w.SingleArray(1, 1500, platform::nrbf::MemberType::String());
  for (int i = 0; i < 1500; ++i) w.ObjectNull();
  w.MessageEnd();
  EXPECT_TRUE(NrbfReader(limits).Read(w.bytes(), &error).has_value()) << error;
}

TEST(NrbfBudget, SlotsTheGameWritesStayWellWithinIt) {
  platform::nrbf::LegacySlot slot;
  for (int i = 0; i < 2000; ++i) slot.integers->Set("k" + std::to_string(i), i);
  std::string error;
  const auto back = platform::nrbf::ReadLegacySlot(platform::nrbf::WriteLegacySlot(slot), &error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(back->integers->size(), 2000u);
}

}  // namespace
}  // namespace kelvard::fuzz
