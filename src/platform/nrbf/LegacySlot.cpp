/*
 * Converts a save slot between its in-memory form and the .NET binary serialisation stream, and
 * computes the checksum text that belongs to it. Writing makes one pass through SlotWriter, which
 * takes every object id from a single counter, so the order of its calls decides the ids in the
 * stream. Reading first has NrbfReader decode the bytes to a graph, then SlotShape checks that
 * graph and copies the data out; a mismatch is thrown as ShapeFailure and becomes the caller's
 * error text. The stored checksum is handed back as read and not compared; LegacySlotChecksum
 * computes one from the values and a salt. Its float and position formatting has to match the
 * older runtime character for character, since one differing digit changes the hash.
 */
#include "platform/nrbf/LegacySlot.h"

#include "platform/crypto/Crypto.h"
#include "platform/engine/Log.h"
#include "platform/nrbf/NrbfReader.h"
#include "platform/nrbf/NrbfWriter.h"
#include "platform/os/Config.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <type_traits>

namespace platform::nrbf {
namespace {

// The names our writer records. The reader takes any game library and any
// position class of the right shape: the older versions' own names are not
// known, only the record's shape.
constexpr std::string_view kSlotClass = "SaveManager+GameSaveData";
// Written as the stream's library record and also inside the type names of the positions
// dictionary, so both places must keep the same text.
constexpr std::string_view kGameLibraryFull = "Kelvard, Version=1.4.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kPositionClass = "Kelvard.Vector3";
constexpr std::string_view kSystemLibrary =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
// The simple names the runtime's own library has gone by.
constexpr std::array<std::string_view, 2> kSystemLibraryNames = {"mscorlib", "System.Private.CoreLib"};

constexpr std::string_view kDictionary = "System.Collections.Generic.Dictionary`2";
constexpr std::string_view kKeyValuePair = "System.Collections.Generic.KeyValuePair`2";
constexpr std::string_view kComparer = "System.Collections.Generic.GenericEqualityComparer`1";
constexpr std::string_view kStringType = "System.String";

// The string comparers a dictionary of string keys may have been written with.
constexpr std::array<std::string_view, 3> kAcceptedComparers = {
    "System.Collections.Generic.GenericEqualityComparer`1[[System.String]]",
    "System.Collections.Generic.ObjectEqualityComparer`1[[System.String]]",
    "System.Collections.Generic.EqualityComparer`1+DefaultComparer[[System.String]]",
};

std::string Qualified(std::string_view type, std::string_view library) {
  return "[" + std::string(type) + ", " + std::string(library) + "]";
}

// Maps a C++ value type to the type and library names recorded for it. The primary template is
// left undefined, so a dictionary of an unlisted value type fails to compile.
template <class T>
struct ValueTraits;

template <>
struct ValueTraits<bool> {
  static constexpr std::string_view kType = "System.Boolean";
  static constexpr std::string_view kLibrary = kSystemLibrary;
};
template <>
struct ValueTraits<int32_t> {
  static constexpr std::string_view kType = "System.Int32";
  static constexpr std::string_view kLibrary = kSystemLibrary;
};
template <>
struct ValueTraits<float> {
  static constexpr std::string_view kType = "System.Single";
  static constexpr std::string_view kLibrary = kSystemLibrary;
};
// Positions are the one value type here that comes from the game's library. SlotShape does not use
// this name when reading: it takes the class from the stream instead.
template <>
struct ValueTraits<Vector3> {
  static constexpr std::string_view kType = kPositionClass;
  static constexpr std::string_view kLibrary = kGameLibraryFull;
};
// The value is optional because a string in the stream may be null, which is kept apart from an
// empty string.
template <>
struct ValueTraits<std::optional<std::string>> {
  static constexpr std::string_view kType = kStringType;
  static constexpr std::string_view kLibrary = kSystemLibrary;
};

// Builds the name of a generic whose first argument is a string. Unqualified, a dictionary of
// int32_t gives "System.Collections.Generic.Dictionary`2[[System.String],[System.Int32]]";
// qualified, each inner bracket also carries its library.
template <class T>
std::string GenericOverString(std::string_view generic, bool qualified) {
  const std::string key = qualified ? Qualified(kStringType, kSystemLibrary) : "[" + std::string(kStringType) + "]";
  const std::string value = qualified ? Qualified(ValueTraits<T>::kType, ValueTraits<T>::kLibrary)
                                      : "[" + std::string(ValueTraits<T>::kType) + "]";
  return std::string(generic) + "[" + key + "," + value + "]";
}

// The bucket count a dictionary reaches when its entries are added one by one
// to a new one: the runtime starts at 3 and grows to the next prime of its
// table at or above twice the count when full.
int32_t GetPrime(int64_t minimum) {
  static constexpr int32_t kPrimes[] = {
      3,      7,       11,      17,      23,      29,      37,      47,      59,      71,      89,      107,
      131,    163,     197,     239,     293,     353,     431,     521,     631,     761,     919,     1103,
      1327,   1597,    1931,    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
      12143,  14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,   62851,   75431,   90523,
      108631, 130363,  156437,  187751,  225307,  270371,  324449,  389357,  467237,  560689,  672827,  807403,
      968897, 1162687, 1395263, 1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
  for (int32_t p : kPrimes)
    if (p >= minimum) return p;
  // Past the table, odd candidates are tried by trial division. A prime that is one more than a
  // multiple of 101 is passed over.
  for (int64_t candidate = minimum | 1; candidate < INT32_MAX; candidate += 2) {
    bool prime = true;
    for (int64_t d = 3; d * d <= candidate; d += 2) {
      if (candidate % d == 0) {
        prime = false;
        break;
      }
    }
    if (prime && (candidate - 1) % 101 != 0) return static_cast<int32_t>(candidate);
  }
  return static_cast<int32_t>(minimum);
}

// Replays the growth one entry at a time, because the result depends on the steps and not only on
// the final count. Three entries give 3; the fourth finds 3 buckets full and asks for a prime of
// at least 6, giving 7; the eighth asks for 14 and gives 17. No entries give 0.
int32_t BucketCount(size_t entries) {
  int64_t size = 0;
  for (size_t count = 0; count < entries; ++count) {
    if (size == 0) {
      size = 3;
    } else if (static_cast<int64_t>(count) == size) {
      size = GetPrime(2 * static_cast<int64_t>(count));
    }
  }
  return static_cast<int32_t>(size);
}

// Ids, order and record kinds follow the runtime's serialiser: the root with
// its members (dictionaries referenced, the checksum in place), then the
// dictionaries, the one shared comparer and the entry arrays in the order
// they were first referenced; structs in place with negative ids.
class SlotWriter {
 public:
  explicit SlotWriter(const LegacySlot& slot) : slot_(slot) {}

  std::vector<uint8_t> Write() {
    // Ids are handed out in the order of these calls. With all five dictionaries present and
    // filled, the root is 1, the library 2, the dictionaries 3 to 7, the checksum 8, the comparer
    // 9 and the entry arrays 10 to 14; pairs and their strings go on from 15.
    const int32_t rootId = next_++;
    w_.Header(rootId);
    gameLibrary_ = next_++;
    w_.Library(gameLibrary_, kGameLibraryFull);

    const std::vector<NrbfWriter::Member> members = {
        {"booleans", MemberType::SystemClass(GenericOverString<bool>(kDictionary, true))},
        {"integers", MemberType::SystemClass(GenericOverString<int32_t>(kDictionary, true))},
        {"floats", MemberType::SystemClass(GenericOverString<float>(kDictionary, true))},
        {"vector3s", MemberType::SystemClass(GenericOverString<Vector3>(kDictionary, true))},
        {"strings", MemberType::SystemClass(GenericOverString<std::optional<std::string>>(kDictionary, true))},
        {"checksum", MemberType::String()},
    };
    // This record only declares the members. Their values must follow at once and in the same
    // order as the list above, which is what the Reference calls and the checksum string do.
    w_.ClassWithMembersAndTypes(rootId, kSlotClass, members, gameLibrary_);
    const int32_t booleans = Reference(slot_.booleans.has_value());
    const int32_t integers = Reference(slot_.integers.has_value());
    const int32_t floats = Reference(slot_.floats.has_value());
    const int32_t positions = Reference(slot_.vector3s.has_value());
    const int32_t strings = Reference(slot_.strings.has_value());
    // Strings are written where they occur, with an id of their own, unlike the dictionaries,
    // which are only referenced here and written afterwards.
    w_.ObjectString(next_++, slot_.checksum);

    // Each Dictionary call writes its record now and hands back the writing of its entries for
    // later, so that every dictionary record and the comparer come before the first array.
    std::vector<std::function<void()>> arrays;
    if (slot_.booleans) arrays.push_back(Dictionary(booleans, *slot_.booleans));
    if (slot_.integers) arrays.push_back(Dictionary(integers, *slot_.integers));
    if (slot_.floats) arrays.push_back(Dictionary(floats, *slot_.floats));
    if (slot_.vector3s) arrays.push_back(Dictionary(positions, *slot_.vector3s));
    if (slot_.strings) arrays.push_back(Dictionary(strings, *slot_.strings));
    // The id is still 0 when the slot has no dictionary at all; nothing refers to a comparer then,
    // so none is written.
    if (comparerId_ != 0) w_.SystemClassWithMembersAndTypes(comparerId_, ComparerName(), {});
    // An empty dictionary leaves an empty function here, and calling one would throw.
    for (auto& writeArray : arrays)
      if (writeArray) writeArray();
    w_.MessageEnd();
    return w_.Take();
  }

 private:
  static std::string ComparerName() {
    return std::string(kComparer) + "[" + Qualified(kStringType, kSystemLibrary) + "]";
  }

  // Writes the place of a dictionary in the root: a null for an absent one, which uses up no id,
  // or a reference to an id reserved now. The dictionary must later be written under the returned
  // id, or the reference points at nothing.
  int32_t Reference(bool present) {
    if (!present) {
      w_.ObjectNull();
      return 0;
    }
    const int32_t id = next_++;
    w_.MemberReference(id);
    return id;
  }

  // Writes the dictionary record; returns the writer of its entry array
  // (empty when it has none), which comes after every dictionary.
  template <class T>
  std::function<void()> Dictionary(int32_t id, const LegacyDictionary<T>& dict) {
    std::vector<NrbfWriter::Member> members = {
        {"Version", MemberType::Primitive(PrimitiveType::Int32)},
        {"Comparer", MemberType::SystemClass(ComparerName())},
        {"HashSize", MemberType::Primitive(PrimitiveType::Int32)},
    };
    const std::string pairName = GenericOverString<T>(kKeyValuePair, true);
    // An empty dictionary has no KeyValuePairs member, neither declared nor written. The reader
    // accepts that form as well as a null member.
    if (!dict.empty()) members.push_back({"KeyValuePairs", MemberType::SystemClass(pairName + "[]")});
    w_.SystemClassWithMembersAndTypes(id, GenericOverString<T>(kDictionary, true), members);
    // The version is the number of entries, the value a dictionary has after one addition for each
    // entry and no other change.
    w_.Int32(static_cast<int32_t>(dict.size()));
    // The first dictionary written reserves the comparer's id and the later ones refer to the same
    // one.
    if (comparerId_ == 0) comparerId_ = next_++;
    w_.MemberReference(comparerId_);
    w_.Int32(BucketCount(dict.size()));
    if (dict.empty()) return {};
    const int32_t arrayId = next_++;
    w_.MemberReference(arrayId);
    // The name is captured by value because it is local to this call. The dictionary is captured
    // by reference, which holds since it lives in the caller's slot and Write runs the function
    // before it returns.
    return [this, arrayId, pairName, &dict] { Entries(arrayId, pairName, dict); };
  }

  // Writes the array record followed by its pairs in place. The first pair carries the full class
  // description; each later one names that pair's id and holds only its values. The description is
  // kept for one array only, as each dictionary has its own pair type.
  template <class T>
  void Entries(int32_t arrayId, const std::string& pairName, const LegacyDictionary<T>& dict) {
    w_.SingleArray(arrayId, static_cast<int32_t>(dict.size()), MemberType::SystemClass(pairName));
    int32_t pairMetadata = 0;
    for (const auto& [key, value] : dict.entries()) {
      // The counter still moves forward and only the sign changes, so the number is not used
      // again. In an array of booleans starting at 15, the ids run -15 for the pair, 16 for its
      // key, -17, 18 and so on.
      const int32_t pairId = -(next_++);
      if (pairMetadata == 0) {
        w_.SystemClassWithMembersAndTypes(pairId, pairName,
                                          {{"key", MemberType::String()}, {"value", ValueMember<T>()}});
        pairMetadata = pairId;
      } else {
        w_.ClassWithId(pairId, pairMetadata);
      }
      // A repeated string is written out again under a new id; there is no sharing by reference.
      w_.ObjectString(next_++, key);
      WriteValue(value);
    }
  }

  // Gives the declared type of a pair's "value" member. It has to agree with what the matching
  // WriteValue overload writes, because a primitive is stored as bare bytes whose type is known
  // only from this declaration.
  template <class T>
  MemberType ValueMember() const {
    if constexpr (std::is_same_v<T, bool>) return MemberType::Primitive(PrimitiveType::Boolean);
    if constexpr (std::is_same_v<T, int32_t>) return MemberType::Primitive(PrimitiveType::Int32);
    if constexpr (std::is_same_v<T, float>) return MemberType::Primitive(PrimitiveType::Single);
    if constexpr (std::is_same_v<T, Vector3>) return MemberType::Class(std::string(kPositionClass), gameLibrary_);
    if constexpr (std::is_same_v<T, std::optional<std::string>>) return MemberType::String();
  }

  void WriteValue(bool v) { w_.Boolean(v); }
  void WriteValue(int32_t v) { w_.Int32(v); }
  void WriteValue(float v) { w_.Single(v); }
  // A null string takes no id, so the ids after it depend on which values are null.
  void WriteValue(const std::optional<std::string>& v) {
    if (v) {
      w_.ObjectString(next_++, *v);
    } else {
      w_.ObjectNull();
    }
  }
  // A position is a struct inside its pair, so it takes a negative id. Its class is described with
  // the first position in the stream and referred to by that id from then on.
  void WriteValue(const Vector3& v) {
    const int32_t id = -(next_++);
    if (positionMetadata_ == 0) {
      const auto single = MemberType::Primitive(PrimitiveType::Single);
      w_.ClassWithMembersAndTypes(id, kPositionClass, {{"x", single}, {"y", single}, {"z", single}}, gameLibrary_);
      positionMetadata_ = id;
    } else {
      w_.ClassWithId(id, positionMetadata_);
    }
    w_.Single(v.x);
    w_.Single(v.y);
    w_.Single(v.z);
  }

  // Held by reference and not copied, so the slot must outlive the writer.
  const LegacySlot& slot_;
  NrbfWriter w_;
  // The next free object id. It starts at 1, which leaves 0 free to mean "not assigned yet" in the
  // ids below.
  int32_t next_ = 1;
  int32_t gameLibrary_ = 0;
  int32_t comparerId_ = 0;
  int32_t positionMetadata_ = 0;
};

// Thrown by SlotShape to leave its nested checks at the first mismatch. ReadLegacySlot catches it,
// so it does not leave this file.
struct ShapeFailure {
  std::string reason;
};

// "SaveManager+GameSaveData", or the same in a namespace ("Game.Save.SaveManager+GameSaveData").
bool IsSlotClassName(std::string_view name) {
  if (name == kSlotClass) return true;
  // At least two characters must come before the class name, a letter and a dot at the shortest.
  // "A.SaveManager+GameSaveData" passes, while "OldSaveManager+GameSaveData" fails below because
  // what precedes the name does not end in a dot.
  if (name.size() <= kSlotClass.size() + 1 || !name.ends_with(kSlotClass)) return false;
  const std::string_view space = name.substr(0, name.size() - kSlotClass.size());
  if (space.front() == '.' || !space.ends_with('.') || space.find("..") != std::string_view::npos) return false;
  return space.find_first_of("[]+,` ") == std::string_view::npos;
}

// A class that is neither generic nor an array nor nested in something odd.
bool IsPlainClassName(std::string_view name) {
  // A plus sign is allowed, so a position class nested in another class is accepted.
  return !name.empty() && name.find_first_of("[],` ") == std::string_view::npos && name.front() != '.' &&
         name.back() != '.';
}

// Checks the graph against the slot record's shape and copies the data out.
// The shape, not the names: the root class may come from any game library,
// and the position class is whichever the positions dictionary names, so long
// as everything that holds a position names that same class.
class SlotShape {
 public:
  explicit SlotShape(const Graph& graph) : g_(graph) {}

  LegacySlot Read() {
    // An id that finds nothing ends here too, since get_if returns null for a null pointer.
    const auto* root = std::get_if<ClassObject>(g_.Find(g_.rootId));
    if (root == nullptr) Fail("the root object is not a class");
    const ClassMetadata& meta = g_.MetadataOf(*root);
    if (!IsSlotClassName(meta.name) || !IsGameLibrary(meta.libraryId)) {
      Fail("the root object is a \"" + meta.name + "\", not a save slot");
    }
    LegacySlot slot;
    // The dictionaries start out absent, so a member the record does not have reads as null and
    // not as whatever a new LegacySlot holds.
    slot.booleans.reset();
    slot.integers.reset();
    slot.floats.reset();
    slot.vector3s.reset();
    slot.strings.reset();
    // Names, declared types and values are parallel lists, matched by index. The members may come
    // in any order and some may be missing, but an unknown one fails the read.
    for (size_t i = 0; i < meta.memberNames.size(); ++i) {
      const std::string& name = meta.memberNames[i];
      const MemberType& declared = meta.memberTypes[i];
      const Value& v = root->members[i];
      if (name == "booleans") {
        slot.booleans = Dictionary<bool>(v, declared, name);
      } else if (name == "integers") {
        slot.integers = Dictionary<int32_t>(v, declared, name);
      } else if (name == "floats") {
        slot.floats = Dictionary<float>(v, declared, name);
      } else if (name == "vector3s") {
        // Must come before the dictionary is read: the expected names of the dictionary and its
        // pairs are built from positionClass_.
        positionClass_ = PositionClass(declared);
        slot.vector3s = Dictionary<Vector3>(v, declared, name);
      } else if (name == "strings") {
        slot.strings = Dictionary<std::optional<std::string>>(v, declared, name);
      } else if (name == "checksum") {
        if (declared.kind != BinaryType::String) Fail("the checksum is not declared a string");
        // A null checksum becomes an empty string, so the two cannot be told apart afterwards.
        slot.checksum = String(v, "the checksum").value_or(std::string());
      } else {
        Fail("the save slot has an unknown member \"" + name + "\"");
      }
    }
    return slot;
  }

 private:
  [[noreturn]] static void Fail(std::string reason) { throw ShapeFailure{std::move(reason)}; }

  bool IsSystemLibraryName(int32_t libraryId) const {
    const std::string name = g_.LibrarySimpleName(libraryId);
    return std::find(kSystemLibraryNames.begin(), kSystemLibraryNames.end(), name) != kSystemLibraryNames.end();
  }
  // A library the stream names that is not the runtime's own.
  bool IsGameLibrary(int32_t libraryId) const {
    // Id 0 stands for a class recorded without a library, which is how the runtime's own classes
    // are marked.
    return libraryId != 0 && !g_.LibrarySimpleName(libraryId).empty() && !IsSystemLibraryName(libraryId);
  }
  // A member declared of a class of the runtime's own library, however the writer marked it.
  bool DeclaredSystemClass(const MemberType& declared) const {
    return declared.kind == BinaryType::SystemClass ||
           (declared.kind == BinaryType::Class && IsSystemLibraryName(declared.libraryId));
  }
  // One library may be listed under two ids, so different ids still match when their recorded
  // names are equal.
  bool SameLibrary(int32_t a, int32_t b) const {
    return a == b || (g_.libraries.contains(a) && g_.libraries.contains(b) && g_.libraries.at(a) == g_.libraries.at(b));
  }

  // The value class the positions dictionary is declared with: "Dictionary`2[[System.String],[NAME]]".
  std::string PositionClass(const MemberType& declared) const {
    // For "System.Collections.Generic.Dictionary`2[[System.String],[Kelvard.Vector3]]" this yields
    // "Kelvard.Vector3". The names compared in this class carry no library part, although
    // SlotWriter writes one, so the graph must hold them in the short form.
    const std::string prefix = std::string(kDictionary) + "[[" + std::string(kStringType) + "],[";
    const std::string_view name = declared.className;
    if (!DeclaredSystemClass(declared) || !name.starts_with(prefix) || !name.ends_with("]]")) {
      Fail("the vector3s dictionary is not declared a dictionary of positions");
    }
    // The length cannot go below zero: the prefix ends in an opening bracket, so the closing "]]"
    // cannot overlap it.
    std::string position(name.substr(prefix.size(), name.size() - prefix.size() - 2));
    if (!IsPlainClassName(position)) Fail("the vector3s dictionary holds \"" + position + "\", not a position class");
    return position;
  }

  template <class T>
  std::string ValueType() const {
    if constexpr (std::is_same_v<T, Vector3>) {
      return positionClass_;
    } else {
      return std::string(ValueTraits<T>::kType);
    }
  }
  template <class T>
  std::string OverString(std::string_view generic) const {
    return std::string(generic) + "[[" + std::string(kStringType) + "],[" + ValueType<T>() + "]]";
  }

  // Null is returned as nullopt and left to the caller to judge: a string value may be null, a
  // dictionary key may not.
  std::optional<std::string> String(const Value& v, const std::string& what) const {
    if (v.kind == Value::Kind::Null) return std::nullopt;
    const auto* s = g_.FindAs<StringObject>(v);
    if (s == nullptr) Fail(what + " is not a string");
    return s->value;
  }

  // The type must match exactly, with no conversion between number types. The callers rely on this
  // when they take the value out with std::get.
  PrimitiveValue Primitive(const Value& v, PrimitiveType type, const std::string& what) const {
    if (v.kind != Value::Kind::Primitive || v.primitive.type != type) Fail(what + " has the wrong type");
    return v.primitive;
  }

  const ClassObject& Class(const Value& v, std::string_view name, const std::string& what) const {
    const auto* c = g_.FindAs<ClassObject>(v);
    if (c == nullptr) Fail(what + " is not an object");
    if (g_.MetadataOf(*c).name != name) Fail(what + " is a \"" + g_.MetadataOf(*c).name + "\"");
    return *c;
  }

  // A class of the runtime's own library (dictionaries, their pairs, comparers).
  const ClassObject& SystemClass(const Value& v, std::string_view name, const std::string& what) const {
    // The name alone is not enough, because a game library could define a class of the same name;
    // the library is therefore checked too.
    const ClassObject& c = Class(v, name, what);
    const int32_t library = g_.MetadataOf(c).libraryId;
    if (library != 0 && !IsSystemLibraryName(library)) Fail(what + " is not the runtime's own");
    return c;
  }

  const Value& Required(const ClassObject& c, std::string_view member, const std::string& what) const {
    const Value* v = g_.Member(c, member);
    if (v == nullptr) Fail(what + " has no member \"" + std::string(member) + "\"");
    return *v;
  }

  // Reads one dictionary of the root. Null gives nullopt, while a dictionary without entries gives
  // an empty one; LegacySlotChecksum treats the two differently for the booleans. The first
  // mismatch throws, so no partly filled dictionary is returned.
  template <class T>
  std::optional<LegacyDictionary<T>> Dictionary(const Value& v, const MemberType& declared,
                                                const std::string& field) const {
    const std::string what = "the " + field + " dictionary";
    const std::string dictName = OverString<T>(kDictionary);
    // The declaration is checked before the null test, so even a null dictionary must be declared
    // with the right type.
    if (!DeclaredSystemClass(declared) || declared.className != dictName) {
      Fail(what + " is declared a \"" + declared.className + "\"");
    }
    if (v.kind == Value::Kind::Null) return std::nullopt;
    const ClassObject& dict = SystemClass(v, dictName, what);
    for (const auto& member : g_.MetadataOf(dict).memberNames) {
      if (member != "Version" && member != "Comparer" && member != "HashSize" && member != "KeyValuePairs") {
        Fail(what + " has an unknown member \"" + member + "\"");
      }
    }
    // Only the presence and type of the version matter; its value is dropped, and writing sets it
    // anew from the entry count.
    Primitive(Required(dict, "Version", what), PrimitiveType::Int32, what + "'s version");
    const PrimitiveValue size = Primitive(Required(dict, "HashSize", what), PrimitiveType::Int32, what + "'s size");
    if (std::get<int64_t>(size.value) < 0) Fail(what + " has a negative size");
    CheckComparer(Required(dict, "Comparer", what), what);

    LegacyDictionary<T> out;
    const Value* pairs = g_.Member(dict, "KeyValuePairs");
    if (pairs == nullptr || pairs->kind == Value::Kind::Null) return out;
    const auto* array = g_.FindAs<ArrayObject>(*pairs);
    const std::string pairName = OverString<T>(kKeyValuePair);
    if (array == nullptr ||
        (array->elementType.kind != BinaryType::SystemClass && array->elementType.kind != BinaryType::Class) ||
        array->elementType.className != pairName) {
      Fail(what + "'s entries are not an array of its pairs");
    }
    // The size is not compared with BucketCount. It is refused only when negative, or when it is
    // zero while there are entries.
    if (std::get<int64_t>(size.value) == 0 && !array->elements.empty()) Fail(what + " has entries but no buckets");
    for (const Value& element : array->elements) {
      const ClassObject& pair = SystemClass(element, pairName, what + "'s entry");
      // As "key" and "value" are both required below, a count of two leaves no room for another
      // member.
      if (g_.MetadataOf(pair).memberNames.size() != 2) Fail(what + "'s entry has unexpected members");
      auto key = String(Required(pair, "key", what + "'s entry"), what + "'s key");
      if (!key) Fail(what + " has a null key");
      T value = Element<T>(pair, what + "'s value");
      if (!out.Add(std::move(*key), std::move(value))) Fail(what + " holds a key twice");
    }
    return out;
  }

  // A null comparer is accepted. Otherwise it must be one of the listed string comparers, from the
  // runtime's own library and without members, since a member could carry state that this reader
  // would lose.
  void CheckComparer(const Value& v, const std::string& what) const {
    if (v.kind == Value::Kind::Null) return;
    const auto* c = g_.FindAs<ClassObject>(v);
    if (c == nullptr) Fail(what + "'s comparer is not an object");
    const ClassMetadata& meta = g_.MetadataOf(*c);
    bool accepted = meta.libraryId == 0 || IsSystemLibraryName(meta.libraryId);
    accepted = accepted && std::find(kAcceptedComparers.begin(), kAcceptedComparers.end(), meta.name) !=
                               kAcceptedComparers.end();
    if (!accepted || !meta.memberNames.empty()) Fail(what + " has an unexpected comparer \"" + meta.name + "\"");
  }

  // Converts the pair's value to T. Integers come out of the graph as int64_t, and the Int32 check
  // before the cast is what allows narrowing them.
  template <class T>
  T Element(const ClassObject& pair, const std::string& what) const {
    const Value& v = Required(pair, "value", what);
    if constexpr (std::is_same_v<T, bool>) {
      return std::get<bool>(Primitive(v, PrimitiveType::Boolean, what).value);
    } else if constexpr (std::is_same_v<T, int32_t>) {
      return static_cast<int32_t>(std::get<int64_t>(Primitive(v, PrimitiveType::Int32, what).value));
    } else if constexpr (std::is_same_v<T, float>) {
      return std::get<float>(Primitive(v, PrimitiveType::Single, what).value);
    } else if constexpr (std::is_same_v<T, std::optional<std::string>>) {
      return String(v, what);
    } else {
      return Position(pair, v, what);
    }
  }

  // The pair declares the position class and its library; the value is of
  // that class, from that library, with exactly the axes x, y and z.
  Vector3 Position(const ClassObject& pair, const Value& v, const std::string& what) const {
    const ClassMetadata& pairMeta = g_.MetadataOf(pair);
    // Element has already required a member of this name, so the search finds it.
    const auto at = std::find(pairMeta.memberNames.begin(), pairMeta.memberNames.end(), "value");
    const MemberType& declared = pairMeta.memberTypes[static_cast<size_t>(at - pairMeta.memberNames.begin())];
    if (declared.kind != BinaryType::Class || declared.className != positionClass_ ||
        !IsGameLibrary(declared.libraryId)) {
      Fail(what + " is not declared a \"" + positionClass_ + "\"");
    }
    const ClassObject& c = Class(v, positionClass_, what);
    const ClassMetadata& meta = g_.MetadataOf(c);
    // Three members here, together with the three axes required below, mean exactly x, y and z.
    if (!SameLibrary(meta.libraryId, declared.libraryId) || meta.memberNames.size() != 3) {
      Fail(what + " is not a position");
    }
    // The first position read settles the library for all later ones. Zero can stand for "none
    // yet" because the declared library was checked not to be 0.
    if (positionLibrary_ == 0) positionLibrary_ = meta.libraryId;
    if (!SameLibrary(meta.libraryId, positionLibrary_)) Fail(what + " is a position of another library");
    auto axis = [&](const char* name) {
      return std::get<float>(Primitive(Required(c, name, what), PrimitiveType::Single, what).value);
    };
    return Vector3(axis("x"), axis("y"), axis("z"));
  }

  const Graph& g_;
  std::string positionClass_;
  // Mutable because the reading methods are const, yet the first position has to record its
  // library here.
  mutable int32_t positionLibrary_ = 0;
};

// A float as the older runtime's number formatting saw it: seven
// significant digits, rounded half away from zero from the exact value.
struct RuntimeDigits {
  bool negative = false;
  std::string digits;  // no leading or trailing zeros; empty for zero
  int exponent = 0;    // of the first digit
};

// Needs a finite value; callers deal with NaN and the infinities first. For 0.1f the exact value
// begins 1.00000001e-01, so the digits are "1" and the exponent is -1. For 16777215 the eighth
// digit is 5, so 1677721 is rounded up to "1677722" with exponent 7.
RuntimeDigits SevenDigits(float value) {
  RuntimeDigits out;
  out.negative = std::signbit(value);
  // Negative zero keeps its sign flag but has no digits; both text functions then leave the sign
  // out.
  if (value == 0.0f) return out;
  char buffer[64];
  // Forty digits of the exact value are plenty to round the seventh.
  std::snprintf(buffer, sizeof buffer, "%.40e", std::fabs(static_cast<double>(value)));
  const std::string_view text(buffer);
  const size_t e = text.find('e');
  std::string all = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
  out.exponent = std::atoi(buffer + e + 1);
  std::string digits = all.substr(0, 7);
  // Looking at the eighth digit alone is enough: 5 or more means at least half, and a half goes
  // away from zero.
  if (all[7] >= '5') {
    int i = 6;
    while (i >= 0 && digits[static_cast<size_t>(i)] == '9') digits[static_cast<size_t>(i--)] = '0';
    // All seven digits were 9. The carry puts a 1 in front and drops the last zero, so there are
    // still seven digits and the exponent is one higher.
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++out.exponent;
    } else {
      ++digits[static_cast<size_t>(i)];
    }
  }
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  out.digits = std::move(digits);
  return out;
}

// The digit of the given power of ten.
char DigitAt(const RuntimeDigits& d, int power) {
  // Places outside the stored digits read as zero. For 12.5, stored as "125" with exponent 1,
  // power 0 gives '2' and powers 2 and -2 both give '0'.
  const int index = d.exponent - power;
  return index >= 0 && index < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(index)] : '0';
}

const char* SpecialText(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return nullptr;
}

// The runtime's default text of a float ("0.1", "1E-05", "3.402823E+38", "NaN"), with
// the invariant culture; negative zero is "0".
std::string FloatText(float value) {
  if (const char* special = SpecialText(value)) return special;
  const RuntimeDigits d = SevenDigits(value);
  if (d.digits.empty()) return "0";
  std::string out = d.negative ? "-" : "";
  // Exponents from -4 to 6 are written in plain form and the rest in scientific form: 0.00012
  // stays "0.00012", 0.00001 becomes "1E-05" and 16777215 becomes "1.677722E+07".
  if (d.exponent > -5 && d.exponent < 7) {
    // Starting at power 0 or higher gives a value below one its leading "0".
    for (int power = std::max(d.exponent, 0); power >= 0; --power) out += DigitAt(d, power);
    // The power of ten of the last stored digit: 12.5 gives 1 - 3 + 1 = -1, hence one decimal.
    // Zero or above means there is no fraction and no point.
    const int last = d.exponent - static_cast<int>(d.digits.size()) + 1;
    if (last < 0) {
      out += '.';
      for (int power = -1; power >= last; --power) out += DigitAt(d, power);
    }
    return out;
  }
  out += d.digits[0];
  if (d.digits.size() > 1) out += "." + d.digits.substr(1);
  const int magnitude = std::abs(d.exponent);
  out += d.exponent < 0 ? "E-" : "E+";
  // The exponent has at least two digits, as in "E-05".
  if (magnitude < 10) out += '0';
  return out + std::to_string(magnitude);
}

// The runtime's two-decimal text of a float ("0.10", "-9.99", "340282300000000000000000000000000000000.00"):
// the seven digits rounded once more, half away from zero; a value that rounds to zero has no sign.
std::string FixedTwoText(float value) {
  if (const char* special = SpecialText(value)) return special;
  RuntimeDigits d = SevenDigits(value);
  // The second rounding works on the seven digits and not on the exact value. 9.995f is stored as
  // "9995" with exponent 0, so keep is 3 and the dropped digit is 5; "999" carries over to "1"
  // with exponent 1, and the text is "10.00".
  const int keep = d.exponent + 3;  // digits down to the hundredths
  if (!d.digits.empty() && keep < static_cast<int>(d.digits.size())) {
    // With keep at 0 the first digit is already the thousandths: 0.005 rounds up to "0.01". Below
    // 0 the value is under a thousandth and cannot round up, so 0.0004 gives "0.00".
    const bool up = keep >= 0 && d.digits[static_cast<size_t>(keep)] >= '5';
    std::string kept = keep > 0 ? d.digits.substr(0, static_cast<size_t>(keep)) : std::string();
    if (up) {
      int i = static_cast<int>(kept.size()) - 1;
      while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
      if (i < 0) {
        kept.insert(kept.begin(), '1');
        ++d.exponent;
      } else {
        ++kept[static_cast<size_t>(i)];
      }
      if (keep <= 0) d.exponent = -2;
    }
    while (!kept.empty() && kept.back() == '0') kept.pop_back();
    d.digits = std::move(kept);
  }
  // The sign is decided after the rounding, so -0.004 gives "0.00".
  std::string out = d.negative && !d.digits.empty() ? "-" : "";
  for (int power = std::max(d.exponent, 0); power >= 0; --power) out += DigitAt(d, power);
  return out + "." + DigitAt(d, -1) + DigitAt(d, -2);
}

// A position as the older game's own position class wrote itself.
std::string PositionText(const Vector3& v) {
  return "(" + FixedTwoText(v.x) + ", " + FixedTwoText(v.y) + ", " + FixedTwoText(v.z) + ")";
}

// Code points outside ASCII become '?', one per UTF-16 unit as the runtime's
// ASCII encoder counts them.
void AppendAscii(std::string& out, std::string_view utf8) {
  size_t i = 0;
  while (i < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const size_t len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
    out += len == 4 ? "??" : "?";
    // The step is cut to the bytes that remain, so a sequence broken off at the end does not move
    // past the text.
    i += std::min(len, utf8.size() - i);
  }
}

}  // namespace

std::vector<uint8_t> WriteLegacySlot(const LegacySlot& slot) { return SlotWriter(slot).Write(); }

// The error pointer may be null, and it is written to only when the read fails.
std::optional<LegacySlot> ReadLegacySlot(std::span<const uint8_t> bytes, std::string* error) {
  std::string reason;
  auto graph = NrbfReader().Read(bytes, &reason);
  if (!graph) {
    if (error) *error = reason;
    return std::nullopt;
  }
  // Only a shape mismatch or a lack of memory is turned into error text here; both end in nullopt
  // below.
  try {
    return SlotShape(*graph).Read();
  } catch (const ShapeFailure& failure) {
    if (error) *error = failure.reason;
  } catch (const std::bad_alloc&) {
    if (error) *error = "not enough memory to read the save slot";
  }
  return std::nullopt;
}

std::optional<LegacySlot> ReadLegacySlot(std::string_view bytes, std::string* error) {
  return ReadLegacySlot(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
}

std::string LegacySlotChecksum(const LegacySlot& slot, std::string_view salt) {
  std::string text;
  // Absent booleans add no text, unlike empty ones, which add "False". For the other dictionaries,
  // absent and empty give the same text.
  if (!slot.booleans) {
    Debug::Log("null savedata.booleans");
  } else if (slot.booleans->empty()) {
    text += "False";
  } else {
    for (const auto& [key, value] : slot.booleans->entries()) text += value ? "True" : "False";
  }
  if (slot.floats && !slot.floats->empty()) {
    for (const auto& [key, value] : slot.floats->entries()) text += FloatText(value);
  } else {
    text += "0";
  }
  if (slot.strings) {
    for (const auto& [key, value] : slot.strings->entries())
      if (value) text += *value;
  }
  if (slot.vector3s && !slot.vector3s->empty()) {
    for (const auto& [key, value] : slot.vector3s->entries()) text += PositionText(value);
  } else {
    text += PositionText(Vector3::zero());
  }
  if (slot.integers && !slot.integers->empty()) {
    for (const auto& [key, value] : slot.integers->entries()) text += std::to_string(value);
  } else {
    text += "0";
  }
  text += salt;
  std::string ascii;
  // The conversion covers the salt as well, as it was appended before.
  AppendAscii(ascii, text);
  // The 20 bytes of the SHA-1 digest become 28 Base64 characters.
  const auto digest = Sha1(ascii);
  return Base64Encode(std::span<const uint8_t>(digest.data(), digest.size()));
}

std::string LegacySlotChecksum(const LegacySlot& slot) {
  // The salt comes from the current configuration, so the result matches a stored checksum only if
  // that one was made with the same salt.
  return LegacySlotChecksum(slot, Config::Current().Get("legacySaveChecksumSalt"));
}

}  // namespace platform::nrbf
