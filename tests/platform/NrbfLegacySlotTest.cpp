/*
 * Exercises the save-slot codec and its checksum from three sides. Slots built in memory go
 * through WriteLegacySlot and come back through ReadLegacySlot, or are inspected as a raw graph
 * with NrbfReader. Valid output is also edited as text, with string lengths kept or rewritten, to
 * see which names and shapes the reader accepts. For other layouts NrbfWriter lays out records by
 * hand, and there member values must follow their metadata in declared order. The checksum tests
 * compare LegacySlotChecksum with a hash of text spelled out in the test, which pins down number
 * formats and order.
 */
#include "platform/nrbf/LegacySlot.h"

#include "PlatformTestSupport.h"
#include "platform/crypto/Crypto.h"
#include "platform/nrbf/NrbfReader.h"
#include "platform/nrbf/NrbfWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

namespace platform::nrbf {
namespace {

constexpr std::string_view kLib = "Kelvard, Version=1.4.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kCorlib = "mscorlib, Version=2.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

// Both type arguments get the core library's qualifier, even a value such as Geo.Point whose class
// record names another library. Streams built this way are still read, so the qualifier inside a
// generic name is not held against the library of the values. For System.Boolean the result is the
// outer name followed by [[System.String, mscorlib, ...],[System.Boolean, mscorlib, ...]].
std::string Generic(std::string_view generic, std::string_view value) {
  return std::string(generic) + "[[System.String, " + std::string(kCorlib) + "],[" + std::string(value) + ", " +
         std::string(kCorlib) + "]]";
}

// Several tests lean on these exact values. alpha1 and alpha2 are equally long, so one can be
// substituted for the other to make a duplicate key; nullk is the key that gets spliced out; glory
// is the value changed by one. -40000 needs more than 16 bits, and the ú takes two bytes in UTF-8,
// so a length counted in characters would show up as a failure.
LegacySlot SampleSlot() {
  LegacySlot slot;
  slot.booleans = LegacyDictionary<bool>{{"tutorial_done", true}, {"muted", false}};
  slot.integers = LegacyDictionary<int32_t>{{"alpha1", 7}, {"alpha2", -40000}, {"glory", 123456}};
  slot.floats = LegacyDictionary<float>{{"home--x", 1.5f}, {"home--y", -0.25f}, {"home--z", 1e-7f}};
  slot.vector3s = LegacyDictionary<Vector3>{{"camp", {1, 2, 3}}, {"ship", {-4.5f, 0, 9}}};
  slot.strings = LegacyDictionary<std::optional<std::string>>{
      {"equipment_persistence", "axe|shield"}, {"nullk", std::nullopt}, {"name", "Sigrún"}};
  // Eight characters, not the 28 that LegacySlotChecksum yields, so the round trips pass only if
  // reading and writing carry the stored text along without checking or recomputing it.
  slot.checksum = "c2FsdA==";
  return slot;
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The same bytes with every occurrence of a text replaced by one of the same length.
std::string Substituted(std::string bytes, std::string_view from, std::string_view to) {
  // The stream stores strings behind their length, so an edit that keeps the size leaves the
  // record boundaries in place and the reader meets changed text, not shifted bytes.
  EXPECT_EQ(from.size(), to.size());
  size_t count = 0;
  for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
    ++count;
  }
  // A pattern that no longer occurs would hand back the good bytes untouched and turn the caller's
  // case into a different test.
  EXPECT_GT(count, 0u) << from;
  return bytes;
}

// Reference result built from the text a test spells out: the 20-byte SHA-1 digest in Base64. The
// two agree only if LegacySlotChecksum hashes the very same characters.
std::string ExpectedChecksum(const std::string& text) {
  const auto digest = Sha1(text);
  return Base64Encode(std::span<const uint8_t>(digest.data(), digest.size()));
}

TEST(NrbfLegacySlotTest, RoundTripsEveryKindOfEntry) {
  const LegacySlot slot = SampleSlot();
  std::string error;
  auto back = ReadLegacySlot(WriteLegacySlot(slot), &error);
  ASSERT_TRUE(back.has_value()) << error;
  EXPECT_EQ(*back, slot);
  // Order is the dictionaries' own, which the checksum depends on.
  EXPECT_EQ(back->integers->entries()[1].first, "alpha2");
  // Find gives a pointer to the stored value, which keeps two outcomes apart: a null pointer means
  // the key is absent, an empty optional means the key is there with a null string.
  ASSERT_NE(back->strings->Find("nullk"), nullptr);
  EXPECT_FALSE(back->strings->Find("nullk")->has_value());
}

TEST(NrbfLegacySlotTest, RoundTripsNewAndMissingDictionaries) {
  // A default slot has its dictionaries present but empty, which is not the same as null. Both
  // states must survive, since the checksum tells them apart: empty booleans count as False, while
  // null booleans add no text.
  LegacySlot fresh;
  auto back = ReadLegacySlot(WriteLegacySlot(fresh));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, fresh);
  ASSERT_TRUE(back->booleans.has_value());
  EXPECT_TRUE(back->booleans->empty());

  LegacySlot sparse;
  sparse.booleans.reset();
  sparse.vector3s.reset();
  sparse.integers = LegacyDictionary<int32_t>{{"SaveSlotCycler", 2}};
  back = ReadLegacySlot(WriteLegacySlot(sparse));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, sparse);
  EXPECT_FALSE(back->booleans.has_value());
}

// Repeated writes must agree byte for byte, which rules out output that varies between calls. The
// second half is a control: moving one integer from 123456 to 123457 has to show in the bytes.
TEST(NrbfLegacySlotTest, SameRecordGivesSameBytes) {
  EXPECT_EQ(WriteLegacySlot(SampleSlot()), WriteLegacySlot(SampleSlot()));
  LegacySlot other = SampleSlot();
  other.integers->Set("glory", 123457);
  EXPECT_NE(WriteLegacySlot(SampleSlot()), WriteLegacySlot(other));
}

TEST(NrbfLegacySlotTest, WritesTheRuntimesDictionaryShape) {
  // Reading with the plain graph reader instead of ReadLegacySlot exposes details that a slot
  // round trip would hide, such as member order, class names and object ids.
  auto graph = NrbfReader().Read(WriteLegacySlot(SampleSlot()));
  ASSERT_TRUE(graph.has_value());
  const auto& root = std::get<ClassObject>(*graph->Find(graph->rootId));
  EXPECT_EQ(graph->MetadataOf(root).name, "SaveManager+GameSaveData");
  EXPECT_EQ(graph->LibrarySimpleName(graph->MetadataOf(root).libraryId), "Kelvard");
  EXPECT_EQ(graph->MetadataOf(root).memberNames,
            (std::vector<std::string>{"booleans", "integers", "floats", "vector3s", "strings", "checksum"}));

  const auto* ints = graph->FindAs<ClassObject>(*graph->Member(root, "integers"));
  ASSERT_NE(ints, nullptr);
  // The written bytes carry assembly qualifiers inside this name, as the substitutions in
  // RefusesOtherShapes rely on; the reader's metadata holds the normalised form without them.
  EXPECT_EQ(graph->MetadataOf(*ints).name, "System.Collections.Generic.Dictionary`2[[System.String],[System.Int32]]");
  EXPECT_EQ(graph->MetadataOf(*ints).memberNames,
            (std::vector<std::string>{"Version", "Comparer", "HashSize", "KeyValuePairs"}));
  EXPECT_EQ(std::get<int64_t>(graph->Member(*ints, "HashSize")->primitive.value), 3);
  // Every dictionary shares the one comparer object.
  const auto* bools = graph->FindAs<ClassObject>(*graph->Member(root, "booleans"));
  ASSERT_NE(bools, nullptr);
  EXPECT_EQ(graph->Member(*ints, "Comparer")->objectId, graph->Member(*bools, "Comparer")->objectId);
  // Entries are structs written in place, with negative ids.
  const auto* pairs = graph->FindAs<ArrayObject>(*graph->Member(*ints, "KeyValuePairs"));
  ASSERT_NE(pairs, nullptr);
  ASSERT_EQ(pairs->elements.size(), 3u);
  EXPECT_LT(pairs->elements[0].objectId, 0);

  // The bucket count grows as the runtime's does: 3, then the next listed prime at or above twice the count.
  for (const auto& [entries, buckets] :
       std::vector<std::pair<int, int64_t>>{{1, 3}, {3, 3}, {4, 7}, {8, 17}, {18, 37}, {200, 431}}) {
    // Keys go in one at a time, so the table grows when it is full and passes through 3, 7 (at
    // least 6), 17 (at least 14), 37 (at least 34), 89 (at least 74), 197 (at least 178) and 431
    // (at least 394). Four entries overflow 3 buckets and give 7, 18 overflow 17 and give 37, and
    // 200 overflow 197 and give 431.
    LegacySlot grown;
    for (int i = 0; i < entries; ++i) grown.integers->Set("k" + std::to_string(i), i);
    auto g = NrbfReader().Read(WriteLegacySlot(grown));
    ASSERT_TRUE(g.has_value());
    const auto& r = std::get<ClassObject>(*g->Find(g->rootId));
    const auto* d = g->FindAs<ClassObject>(*g->Member(r, "integers"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::get<int64_t>(g->Member(*d, "HashSize")->primitive.value), buckets) << entries;
  }

  // A dictionary that never held entries has no entry array.
  auto empty = NrbfReader().Read(WriteLegacySlot(LegacySlot{}));
  ASSERT_TRUE(empty.has_value());
  const auto& emptyRoot = std::get<ClassObject>(*empty->Find(empty->rootId));
  const auto* dict = empty->FindAs<ClassObject>(*empty->Member(emptyRoot, "floats"));
  ASSERT_NE(dict, nullptr);
  // The HashSize of 0 below goes with this: zero buckets are fine without entries, while
  // RefusesInconsistentDictionaries shows that zero buckets with an entry are refused.
  EXPECT_EQ(empty->Member(*dict, "KeyValuePairs"), nullptr);
  EXPECT_EQ(std::get<int64_t>(empty->Member(*dict, "HashSize")->primitive.value), 0);
}

// Another writer's choices: members in another order, libraries of other
// versions, shared strings, a null comparer, objects after their references.
TEST(NrbfLegacySlotTest, ReadsOtherValidLayoutsOfTheSameShape) {
  NrbfWriter w;
  // The header names object 1 as the root. Members are matched by name, so this record may declare
  // checksum first and leave out integers, floats and vector3s, which then come back as null
  // dictionaries.
  w.Header(1);
  w.Library(7, "Kelvard, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
  w.ClassWithMembersAndTypes(
      1, "SaveManager+GameSaveData",
      {{"checksum", MemberType::String()},
       {"strings", MemberType::SystemClass(Generic("System.Collections.Generic.Dictionary`2", "System.String"))},
       {"booleans", MemberType::SystemClass(Generic("System.Collections.Generic.Dictionary`2", "System.Boolean"))}},
      7);
  // Values follow the metadata in declared order: checksum is string 20, strings is object 2,
  // booleans is object 3. None of them has been written yet, so the reader can't insist that an
  // object comes before its reference.
  w.MemberReference(20);
  w.MemberReference(2);
  w.MemberReference(3);

  const std::string stringPair = Generic("System.Collections.Generic.KeyValuePair`2", "System.String");
  w.SystemClassWithMembersAndTypes(
      2, Generic("System.Collections.Generic.Dictionary`2", "System.String"),
      {{"HashSize", MemberType::Primitive(PrimitiveType::Int32)},
       {"KeyValuePairs", MemberType::SystemClass(stringPair + "[]")},
       {"Version", MemberType::Primitive(PrimitiveType::Int32)},
       {"Comparer", MemberType::SystemClass("System.Collections.Generic.GenericEqualityComparer`1[[System.String]]")}});
  // Declared order again: HashSize 3, pair array 4, Version 9, then a null Comparer.
  w.Int32(3);
  w.MemberReference(4);
  w.Int32(9);
  w.ObjectNull();

  const std::string boolPair = Generic("System.Collections.Generic.KeyValuePair`2", "System.Boolean");
  w.SystemClassWithMembersAndTypes(3, Generic("System.Collections.Generic.Dictionary`2", "System.Boolean"),
                                   {{"Version", MemberType::Primitive(PrimitiveType::Int32)},
                                    {"Comparer", MemberType::SystemClass("x")},
                                    {"HashSize", MemberType::Primitive(PrimitiveType::Int32)},
                                    {"KeyValuePairs", MemberType::SystemClass(boolPair + "[]")}});
  w.Int32(1);
  // Refers to the comparer written further down as object 8. The member was declared with the
  // class name x, so acceptance can't depend on a comparer's declared type.
  w.MemberReference(8);
  w.Int32(3);
  w.MemberReference(9);

  w.SingleArray(4, 2, MemberType::SystemClass(stringPair));
  // This pair declares value before key, so the null is its value and string 20 its key. Read by
  // position instead of by name, it would have a null key and be refused. String 20 is also the
  // checksum, so one string object serves two places.
  w.SystemClassWithMembersAndTypes(-5, stringPair, {{"value", MemberType::String()}, {"key", MemberType::String()}});
  w.ObjectNull();
  w.MemberReference(20);
  // Takes over the class name and member order of object -5, so the two strings that follow are
  // the value v and then the key k2.
  w.ClassWithId(-6, -5);
  w.ObjectString(11, "v");
  w.ObjectString(12, "k2");

  w.SystemClassWithMembersAndTypes(
      8, "System.Collections.Generic.GenericEqualityComparer`1[[System.String, " + std::string(kCorlib) + "]]", {});
  w.SingleArray(9, 1, MemberType::SystemClass(boolPair));
  w.SystemClassWithMembersAndTypes(
      -10, boolPair, {{"key", MemberType::String()}, {"value", MemberType::Primitive(PrimitiveType::Boolean)}});
  w.ObjectString(13, "b");
  w.Boolean(true);
  w.ObjectString(20, "shared");
  w.MessageEnd();

  std::string error;
  auto slot = ReadLegacySlot(w.bytes(), &error);
  ASSERT_TRUE(slot.has_value()) << error;
  EXPECT_EQ(slot->checksum, "shared");
  EXPECT_EQ(*slot->strings, (LegacyDictionary<std::optional<std::string>>{{"shared", std::nullopt}, {"k2", "v"}}));
  EXPECT_EQ(*slot->booleans, (LegacyDictionary<bool>{{"b", true}}));
  EXPECT_FALSE(slot->integers.has_value());
  EXPECT_FALSE(slot->floats.has_value());
  EXPECT_FALSE(slot->vector3s.has_value());
}

// The same bytes with every occurrence of a text replaced by another of any length.
std::string Replaced(std::string bytes, std::string_view from, std::string_view to) {
  size_t count = 0;
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // matched again, which would never end. When the length changes, the caller has to put the
  // length byte into both texts.
  for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
    bytes.replace(at, from.size(), to);
    ++count;
  }
  EXPECT_GT(count, 0u) << from;
  return bytes;
}

// Another game's names: the record is known by its shape.
TEST(NrbfLegacySlotTest, ReadsTheRecordUnderAnyGameLibraryAndPositionClass) {
  const std::string good = AsText(WriteLegacySlot(SampleSlot()));
  const struct {
    std::string_view from, to, what;
  } cases[] = {
      {"Kelvard, Version=1.4.0.0", "Skerryx, Version=2.3.0.0", "another game library"},
      {"Kelvard.Vector3", "Geo.Space.Point", "another position class, named so everywhere"},
  };
  // The two texts in a case are equally long, 24 characters for the library and 15 for the class,
  // so the stored lengths stay right without being part of the pattern.
  for (const auto& c : cases) {
    std::string error;
    const auto slot = ReadLegacySlot(Replaced(good, c.from, c.to), &error);
    ASSERT_TRUE(slot.has_value()) << c.what << ": " << error;
    EXPECT_EQ(*slot, SampleSlot()) << c.what;
  }

  // A class name as the stream writes it, after its length.
  const auto named = [](std::string_view name) {
    // One byte is enough for names under 128 characters, because the format packs lengths seven
    // bits to a byte. For the accepted names below, 24 becomes 31. Beginning the pattern with the
    // length also ties it to the start of a string.
    return std::string(1, static_cast<char>(name.size())) + std::string(name);
  };
  for (std::string_view root : {"Skerry.SaveManager+GameSaveData", "A.B.Cd.SaveManager+GameSaveData"}) {
    std::string error;
    const auto slot = ReadLegacySlot(Replaced(good, named("SaveManager+GameSaveData"), named(root)), &error);
    ASSERT_TRUE(slot.has_value()) << root << ": " << error;
    EXPECT_EQ(*slot, SampleSlot()) << root;
  }

  // The reader takes the bare name, or the name behind dotted namespace parts that are not empty.
  // These break that in turn: no outer class, no dot before it, an empty part in front or in the
  // middle, an extra nesting level outside or inside, and a trailing dot. The message check makes
  // sure they fail as the wrong record and not as damaged data.
  for (std::string_view root : {"GameSaveData", "XSaveManager+GameSaveData", ".SaveManager+GameSaveData",
                                "Game..SaveManager+GameSaveData", "Outer+SaveManager+GameSaveData",
                                "Game.SaveManager+GameSaveData.", "SaveManager+GameSaveData+Inner"}) {
    std::string error;
    EXPECT_FALSE(ReadLegacySlot(Replaced(good, named("SaveManager+GameSaveData"), named(root)), &error).has_value())
        << root;
    EXPECT_NE(error.find("not a save slot"), std::string::npos) << root << ": " << error;
  }
}

TEST(NrbfLegacySlotTest, RefusesOtherShapes) {
  const std::string good = AsText(WriteLegacySlot(SampleSlot()));
  ASSERT_TRUE(ReadLegacySlot(good).has_value());
  // The \x03 after Kelvard.Vector3 is the low byte of the member count of three that follows a
  // class's name. It limits the match to the class record and spares the generic names that
  // mention the same class. The axis names carry their length byte of 1, so z changes only where
  // it follows x and y.
  const struct {
    std::string_view from, to, why;
  } cases[] = {
      {"SaveManager+GameSaveData", "SaveManager+GameSaveDatX", "another root class"},
      {"Kelvard, Version=1.4", "mscorlib,Version=1.4", "the runtime's own library"},
      {"vector3s", "vector3z", "an unknown member"},
      {"System.Collections.Generic.Dictionary`2[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
       "PublicKeyToken=b77a5c561934e089],[System.Boolean",
       "System.Collections.Generic.Dictionary`2[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
       "PublicKeyToken=b77a5c561934e089],[System.Decimal",
       "a dictionary of another value type"},
      {"alpha2", "alpha1", "a key twice"},
      {"GenericEqualityComparer", "GenericEqualityCompareX", "an unexpected comparer"},
      {"Kelvard.Vector3\x03", "Kelvard.Vector4\x03", "positions of another class than the dictionary's"},
      {"KeyValuePair`2[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
       "PublicKeyToken=b77a5c561934e089],[Kelvard.Vector3",
       "KeyValuePair`2[[System.String, mscorlib, Version=4.0.0.0, Culture=neutral, "
       "PublicKeyToken=b77a5c561934e089],[Kelvard.Vector4",
       "pairs of another class than the dictionary's"},
      {"\x01x\x01y\x01z", "\x01x\x01y\x01w", "a position without its z"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ReadLegacySlot(Substituted(good, c.from, c.to), &error).has_value()) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }

  // A null key: the key's string record spliced out for a null record.
  std::string nullKey = good;
  const auto at = nullKey.find("\x05nullk");
  ASSERT_NE(at, std::string::npos);
  // The type byte and the four-byte object id are the five bytes before the match, and the length
  // byte with its five letters makes six more. These 11 bytes give way to 0x0A, the one-byte null
  // record, so the stream stays well formed and the refusal is about the key.
  nullKey.replace(at - 5, 5 + 6, "\x0A");
  std::string error;
  EXPECT_FALSE(ReadLegacySlot(nullKey, &error).has_value());
  EXPECT_NE(error.find("null key"), std::string::npos) << error;
}

// A slot with one booleans dictionary whose record the test writes.
std::vector<uint8_t> SlotWithBooleans(const std::function<void(NrbfWriter&)>& dictionary) {
  NrbfWriter w;
  w.Header(1);
  w.Library(2, kLib);
  w.ClassWithMembersAndTypes(
      1, "SaveManager+GameSaveData",
      {{"booleans", MemberType::SystemClass(Generic("System.Collections.Generic.Dictionary`2", "System.Boolean"))}}, 2);
  // The root's one member refers to object 3, so the callback must write an object with that id.
  // Tests pass a dictionary or, to provoke a refusal, a string.
  w.MemberReference(3);
  dictionary(w);
  w.MessageEnd();
  return w.Take();
}

// Writes the dictionary as object 3 and its pair array, of length 1, as object 4. The metadata of
// the single pair is written here too, so the entries callback supplies just a key and then a
// boolean.
void BoolDictionary(NrbfWriter& w, int32_t hashSize, const std::function<void(NrbfWriter&)>& entries,
                    MemberType version = MemberType::Primitive(PrimitiveType::Int32)) {
  const std::string pair = Generic("System.Collections.Generic.KeyValuePair`2", "System.Boolean");
  w.SystemClassWithMembersAndTypes(3, Generic("System.Collections.Generic.Dictionary`2", "System.Boolean"),
                                   {{"Version", version},
                                    {"Comparer", MemberType::SystemClass("c")},
                                    {"HashSize", MemberType::Primitive(PrimitiveType::Int32)},
                                    {"KeyValuePairs", MemberType::SystemClass(pair + "[]")}});
  // The bytes have to match the declared type. Four bytes behind an Int64 declaration would shift
  // what follows, and the stream would fail for that and not for the type of Version.
  if (version.primitive == PrimitiveType::Int64) {
    w.Int64(1);
  } else {
    w.Int32(1);
  }
  w.ObjectNull();
  w.Int32(hashSize);
  w.MemberReference(4);
  w.SingleArray(4, 1, MemberType::SystemClass(pair));
  w.SystemClassWithMembersAndTypes(
      -5, pair, {{"key", MemberType::String()}, {"value", MemberType::Primitive(PrimitiveType::Boolean)}});
  entries(w);
}

TEST(NrbfLegacySlotTest, RefusesInconsistentDictionaries) {
  auto oneEntry = [](NrbfWriter& w) {
    w.ObjectString(6, "k");
    w.Boolean(true);
  };
  std::string error;
  // Baseline for the refusals below: three buckets, one entry and an Int32 Version are accepted,
  // so a later failure comes from what that case changes.
  ASSERT_TRUE(
      ReadLegacySlot(SlotWithBooleans([&](NrbfWriter& w) { BoolDictionary(w, 3, oneEntry); }), &error).has_value())
      << error;

  EXPECT_FALSE(
      ReadLegacySlot(SlotWithBooleans([&](NrbfWriter& w) { BoolDictionary(w, 0, oneEntry); }), &error).has_value());
  EXPECT_NE(error.find("no buckets"), std::string::npos) << error;
  EXPECT_FALSE(ReadLegacySlot(SlotWithBooleans([&](NrbfWriter& w) { BoolDictionary(w, -1, oneEntry); })).has_value());
  EXPECT_FALSE(ReadLegacySlot(SlotWithBooleans([&](NrbfWriter& w) {
                 BoolDictionary(w, 3, oneEntry, MemberType::Primitive(PrimitiveType::Int64));
               })).has_value());
  // The dictionary reference lands on a string.
  EXPECT_FALSE(
      ReadLegacySlot(SlotWithBooleans([](NrbfWriter& w) { w.ObjectString(3, "not a dictionary"); })).has_value());
  // A reference to an object the stream never holds.
  EXPECT_FALSE(ReadLegacySlot(SlotWithBooleans([&](NrbfWriter& w) {
                                BoolDictionary(w, 3, [](NrbfWriter& e) {
                                  e.MemberReference(99);
                                  e.Boolean(true);
                                });
                              }),
                              &error)
                   .has_value());
  EXPECT_NE(error.find("99"), std::string::npos) << error;
}

// One value of a crafted positions dictionary: its class, library and members.
struct PositionRecord {
  std::string className = "Geo.Point";
  int32_t library = 3;  // 0: the runtime's own
  std::vector<std::pair<std::string, PrimitiveType>> members = {
      {"x", PrimitiveType::Single}, {"y", PrimitiveType::Single}, {"z", PrimitiveType::Single}};
};

// A slot whose only member is a positions dictionary of "Geo.Point" (library 3)
// holding these values, each pair with its own metadata.
std::vector<uint8_t> SlotWithPositions(const std::vector<PositionRecord>& values) {
  const std::string dictionary = Generic("System.Collections.Generic.Dictionary`2", "Geo.Point");
  const std::string pair = Generic("System.Collections.Generic.KeyValuePair`2", "Geo.Point");
  NrbfWriter w;
  w.Header(1);
  w.Library(2, "Saga, Version=2.0.0.0, Culture=neutral, PublicKeyToken=null");
  w.Library(3, "Geo, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
  w.Library(4, "Geo2, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null");
  // Library 9 carries the runtime's own name under an explicit id, in contrast to library 0, which
  // selects a system class record without a library id. Library 4 offers the class name Geo.Point
  // from a second place.
  w.Library(9, std::string(kCorlib));
  w.ClassWithMembersAndTypes(1, "SaveManager+GameSaveData", {{"vector3s", MemberType::SystemClass(dictionary)}}, 2);
  w.MemberReference(5);
  w.SystemClassWithMembersAndTypes(5, dictionary,
                                   {{"Version", MemberType::Primitive(PrimitiveType::Int32)},
                                    {"Comparer", MemberType::SystemClass("c")},
                                    {"HashSize", MemberType::Primitive(PrimitiveType::Int32)},
                                    {"KeyValuePairs", MemberType::SystemClass(pair + "[]")}});
  w.Int32(static_cast<int32_t>(values.size()));
  w.ObjectNull();
  w.Int32(7);
  w.MemberReference(6);
  w.SingleArray(6, static_cast<int32_t>(values.size()), MemberType::SystemClass(pair));
  // A value uses up three numbers: the first takes pair -10, key string 11 with text k11, and
  // position -12; the second takes -13, 14 and -15. Starting at 10 stays clear of the ids above,
  // and the counter keeps the keys distinct, as a repeated key would itself be refused.
  int32_t id = 10;
  for (const PositionRecord& v : values) {
    // The same test on the library picks the form of the record further down, so the pair's
    // declared type and the value agree with each other and differ only from the dictionary.
    const MemberType declared =
        v.library == 0 ? MemberType::SystemClass(v.className) : MemberType::Class(v.className, v.library);
    w.SystemClassWithMembersAndTypes(-(id++), pair, {{"key", MemberType::String()}, {"value", declared}});
    w.ObjectString(id, "k" + std::to_string(id));
    ++id;
    std::vector<NrbfWriter::Member> members;
    for (const auto& [name, type] : v.members) members.push_back({name, MemberType::Primitive(type)});
    if (v.library == 0) {
      w.SystemClassWithMembersAndTypes(-(id++), v.className, members);
    } else {
      w.ClassWithMembersAndTypes(-(id++), v.className, members, v.library);
    }
    // Values come after the complete member list, in the same order. Single, Double and Int32 get
    // bytes here; a member of another type would leave the record short.
    for (const auto& [name, type] : v.members) {
      if (type == PrimitiveType::Single) w.Single(1.5f);
      if (type == PrimitiveType::Double) w.Double(1.5);
      if (type == PrimitiveType::Int32) w.Int32(1);
    }
  }
  w.MessageEnd();
  return w.Take();
}

TEST(NrbfLegacySlotTest, APositionIsTheDictionarysClassWithThreeSingleAxes) {
  const PositionRecord point;
  std::string error;
  auto slot = ReadLegacySlot(SlotWithPositions({point, point}), &error);
  ASSERT_TRUE(slot.has_value()) << error;
  ASSERT_EQ(slot->vector3s->size(), 2u);
  EXPECT_EQ(slot->vector3s->entries()[1].second, Vector3(1.5f, 1.5f, 1.5f));

  PositionRecord otherClass;
  otherClass.className = "Geo.Other";
  PositionRecord otherLibrary;
  otherLibrary.library = 4;
  PositionRecord systemLibrary;
  systemLibrary.library = 0;
  PositionRecord namedSystemLibrary;
  namedSystemLibrary.library = 9;
  PositionRecord fourAxes;
  fourAxes.members.push_back({"w", PrimitiveType::Single});
  PositionRecord twoAxes;
  twoAxes.members.pop_back();
  PositionRecord doubles;
  for (auto& member : doubles.members) member.second = PrimitiveType::Double;
  PositionRecord integerAxis;
  integerAxis.members[1].second = PrimitiveType::Int32;
  PositionRecord capitalAxes;
  capitalAxes.members = {{"X", PrimitiveType::Single}, {"Y", PrimitiveType::Single}, {"Z", PrimitiveType::Single}};
  const struct {
    const PositionRecord& second;
    const char* what;
  } refused[] = {
      {otherClass, "a value of another class than the dictionary's"},
      {otherLibrary, "a value of the same name from another library"},
      {systemLibrary, "a value of the runtime's own library"},
      {namedSystemLibrary, "a value of a library that names itself the runtime's"},
      {fourAxes, "four axes"},
      {twoAxes, "two axes"},
      {doubles, "double-precision axes"},
      {integerAxis, "an integer axis"},
      {capitalAxes, "axes of other names"},
  };
  // A valid point goes first and the odd value second, so the reader has to check class, library,
  // axis names and axis types on later entries too, instead of settling them on the first.
  for (const auto& c : refused) {
    EXPECT_FALSE(ReadLegacySlot(SlotWithPositions({point, c.second}), &error).has_value()) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(NrbfLegacySlotTest, ChecksumCoversTheValuesInOrder) {
  LegacySlot slot;
  slot.booleans = LegacyDictionary<bool>{{"a", true}, {"b", false}};
  slot.floats = LegacyDictionary<float>{{"f", 1.5f}, {"g", 0.1f}};
  slot.strings = LegacyDictionary<std::optional<std::string>>{{"s", "Hel"}, {"n", std::nullopt}, {"t", "ga"}};
  slot.vector3s = LegacyDictionary<Vector3>{{"v", {1, 2, 3}}};
  slot.integers = LegacyDictionary<int32_t>{{"i", 42}, {"j", -7}};
  const std::string salt = "01234567890123456789";
  // The text runs in a fixed order that differs from the assignments above: booleans (TrueFalse),
  // floats (1.5, 0.1), strings (Hel, nothing for the null, ga), positions with two decimals,
  // integers (42, -7), then the salt. Keys do not appear in it.
  EXPECT_EQ(LegacySlotChecksum(slot, salt), ExpectedChecksum("TrueFalse1.50.1Helga(1.00, 2.00, 3.00)42-7" + salt));

  // A new record: every empty collection stands in with its default text.
  EXPECT_EQ(LegacySlotChecksum(LegacySlot{}, salt), ExpectedChecksum("False0(0.00, 0.00, 0.00)0" + salt));
  // A 20-byte digest fills seven groups of four Base64 characters, the last one padded. In the
  // text above, empty strings are the one collection whose default adds no characters.
  EXPECT_EQ(LegacySlotChecksum(LegacySlot{}, salt).size(), 28u);
}

// The texts the older runtime gave its numbers, as its own formatting printed them.
TEST(NrbfLegacySlotTest, ChecksumCountsNumbersInTheOlderRuntimesTexts) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  LegacySlot slot;
  slot.floats = LegacyDictionary<float>{
      {"a", 0.1f},       {"b", -0.0f},     {"c", nan},       {"d", inf},          {"e", -inf},
      {"f", 3.4028235e38f}, {"g", 1.4e-45f}, {"h", 1e-5f},     {"i", 1e-4f},        {"j", 1e7f},
      {"k", 16777217.0f}, {"l", 9999999.0f}, {"m", 123456.7f}, {"n", 1.0f / 3.0f}, {"o", -3.25f}};
  slot.vector3s = LegacyDictionary<Vector3>{{"p", {0.005f, -0.001f, 3.4028235e38f}},
                                            {"q", {nan, inf, -9.995f}},
                                            {"r", {2.675f, 0.125f, -0.005f}}};
  // Seven significant digits, with an exponent from 1E+07 upwards and from 1E-05 downwards:
  // 9999999 and 0.0001 stay plain. Negative zero prints as 0 without a sign. The literal 16777217
  // is not a float value and becomes 16777216, hence 1.677722E+07.
  const std::string floats =
      "0.10NaNInfinity-Infinity3.402823E+381.401298E-451E-050.00011E+071.677722E+079999999123456.70.3333333-3.25";
  // Positions are first cut to seven digits and then rounded to two decimals, halves away from
  // zero. As a float, 2.675 lies just below that value, but seven digits restore 2.675 and give
  // 2.68; 0.125 gives 0.13. The largest float keeps 3402823 and continues in zeros, and -0.001
  // loses its sign when it rounds to 0.00.
  const std::string positions =
      "(0.01, 0.00, 340282300000000000000000000000000000000.00)(NaN, Infinity, -10.00)(2.68, 0.13, -0.01)";
  EXPECT_EQ(LegacySlotChecksum(slot, "salt"), ExpectedChecksum("False" + floats + positions + "0salt"));
}

TEST(NrbfLegacySlotTest, ChecksumOfMissingBooleansIsLoggedAndNonAsciiCountsAsQuestionMarks) {
  testsupport::LogRecord log;
  LegacySlot slot;
  slot.booleans.reset();
  slot.strings = LegacyDictionary<std::optional<std::string>>{{"name", "Sigrún 🪓"}};
  EXPECT_EQ(LegacySlotChecksum(slot, "salt"), ExpectedChecksum("0Sigr?n ?"
                                                               "?(0.00, 0.00, 0.00)0salt"));
  EXPECT_TRUE(log.AnyContains("null savedata.booleans"));
}

TEST(NrbfLegacySlotTest, ChecksumSaltIsTheSetting) {
  const LegacySlot slot = SampleSlot();
  testsupport::ScopedEnv salt("KELVARD_LEGACY_SAVE_CHECKSUM_SALT", "a-salt-of-twenty-chr");
  // The form without a salt argument takes it from this setting. The salt in the second comparison
  // also has 20 characters, so the difference comes from the content and not from the length.
  EXPECT_EQ(LegacySlotChecksum(slot), LegacySlotChecksum(slot, "a-salt-of-twenty-chr"));
  EXPECT_NE(LegacySlotChecksum(slot), LegacySlotChecksum(slot, "another-salt-twenty!"));
}

}  // namespace
}  // namespace platform::nrbf
