#pragma once

// The object graph of a binary-serialised .NET stream ([MS-NRBF]) as plain
// data: what the reader hands to the shape checks and what the writer's users
// think in. Nothing here is ever turned into a live type named by a file.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace platform::nrbf {

enum class RecordType : uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

enum class BinaryArrayType : uint8_t { Single = 0, Jagged = 1, Rectangular = 2 };

// How one member (or array element) is typed in the stream.
struct MemberType {
  BinaryType kind = BinaryType::Object;
  PrimitiveType primitive = PrimitiveType::Null;  // for Primitive and PrimitiveArray
  std::string className;                          // for SystemClass and Class
  int32_t libraryId = 0;                          // for Class

  static MemberType Primitive(PrimitiveType type) { return {BinaryType::Primitive, type, {}, 0}; }
  static MemberType String() { return {BinaryType::String, PrimitiveType::Null, {}, 0}; }
  static MemberType SystemClass(std::string name) {
    return {BinaryType::SystemClass, PrimitiveType::Null, std::move(name), 0};
  }
  static MemberType Class(std::string name, int32_t library) {
    return {BinaryType::Class, PrimitiveType::Null, std::move(name), library};
  }
};

struct PrimitiveValue {
  PrimitiveType type = PrimitiveType::Null;
  std::variant<bool, int64_t, uint64_t, float, double> value;
};

// A member or element: null, a primitive written in place, or an object of
// the graph (written in place or elsewhere; both are found by id).
struct Value {
  enum class Kind { Null, Primitive, Object };
  Kind kind = Kind::Null;
  PrimitiveValue primitive;
  int32_t objectId = 0;
};

struct ClassMetadata {
  std::string name;       // normalised: assembly qualifiers of generic arguments removed
  int32_t libraryId = 0;  // 0 for a class of the system library
  std::vector<std::string> memberNames;
  std::vector<MemberType> memberTypes;
};

struct StringObject {
  std::string value;
};

struct ClassObject {
  size_t metadata = 0;  // index into Graph::metadata
  std::vector<Value> members;
};

struct ArrayObject {
  MemberType elementType;
  std::vector<Value> elements;
};

using Object = std::variant<StringObject, ClassObject, ArrayObject>;

struct Graph {
  int32_t rootId = 0;
  std::unordered_map<int32_t, Object> objects;
  std::vector<ClassMetadata> metadata;
  std::unordered_map<int32_t, std::string> libraries;

  const Object* Find(int32_t id) const {
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : &it->second;
  }
  template <class T>
  const T* FindAs(const Value& v) const {
    if (v.kind != Value::Kind::Object) return nullptr;
    const Object* o = Find(v.objectId);
    return o ? std::get_if<T>(o) : nullptr;
  }
  const ClassMetadata& MetadataOf(const ClassObject& c) const { return metadata[c.metadata]; }
  // The class's member value by name, or nullptr when it has no such member.
  const Value* Member(const ClassObject& c, std::string_view name) const {
    const auto& names = metadata[c.metadata].memberNames;
    for (size_t i = 0; i < names.size(); ++i)
      if (names[i] == name) return &c.members[i];
    return nullptr;
  }
  // The simple name of a library ("Assembly-CSharp" of "Assembly-CSharp, Version=..."); empty when unknown.
  std::string LibrarySimpleName(int32_t id) const {
    auto it = libraries.find(id);
    if (it == libraries.end()) return {};
    const std::string& full = it->second;
    auto comma = full.find(',');
    std::string name = full.substr(0, comma);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
  }
};

}  // namespace platform::nrbf
