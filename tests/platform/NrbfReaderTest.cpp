/*
 * Tests the stream reader mainly with input it has to refuse. Valid bytes come from
 * WriteLegacySlot, WriteString or NrbfWriter and are then cut short, mutated or extended by
 * hand-written records, so that a case departs from a good stream in a known way. Refusals are
 * expected as an empty result, mostly with a message, and not as a crash or a huge allocation. Two
 * further tests cover runs of nulls and the normalising of type names.
 */
#include "platform/nrbf/NrbfReader.h"

#include "platform/nrbf/LegacySlot.h"
#include "platform/nrbf/NrbfString.h"
#include "platform/nrbf/NrbfWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace platform::nrbf {
namespace {

// The dictionaries all hold entries and one string is null, so the truncation and mutation tests
// reach each kind of value a slot can store.
LegacySlot FullSlot() {
  LegacySlot slot;
  slot.booleans = LegacyDictionary<bool>{{"a", true}, {"b", false}};
  slot.integers = LegacyDictionary<int32_t>{{"SaveSlotCycler_currentSlotIndex", 3}, {"glory", 9000}};
  slot.floats = LegacyDictionary<float>{{"home--x", 2.5f}};
  slot.vector3s = LegacyDictionary<Vector3>{{"camp", {1, 2, 3}}, {"ship", {4, 5, 6}}};
  slot.strings = LegacyDictionary<std::optional<std::string>>{{"name", "Ulfar"}, {"none", std::nullopt}};
  slot.checksum = "abc";
  return slot;
}

// A stream with one class record whose members the test chooses.
std::vector<uint8_t> OneClass(const std::vector<NrbfWriter::Member>& members,
                              const std::function<void(NrbfWriter&)>& values) {
  NrbfWriter w;
  w.Header(1);
  // Thing is written as a system class, which needs no library record. The callback has to write
  // the values in the order of the members; the refusal tests below also use it to write none and
  // add raw bytes later.
  w.SystemClassWithMembersAndTypes(1, "Thing", members);
  values(w);
  w.MessageEnd();
  return w.Take();
}

// Stores the value with its low byte first, as the format does, so -2 becomes FE FF FF FF. Going
// through uint32_t makes the shift independent of the sign. The caller has to make sure that four
// bytes are left at the position.
void Put32(std::vector<uint8_t>& bytes, size_t at, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

TEST(NrbfReaderTest, EveryTruncationOfASlotFailsCleanly) {
  const auto bytes = WriteLegacySlot(FullSlot());
  ASSERT_TRUE(ReadLegacySlot(bytes).has_value());
  // The longest prefix lacks just the final byte, the end record, so even a stream whose objects
  // are complete must be refused without it.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::string error;
    EXPECT_FALSE(ReadLegacySlot(std::span(bytes.data(), n), &error).has_value()) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
}

TEST(NrbfReaderTest, SeededMutationsNeverCrashAndWhatIsAcceptedRoundTrips) {
  const std::vector<std::vector<uint8_t>> seeds = {WriteLegacySlot(FullSlot()), WriteLegacySlot(LegacySlot{}),
                                                   WriteString("{\"0\":\"{\\\"glory\\\":\\\"12\\\"}\"}")};
  // 1'000'000 and 1'000'001 sit on both sides of the array bound that RefusesOversizedCounts
  // checks; the extremes of int32_t probe sign and overflow handling in lengths and ids.
  const int32_t interesting[] = {
      0, 1, -1, 2, 255, 256, 1'000'000, 1'000'001, 0x7FFFFFFF, INT32_MIN, 16 * 1024 * 1024 + 1};
  // A fixed seed with plain remainders gives the same edits on every standard library, because the
  // standard defines this engine's output but not that of the distributions. A failing round
  // number can therefore be replayed.
  std::mt19937 rng(20240517);
  int accepted = 0;
  for (int round = 0; round < 6000; ++round) {
    std::vector<uint8_t> bytes = seeds[static_cast<size_t>(round) % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    // Erasing can leave no bytes at all, and the remainder by the size would then divide by zero.
    for (int e = 0; e < edits && !bytes.empty(); ++e) {
      const size_t at = rng() % bytes.size();
      switch (rng() % 6) {
        case 0: bytes[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 1: bytes[at] = static_cast<uint8_t>(rng()); break;
        case 2:
          if (at + 4 <= bytes.size()) Put32(bytes, at, interesting[rng() % std::size(interesting)]);
          break;
        case 3: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng())); break;
        case 4:
          // Removes one to eight bytes, cut off at the end of the buffer.
          bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + 1 + rng() % 8)));
          break;
        default: {
          const size_t len = std::min<size_t>(bytes.size() - at, 1 + rng() % 16);
          // The chunk is copied out first, because inserting a vector's own range into itself is
          // undefined.
          std::vector<uint8_t> chunk(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                     bytes.begin() + static_cast<std::ptrdiff_t>(at + len));
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(rng() % bytes.size()), chunk.begin(), chunk.end());
        }
      }
    }
    std::string error;
    if (auto slot = ReadLegacySlot(bytes, &error)) {
      ++accepted;
      // Whatever was accepted must be writable and readable again, and the second write has to
      // repeat the first.
      auto again = ReadLegacySlot(WriteLegacySlot(*slot));
      ASSERT_TRUE(again.has_value()) << round;
      // NaN floats from flipped bits compare unequal to themselves; compare bytes instead.
      EXPECT_EQ(WriteLegacySlot(*again), WriteLegacySlot(*slot)) << round;
    } else {
      EXPECT_FALSE(error.empty()) << round;
    }
    // Runs on the same bytes whether or not they made a slot, since one of the three seeds is a
    // plain string and not a slot.
    if (auto text = ReadString(bytes)) {
      EXPECT_EQ(ReadString(WriteString(*text)), text) << round;
    }
  }
  // Flips inside values (a boolean, a float's bits, a string's letters) leave a valid slot.
  EXPECT_GT(accepted, 0);
}

TEST(NrbfReaderTest, RefusesOversizedCounts) {
  auto arrayOf = [](int32_t length) {
    NrbfWriter w;
    w.Header(1);
    w.SingleArray(1, length, MemberType::String());
    // Writes at most three elements whatever length is declared, so a huge count costs a few bytes
    // here. For -2 the loop does not run at all.
    for (int32_t i = 0; i < std::min(length, 3); ++i) w.ObjectNull();
    w.MessageEnd();
    return w.Take();
  };
  std::string error;
  EXPECT_TRUE(NrbfReader().Read(arrayOf(3), &error).has_value()) << error;
  EXPECT_FALSE(NrbfReader().Read(arrayOf(1'000'001), &error).has_value());
  EXPECT_NE(error.find("exceeds"), std::string::npos) << error;
  EXPECT_FALSE(NrbfReader().Read(arrayOf(-2), &error).has_value());
  EXPECT_NE(error.find("negative"), std::string::npos) << error;
  // Within the bound but with the elements missing: refused where the data runs out.
  EXPECT_FALSE(NrbfReader().Read(arrayOf(1'000'000), &error).has_value());
  EXPECT_FALSE(error.empty());

  NrbfWriter primitives;
  primitives.Header(1);
  // Declares eight million bytes of values but supplies eight, so the reader must notice that the
  // data runs out.
  primitives.SingleArray(1, 1'000'000, MemberType::Primitive(PrimitiveType::Int64));
  primitives.Int64(5);
  primitives.MessageEnd();
  EXPECT_FALSE(NrbfReader().Read(primitives.bytes()).has_value());

  std::vector<NrbfWriter::Member> many;
  for (int i = 0; i < 257; ++i) many.push_back({"m" + std::to_string(i), MemberType::Primitive(PrimitiveType::Byte)});
  EXPECT_FALSE(NrbfReader()
                   .Read(OneClass(many,
                                  [](NrbfWriter& w) {
                                    // A boolean takes one byte in the stream, just as the declared
                                    // Byte does, so the values fit their members and the count of
                                    // 257 is what remains to refuse.
                                    for (int i = 0; i < 257; ++i) w.Boolean(false);
                                  }),
                         &error)
                   .has_value());
  EXPECT_NE(error.find("member count"), std::string::npos) << error;

  ReaderLimits few;
  // The root, its five dictionaries and their five entry arrays already make 11 objects, one above
  // this limit, before strings and the comparer are counted.
  few.maxObjects = 10;
  EXPECT_FALSE(NrbfReader(few).Read(WriteLegacySlot(FullSlot()), &error).has_value());
  EXPECT_NE(error.find("objects"), std::string::npos) << error;
}

TEST(NrbfReaderTest, DeepNestingIsRefusedWithoutExhaustingTheStack) {
  NrbfWriter w;
  w.Header(1);
  const int depth = 5000;
  w.SystemClassWithMembersAndTypes(1, "Node", {{"next", MemberType::SystemClass("Node")}});
  // Each record repeats the metadata of object 1 and is itself the next of the one before, so a
  // level costs just nine bytes. The innermost gets the null, which completes the stream and
  // leaves the depth of 5000 as the reason for refusal.
  for (int i = 2; i <= depth; ++i) w.ClassWithId(-i, 1);
  w.ObjectNull();
  w.MessageEnd();
  std::string error;
  EXPECT_FALSE(NrbfReader().Read(w.bytes(), &error).has_value());
  EXPECT_NE(error.find("nested"), std::string::npos) << error;
}

TEST(NrbfReaderTest, RefusesUnexpectedRecordsAndTypes) {
  const auto header = [] {
    NrbfWriter w;
    w.Header(1);
    return w.Take();
  }();
  auto withTail = [&](std::vector<uint8_t> tail) {
    auto bytes = header;
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  // A tail begins with a record's type byte, followed by its fields, with integers as four bytes,
  // low byte first; 11 is the end record. For example, 6, 1, 0, 0, 0, 0 is an empty string with id
  // 1, a valid root that fails only because no 11 follows. The last three cases replace the header
  // too.
  const struct {
    std::vector<uint8_t> bytes;
    const char* why;
  } cases[] = {
      {withTail({21, 0, 0, 0, 0, 11}), "a method call"},
      {withTail({8, 8, 1, 0, 0, 0, 11}), "a primitive outside a member"},
      {withTail({3, 1, 0, 0, 0, 1, 'T', 0, 0, 0, 0, 2, 0, 0, 0, 11}), "a class without member types"},
      {withTail({7, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 11}), "a jagged array"},
      {withTail({7, 1, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 11}), "a rank-2 array"},
      {withTail({10, 11}), "a null where an object record belongs"},
      {withTail({6, 0, 0, 0, 0, 0, 11}), "object id 0"},
      {withTail({6, 1, 0, 0, 0, 0, 6, 1, 0, 0, 0, 0, 11}), "an id defined twice"},
      {withTail({12, 2, 0, 0, 0, 1, 'L', 12, 2, 0, 0, 0, 1, 'M', 6, 1, 0, 0, 0, 0, 11}), "a library defined twice"},
      {withTail({1, 1, 0, 0, 0, 5, 0, 0, 0, 11}), "metadata never seen"},
      {withTail({5, 1, 0, 0, 0, 1, 'T', 0, 0, 0, 0, 9, 0, 0, 0, 11}), "a library never defined"},
      {withTail({6, 1, 0, 0, 0, 0}), "no end record"},
      {withTail({11}), "no root object"},
      {{0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 6, 1, 0, 0, 0, 0, 11}, "format version 2"},
      {{'{', '}'}, "JSON text"},
      {{}, "nothing"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(NrbfReader().Read(c.bytes, &error).has_value()) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }

  const struct {
    MemberType type;
    std::vector<uint8_t> value;
    const char* why;
  } members[] = {
      {MemberType::Primitive(PrimitiveType::Decimal), {1, '1'}, "a decimal"},
      {MemberType::Primitive(PrimitiveType::Char), {'x'}, "a char"},
      {MemberType::Primitive(PrimitiveType::DateTime), {0, 0, 0, 0, 0, 0, 0, 0}, "a date"},
      {MemberType{BinaryType::Object, PrimitiveType::Null, {}, 0}, {10}, "an untyped member"},
      {MemberType::Primitive(PrimitiveType::Boolean), {2}, "a boolean byte of 2"},
  };
  for (const auto& m : members) {
    std::string error;
    auto bytes = OneClass({{"v", m.type}}, [&](NrbfWriter&) {});
    // The class was written without its value, so the raw bytes go in just before the last byte,
    // the end record, which is where the value belongs.
    bytes.insert(bytes.end() - 1, m.value.begin(), m.value.end());
    EXPECT_FALSE(NrbfReader().Read(bytes, &error).has_value()) << m.why;
    EXPECT_FALSE(error.empty()) << m.why;
  }
  // A string member that points at a class.
  EXPECT_FALSE(NrbfReader()
                   .Read(OneClass({{"s", MemberType::String()}},
                                  [](NrbfWriter& w) { w.SystemClassWithMembersAndTypes(2, "Other", {}); }))
                   .has_value());
}

TEST(NrbfReaderTest, AcceptsNullRunsAndPrimitiveArrays) {
  NrbfWriter w;
  w.Header(1);
  w.SingleArray(1, 300, MemberType::String());
  // A run of 200 nulls with a one-byte count, then 99 with a four-byte count: together they fill
  // elements 0 to 298 and leave the last of the 300 for the string.
  std::vector<uint8_t> runs = {13, 200, 14, 99, 0, 0, 0};
  auto bytes = w.Take();
  bytes.insert(bytes.end(), runs.begin(), runs.end());
  NrbfWriter tail;
  tail.ObjectString(2, "last");
  tail.MessageEnd();
  bytes.insert(bytes.end(), tail.bytes().begin(), tail.bytes().end());
  std::string error;
  auto graph = NrbfReader().Read(bytes, &error);
  ASSERT_TRUE(graph.has_value()) << error;
  const auto& array = std::get<ArrayObject>(*graph->Find(1));
  ASSERT_EQ(array.elements.size(), 300u);
  EXPECT_EQ(array.elements[298].kind, Value::Kind::Null);
  EXPECT_EQ(array.elements[299].objectId, 2);

  // A run longer than what is left of the array.
  bytes[bytes.size() - tail.bytes().size() - 4] = 101;
  // The edited byte was the low byte of the count 99. With 200 nulls before it, 101 more would
  // make 301 elements in an array of 300.
  EXPECT_FALSE(NrbfReader().Read(bytes).has_value());
}

TEST(NrbfReaderTest, NormalisesTypeNames) {
  // Library qualifiers are dropped at each nesting level, and an argument in single brackets gets
  // double ones, so names from different writers can be compared as text. The comma of a
  // two-dimensional array stays, as it marks the rank. Unbalanced brackets, trailing text and
  // empty names have no normal form.
  const struct {
    std::string_view in;
    std::optional<std::string_view> out;
  } cases[] = {
      {"SaveManager+GameSaveData", "SaveManager+GameSaveData"},
      {"System.Collections.Generic.Dictionary`2[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
       "PublicKeyToken=b77a5c561934e089],[System.Int32, mscorlib, Version=2.0.0.0]]",
       "System.Collections.Generic.Dictionary`2[[System.String],[System.Int32]]"},
      {"System.Collections.Generic.KeyValuePair`2[[System.String, mscorlib],[Kelvard.Vector3, Kelvard]][]",
       "System.Collections.Generic.KeyValuePair`2[[System.String],[Kelvard.Vector3]][]"},
      {"System.Collections.Generic.List`1[System.Int32]", "System.Collections.Generic.List`1[[System.Int32]]"},
      {"A`1[[B`1[[C, x]], y]]", "A`1[[B`1[[C]]]]"},
      {"System.Int32[,]", "System.Int32[,]"},
      {"", std::nullopt},
      {"A[[B, x]", std::nullopt},
      {"A]", std::nullopt},
      {"A[[B, x]] trailing", std::nullopt},
      {"A[[, x]]", std::nullopt},
  };
  for (const auto& c : cases) {
    auto out = NrbfReader::NormalizeTypeName(c.in);
    if (c.out) {
      ASSERT_TRUE(out.has_value()) << c.in;
      EXPECT_EQ(*out, *c.out);
    } else {
      EXPECT_FALSE(out.has_value()) << c.in;
    }
  }
  // The brackets balance and each part has a name, so the nesting of 200 levels is what gets this
  // refused.
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "A`1[[";
  deep += "B";
  for (int i = 0; i < 200; ++i) deep += "]]";
  EXPECT_FALSE(NrbfReader::NormalizeTypeName(deep).has_value());
}

}  // namespace
}  // namespace platform::nrbf
