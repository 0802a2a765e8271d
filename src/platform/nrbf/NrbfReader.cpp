/*
 * Turns the bytes of a serialised object stream into a Graph, or into a one-line reason why it
 * can't. Read makes one Parser per call. The Parser moves a single cursor forward through the
 * records, files each object in the graph under its id, and descends into objects written in
 * place. References stay as ids while reading and are checked once the end record is reached,
 * since an object may follow its first reference. A failed check throws ParseFailure, which Read
 * turns into nullopt. Type names pass through TypeNameParser, so differently qualified spellings
 * of a generic type come out the same.
 */
#include "platform/nrbf/NrbfReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <unordered_set>
#include <utility>

namespace platform::nrbf {
namespace {

// Thrown by the Parser's checks and caught in Read, which hands the reason to its caller as it
// stands. It doesn't derive from std::exception, so a handler for that type would not catch it.
struct ParseFailure {
  std::string reason;
};

// Type codes from the stream pass through here before a value of that type is read. A type added
// to this list also needs a case in Primitive and, unless it takes 8 bytes, one in PrimitiveSize.
bool IsAcceptedPrimitive(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte:
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Single:
    case PrimitiveType::Double: return true;
    default: return false;
  }
}

// The default of 8 stands for Int64, UInt64 and Double, which holds only for types that
// IsAcceptedPrimitive has let through.
size_t PrimitiveSize(PrimitiveType type) {
  switch (type) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte:
    case PrimitiveType::SByte: return 1;
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16: return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single: return 4;
    default: return 8;
  }
}

// Appends the UTF-8 text, replacing every ill-formed sequence with U+FFFD as
// the runtime's decoder does, so one bad byte does not cost the whole file.
void AppendUtf8Sanitised(std::string& out, const uint8_t* p, size_t n) {
  // U+FFFD takes three bytes in UTF-8, so the output can be up to three times as long as the
  // input.
  static constexpr char kReplacement[] = "\xEF\xBF\xBD";
  size_t run = 0;  // start of the well-formed bytes not yet copied
  size_t i = 0;
  while (i < n) {
    const uint8_t c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The length stays 0 for a byte that can't start a sequence: a stray continuation byte (0x80
    // to 0xBF) or 0xF8 and above.
    size_t len = 0;
    uint32_t cp = 0;
    // The smallest code point that needs this many bytes. It rules out overlong forms: C0 80
    // decodes to 0, which is below 0x80.
    uint32_t minimum = 0;
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, minimum = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, minimum = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, minimum = 0x10000;
    }
    // The length test comes first so that the loop never reads a continuation byte past the end of
    // the text.
    bool ok = len != 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        ok = false;
      } else {
        cp = (cp << 6) | (p[i + k] & 0x3F);
      }
    }
    // Surrogates are refused though their bit pattern is well formed: ED A0 80 decodes to 0xD800.
    ok = ok && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (ok) {
      i += len;
    } else {
      // Copies the good bytes so far, adds the replacement and steps over just one byte, so that
      // the bytes after it get their own chance. E2 41 becomes U+FFFD followed by "A", because 41
      // is not swallowed with the broken start.
      out.append(reinterpret_cast<const char*>(p + run), i - run);
      out += kReplacement;
      run = ++i;
    }
  }
  out.append(reinterpret_cast<const char*>(p + run), n - run);
}

// A parser for one stream: Run moves the graph out, so it can be called once. The bytes and the
// limits are borrowed and must outlive it.
class Parser {
 public:
  Parser(std::span<const uint8_t> bytes, const ReaderLimits& limits) : bytes_(bytes), limits_(limits) {}

  // Reads the header, then top-level records until the end record. The order of the reads is the
  // order of the fields in the stream, including those whose value is dropped.
  Graph Run() {
    if (bytes_.size() > limits_.maxInputBytes)
      Fail("stream larger than " + std::to_string(limits_.maxInputBytes) + " bytes");
    if (static_cast<RecordType>(U8()) != RecordType::SerializedStreamHeader)
      Fail("not a serialised object graph (no stream header)", 0);
    graph_.rootId = I32();
    I32();  // header id: only meaningful for remoting messages
    const int32_t major = I32();
    const int32_t minor = I32();
    if (major != 1 || minor != 0)
      Fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
    // Ids may be negative; 0 alone is refused, here as in NewObject and in references.
    if (graph_.rootId == 0) Fail("the root object id is 0");

    for (;;) {
      // The position of the type byte is kept so that an error found deep inside a record can
      // still name where the record starts.
      const size_t at = pos_;
      const auto type = static_cast<RecordType>(U8());
      if (type == RecordType::MessageEnd) break;
      if (type == RecordType::BinaryLibrary) {
        ReadLibrary();
        continue;
      }
      // At the top level only libraries, objects and the end record may stand. Nulls and
      // references are accepted only as members or elements, in ReadReferenceRecord.
      if (!DefinesObject(type))
        Fail("record type " + std::to_string(static_cast<int>(type)) + " not expected here", at);
      // The returned id isn't needed here, as the object is already filed in the graph.
      ReadObject(type, at, 0);
    }
    if (pos_ != bytes_.size()) Fail("data after the end record");
    // This has to wait until the last record is read, because a reference may come before the
    // object it names.
    CheckReferences();
    return std::move(graph_);
  }

 private:
  // Without a position the message names the cursor, which already lies past the field just read.
  // Callers that want the start of the field save it first and pass it.
  [[noreturn]] void Fail(const std::string& what, std::optional<size_t> at = std::nullopt) const {
    throw ParseFailure{"byte " + std::to_string(at.value_or(pos_)) + ": " + what};
  }

  // Written as a subtraction so that a huge n can't wrap round. This relies on the cursor never
  // passing the end, which holds because each advance follows a call to Need.
  void Need(size_t n) const {
    if (bytes_.size() - pos_ < n) Fail("unexpected end of data");
  }
  size_t Remaining() const { return bytes_.size() - pos_; }

  uint8_t U8() {
    Need(1);
    return bytes_[pos_++];
  }
  // Builds the number from its lowest byte up, so the result doesn't depend on the byte order of
  // the machine: 10 27 00 00 gives 0x2710, or 10000. The work is done unsigned and cast at the
  // end, so no bit is shifted into a sign.
  template <class T>
  T Little() {
    static_assert(std::is_integral_v<T>);
    Need(sizeof(T));
    std::make_unsigned_t<T> v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::make_unsigned_t<T>>(bytes_[pos_ + i]) << (8 * i);
    pos_ += sizeof(T);
    return static_cast<T>(v);
  }
  int32_t I32() { return Little<int32_t>(); }

  // Reads a length or count and returns it only within 0 to maximum. The negative test must come
  // before the cast to size_t, which would turn -1 into an enormous number.
  int32_t Count(const char* what, size_t maximum) {
    const size_t at = pos_;
    const int32_t n = I32();
    if (n < 0) Fail(std::string("negative ") + what, at);
    if (static_cast<size_t>(n) > maximum)
      Fail(std::string(what) + " " + std::to_string(n) + " exceeds " + std::to_string(maximum), at);
    return n;
  }

  // The length comes in groups of seven bits, lowest first, with the top bit saying that another
  // byte follows: AC 02 is 44 + 2 * 128 = 300. It counts bytes in the stream, and so does the
  // maximum, while the returned text may be longer after replacements.
  std::string LengthPrefixed(size_t maximum) {
    const size_t at = pos_;
    uint32_t length = 0;
    for (int shift = 0;; shift += 7) {
      const uint8_t b = U8();
      // The fifth byte can add only three bits to the 28 already read. The mask also covers the
      // "more follows" bit, so the loop ends after five bytes at the latest.
      if (shift == 28 && (b & 0xF8) != 0) Fail("string length does not fit 31 bits", at);
      length |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) break;
    }
    if (length > maximum) Fail("string of " + std::to_string(length) + " bytes exceeds " + std::to_string(maximum), at);
    // Checked before the reserve, so a length that the stream can't back up costs no memory.
    Need(length);
    std::string text;
    text.reserve(length);
    AppendUtf8Sanitised(text, bytes_.data() + pos_, length);
    pos_ += length;
    return text;
  }

  // The byte limit applies to the raw name, before the assembly parts are taken out.
  std::string TypeName() {
    const size_t at = pos_;
    std::string raw = LengthPrefixed(limits_.maxTypeNameBytes);
    auto normal = NrbfReader::NormalizeTypeName(raw);
    if (!normal) Fail("malformed type name", at);
    return *normal;
  }

  PrimitiveType PrimitiveTypeCode() {
    const size_t at = pos_;
    const auto type = static_cast<PrimitiveType>(U8());
    if (!IsAcceptedPrimitive(type))
      Fail("primitive type " + std::to_string(static_cast<int>(type)) + " not expected", at);
    return type;
  }

  // Widens every integer to 64 bits, signed types to int64_t and unsigned ones to uint64_t. Which
  // alternative of the variant is set thus depends on the sign of the type, and its original width
  // is kept only in v.type.
  PrimitiveValue Primitive(PrimitiveType type) {
    PrimitiveValue v;
    v.type = type;
    switch (type) {
      case PrimitiveType::Boolean: {
        const size_t at = pos_;
        const uint8_t b = U8();
        // Other values than 0 and 1 are refused rather than read as true.
        if (b > 1) Fail("boolean byte " + std::to_string(b), at);
        v.value = b == 1;
        break;
      }
      case PrimitiveType::Byte: v.value = static_cast<uint64_t>(U8()); break;
      // The inner cast gives the byte its sign before widening: FF becomes -1, not 255.
      case PrimitiveType::SByte: v.value = static_cast<int64_t>(static_cast<int8_t>(U8())); break;
      case PrimitiveType::Int16: v.value = static_cast<int64_t>(Little<int16_t>()); break;
      case PrimitiveType::UInt16: v.value = static_cast<uint64_t>(Little<uint16_t>()); break;
      case PrimitiveType::Int32: v.value = static_cast<int64_t>(Little<int32_t>()); break;
      case PrimitiveType::UInt32: v.value = static_cast<uint64_t>(Little<uint32_t>()); break;
      case PrimitiveType::Int64: v.value = Little<int64_t>(); break;
      case PrimitiveType::UInt64: v.value = Little<uint64_t>(); break;
      case PrimitiveType::Single: {
        const uint32_t bits = Little<uint32_t>();
        float f = 0;
        // Copies the bits as they are, so negative zero and infinities come through unchanged.
        std::memcpy(&f, &bits, sizeof f);
        v.value = f;
        break;
      }
      case PrimitiveType::Double: {
        const uint64_t bits = Little<uint64_t>();
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        v.value = d;
        break;
      }
      default: Fail("primitive type not expected");
    }
    return v;
  }

  // The record types that ReadObject can handle; the two lists must agree. The class records
  // without member types are left out, so their members are never read by guesswork.
  static bool DefinesObject(RecordType type) {
    switch (type) {
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes:
      case RecordType::BinaryObjectString:
      case RecordType::BinaryArray:
      case RecordType::ArraySinglePrimitive:
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: return true;
      default: return false;
    }
  }

  // Reads the rest of a library record after its type byte. Libraries can turn up between
  // top-level records as well as just before a member or element, and ids are unique over the
  // whole stream.
  void ReadLibrary() {
    const size_t at = pos_;
    const int32_t id = I32();
    if (id == 0) Fail("library id 0", at);
    std::string name = LengthPrefixed(limits_.maxTypeNameBytes);
    if (graph_.libraries.size() >= limits_.maxLibraries) Fail("too many libraries", at);
    if (!graph_.libraries.emplace(id, std::move(name)).second)
      Fail("library id " + std::to_string(id) + " defined twice", at);
  }

  // Charges an array's declared length to the stream's element budget before
  // any element is made: the total of all arrays is bounded by a fixed figure
  // and by the size of the stream, whatever each array says on its own.
  void DeclareElements(int32_t length, size_t at) {
    // Dividing first shows whether the product would overflow; if so, the stream's size sets no
    // bound. The max keeps a limit of 0 from dividing by zero.
    const size_t perBytes = bytes_.size() > SIZE_MAX / std::max<size_t>(limits_.maxElementsPerByte, 1)
                                ? SIZE_MAX
                                : bytes_.size() * limits_.maxElementsPerByte;
    // The tighter bound wins. With 4 elements per byte and a fixed limit of 1000, a stream of 100
    // bytes may declare 400 elements.
    const size_t budget = std::min(limits_.maxTotalElements, perBytes);
    const size_t n = static_cast<size_t>(length);
    // Compares with what is left of the budget, so the sum can't overflow. The charge is needed
    // because a single null-run record of five bytes can stand for a great many elements.
    if (n > budget - std::min(budget, declaredElements_)) {
      Fail("arrays of " + std::to_string(declaredElements_ + n) + " elements in all exceed the " +
               std::to_string(budget) + " a stream of " + std::to_string(bytes_.size()) + " bytes may declare",
           at);
    }
    declaredElements_ += n;
  }

  // Claims the id for a new object; the slot is filled by the caller.
  Object& NewObject(int32_t id, size_t at) {
    // Callers claim the id before they read nested content, so an object inside can't take the id
    // of the one around it.
    if (id == 0) Fail("object id 0", at);
    if (graph_.objects.size() >= limits_.maxObjects)
      Fail("more than " + std::to_string(limits_.maxObjects) + " objects", at);
    auto [it, inserted] = graph_.objects.try_emplace(id);
    if (!inserted) Fail("object id " + std::to_string(id) + " defined twice", at);
    return it->second;  // nodes stay put when the map grows
  }

  // Reads an object whose type byte has already been consumed, files it in the graph and returns
  // its id. Top-level objects have depth 0 and each object written in place adds one.
  int32_t ReadObject(RecordType type, size_t at, size_t depth) {
    // Reading nested objects recurses, so this limit is what bounds the use of the stack.
    if (depth > limits_.maxNesting) Fail("objects nested deeper than " + std::to_string(limits_.maxNesting), at);
    switch (type) {
      case RecordType::BinaryObjectString: {
        const int32_t id = I32();
        Object& slot = NewObject(id, at);
        slot = StringObject{LengthPrefixed(limits_.maxStringBytes)};
        return id;
      }
      case RecordType::ClassWithId:
      case RecordType::SystemClassWithMembersAndTypes:
      case RecordType::ClassWithMembersAndTypes: return ReadClass(type, at, depth);
      case RecordType::BinaryArray: return ReadBinaryArray(at, depth);
      case RecordType::ArraySinglePrimitive: {
        const int32_t id = I32();
        const int32_t length = Count("array length", limits_.maxArrayLength);
        // Comes before any element is read or reserved, and the same order is kept for the other
        // array records.
        DeclareElements(length, at);
        Object& slot = NewObject(id, at);
        ArrayObject array;
        array.elementType = MemberType::Primitive(PrimitiveTypeCode());
        ReadPrimitiveElements(array, length);
        slot = std::move(array);
        return id;
      }
      case RecordType::ArraySingleObject:
      case RecordType::ArraySingleString: {
        const int32_t id = I32();
        const int32_t length = Count("array length", limits_.maxArrayLength);
        DeclareElements(length, at);
        Object& slot = NewObject(id, at);
        ArrayObject array;
        // A default MemberType has the kind Object, which is what the elements of an object array
        // are.
        array.elementType = type == RecordType::ArraySingleString ? MemberType::String() : MemberType{};
        ReadReferenceElements(array, length, depth);
        slot = std::move(array);
        return id;
      }
      default: Fail("record type " + std::to_string(static_cast<int>(type)) + " not expected here", at);
    }
  }

  MemberType ReadAdditionalInfo(BinaryType kind, size_t at) {
    switch (kind) {
      case BinaryType::Primitive:
      case BinaryType::PrimitiveArray: {
        MemberType t = MemberType::Primitive(PrimitiveTypeCode());
        // The helper marks the type as a single primitive. The kind is put back so that an array
        // of primitives stays one, with its element type in the primitive field.
        t.kind = kind;
        return t;
      }
      case BinaryType::String: return MemberType::String();
      case BinaryType::ObjectArray:
      case BinaryType::StringArray: return MemberType{kind, PrimitiveType::Null, {}, 0};
      case BinaryType::SystemClass: return MemberType::SystemClass(TypeName());
      case BinaryType::Class: {
        std::string name = TypeName();
        const int32_t library = I32();
        if (library == 0) Fail("class member type without a library", at);
        // A member type may name a library that is defined later in the stream, so the id is only
        // noted here and checked in CheckReferences.
        referencedLibraries_.push_back({library, at});
        return MemberType::Class(std::move(name), library);
      }
      default:
        // Untyped members may hold anything, so the shapes we read never use them.
        Fail("member type " + std::to_string(static_cast<int>(kind)) + " not expected", at);
    }
  }

  // A class either brings its own metadata or, as ClassWithId, points to an earlier object that
  // did. After that both kinds read their members in the same way, driven by the metadata's member
  // types.
  int32_t ReadClass(RecordType type, size_t at, size_t depth) {
    int32_t id = 0;
    size_t metadataIndex = 0;
    if (type == RecordType::ClassWithId) {
      id = I32();
      const int32_t metadataId = I32();
      auto it = metadataByObject_.find(metadataId);
      if (it == metadataByObject_.end())
        Fail("class metadata of object " + std::to_string(metadataId) + " not seen before", at);
      metadataIndex = it->second;
    } else {
      id = I32();
      ClassMetadata meta;
      meta.name = TypeName();
      const int32_t count = Count("member count", limits_.maxMembers);
      std::unordered_set<std::string> seen;
      for (int32_t i = 0; i < count; ++i) {
        const size_t nameAt = pos_;
        std::string name = LengthPrefixed(limits_.maxTypeNameBytes);
        // Graph::Member returns the first match, so a second member of the same name could never
        // be found.
        if (!seen.insert(name).second) Fail("member \"" + name + "\" named twice", nameAt);
        meta.memberNames.push_back(std::move(name));
      }
      // The stream lists the kinds of all members first and then the details of all of them, so
      // the two loops can't be merged. An Int32 and a string member are stored as 00 01 08: two
      // kinds, then the primitive code of the first.
      std::vector<BinaryType> kinds;
      for (int32_t i = 0; i < count; ++i) {
        const uint8_t k = U8();
        if (k > static_cast<uint8_t>(BinaryType::PrimitiveArray))
          Fail("member type " + std::to_string(k) + " unknown", pos_ - 1);
        kinds.push_back(static_cast<BinaryType>(k));
      }
      for (BinaryType kind : kinds) meta.memberTypes.push_back(ReadAdditionalInfo(kind, pos_));
      if (type == RecordType::ClassWithMembersAndTypes) {
        const size_t libAt = pos_;
        meta.libraryId = I32();
        // Unlike the library of a member type, the class's own library must already have been
        // read.
        if (!graph_.libraries.contains(meta.libraryId))
          Fail("library " + std::to_string(meta.libraryId) + " not defined before use", libAt);
      }
      metadataIndex = graph_.metadata.size();
      graph_.metadata.push_back(std::move(meta));
      // Registered before the members are read, so an object nested in this one can already reuse
      // the metadata, as the nodes of a linked list do. If the id turns out to be taken, NewObject
      // fails right after.
      metadataByObject_[id] = metadataIndex;
    }

    Object& slot = NewObject(id, at);
    slot = ClassObject{metadataIndex, {}};
    // This reference may be held across the member reads, because entries of the object map don't
    // move when it grows.
    auto& object = std::get<ClassObject>(slot);
    // Member reads may add metadata and move the vector, so nothing is held by reference across them.
    const size_t count = graph_.metadata[metadataIndex].memberTypes.size();
    object.members.reserve(count);
    for (size_t i = 0; i < count; ++i) {
      const MemberType& t = graph_.metadata[metadataIndex].memberTypes[i];
      // The kind and primitive are passed by value, so the metadata reference isn't used again
      // once a nested class may have moved it.
      object.members.push_back(ReadMember(t.kind, t.primitive, depth));
    }
    return id;
  }

  // A primitive member is its bare value with no record around it, so the declared type alone
  // decides how many bytes are read. Other members are full records.
  Value ReadMember(BinaryType kind, PrimitiveType primitive, size_t depth) {
    if (kind == BinaryType::Primitive) {
      Value v;
      v.kind = Value::Kind::Primitive;
      v.primitive = Primitive(primitive);
      return v;
    }
    const size_t at = pos_;
    // Stays 0 here, since runs of nulls are refused outside arrays.
    int32_t nullRun = 0;
    Value v = ReadReferenceRecord(depth, false, nullRun);
    if (kind == BinaryType::String && v.kind == Value::Kind::Object) {
      const Object* o = graph_.Find(v.objectId);
      // A reference to an object that comes later passes, as its kind isn't known yet.
      if (o != nullptr && !std::holds_alternative<StringObject>(*o))
        Fail("a string member holds another kind of object", at);
    }
    return v;
  }

  // A record in a member or element position: null, a reference, or an object
  // written in place. Libraries may come first.
  Value ReadReferenceRecord(size_t depth, bool inArray, int32_t& nullRun) {
    for (;;) {
      const size_t at = pos_;
      const auto type = static_cast<RecordType>(U8());
      Value v;
      switch (type) {
        case RecordType::BinaryLibrary: ReadLibrary(); continue;
        case RecordType::ObjectNull: return v;
        case RecordType::ObjectNullMultiple256:
        case RecordType::ObjectNullMultiple:
          if (!inArray) Fail("a run of nulls outside an array", at);
          nullRun = type == RecordType::ObjectNullMultiple256 ? U8() : Count("null run", limits_.maxArrayLength);
          // The caller takes a run of 0 to mean that one ordinary value was read, so an empty run
          // would wrongly count as an element.
          if (nullRun == 0) Fail("an empty run of nulls", at);
          return v;
        case RecordType::MemberReference: {
          const int32_t id = I32();
          if (id == 0) Fail("reference to object 0", at);
          v.kind = Value::Kind::Object;
          v.objectId = id;
          return v;
        }
        default:
          if (!DefinesObject(type))
            Fail("record type " + std::to_string(static_cast<int>(type)) + " not expected here", at);
          v.kind = Value::Kind::Object;
          // An object written in place is stored by id, just like a reference, so users of the
          // graph needn't tell the two apart.
          v.objectId = ReadObject(type, at, depth + 1);
          return v;
      }
    }
  }

  // The values are packed one after another without records. The size check comes before the
  // reserve, so memory is taken only for values that are really there.
  void ReadPrimitiveElements(ArrayObject& array, int32_t length) {
    const PrimitiveType type = array.elementType.primitive;
    Need(static_cast<size_t>(length) * PrimitiveSize(type));
    array.elements.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
      Value v;
      v.kind = Value::Kind::Primitive;
      v.primitive = Primitive(type);
      array.elements.push_back(v);
    }
  }

  void ReadReferenceElements(ArrayObject& array, int32_t length, size_t depth) {
    const size_t total = static_cast<size_t>(length);
    // An element other than a run of nulls takes at least one byte, so the bytes left are a
    // sensible cap. An array made up of runs may outgrow the reserve, and the vector then grows as
    // usual.
    array.elements.reserve(std::min(total, Remaining()));
    // Goes by the elements made, not the records read, since one record can fill several. For a
    // length of 5, a string, a run of 3 nulls and a reference bring the size to 1, 4 and 5.
    while (array.elements.size() < total) {
      const size_t at = pos_;
      int32_t nullRun = 0;
      Value v = ReadReferenceRecord(depth, true, nullRun);
      if (nullRun > 0) {
        if (static_cast<size_t>(nullRun) > total - array.elements.size())
          Fail("a run of nulls past the end of the array", at);
        array.elements.insert(array.elements.end(), static_cast<size_t>(nullRun), Value{});
      } else {
        array.elements.push_back(v);
      }
    }
  }

  // Takes only arrays of one dimension without lower bounds, so the length is followed directly by
  // the element type.
  int32_t ReadBinaryArray(size_t at, size_t depth) {
    const int32_t id = I32();
    const auto shape = static_cast<BinaryArrayType>(U8());
    if (shape != BinaryArrayType::Single) Fail("only single-dimension arrays are expected", at);
    const int32_t rank = I32();
    if (rank != 1) Fail("array rank " + std::to_string(rank), at);
    const int32_t length = Count("array length", limits_.maxArrayLength);
    DeclareElements(length, at);
    const uint8_t kind = U8();
    if (kind > static_cast<uint8_t>(BinaryType::PrimitiveArray))
      Fail("element type " + std::to_string(kind) + " unknown", pos_ - 1);
    Object& slot = NewObject(id, at);
    ArrayObject array;
    array.elementType = ReadAdditionalInfo(static_cast<BinaryType>(kind), pos_);
    // Only plain primitives are packed. An array whose elements are themselves primitive arrays
    // holds records and takes the other branch.
    if (array.elementType.kind == BinaryType::Primitive) {
      ReadPrimitiveElements(array, length);
    } else {
      ReadReferenceElements(array, length, depth);
    }
    slot = std::move(array);
    return id;
  }

  // Throws directly rather than through Fail, which would name the end of the stream instead of
  // the place of the reference.
  void CheckValue(const Value& v) const {
    if (v.kind == Value::Kind::Object && graph_.Find(v.objectId) == nullptr) {
      throw ParseFailure{"reference to object " + std::to_string(v.objectId) + ", which the stream does not hold"};
    }
  }

  void CheckReferences() const {
    if (graph_.Find(graph_.rootId) == nullptr)
      throw ParseFailure{"the root object " + std::to_string(graph_.rootId) + " is missing"};
    // Walks the flat map and never follows a reference, so objects that refer to each other in a
    // circle do no harm. Strings hold no references and are passed over.
    for (const auto& [id, object] : graph_.objects) {
      if (const auto* c = std::get_if<ClassObject>(&object)) {
        for (const Value& v : c->members) CheckValue(v);
      } else if (const auto* a = std::get_if<ArrayObject>(&object)) {
        for (const Value& v : a->elements) CheckValue(v);
      }
    }
    for (const auto& [library, at] : referencedLibraries_) {
      if (!graph_.libraries.contains(library)) {
        throw ParseFailure{"byte " + std::to_string(at) + ": library " + std::to_string(library) + " is never defined"};
      }
    }
  }

  std::span<const uint8_t> bytes_;
  // Held by reference: the limits belong to the NrbfReader whose Read is running.
  const ReaderLimits& limits_;
  size_t pos_ = 0;
  // The sum of the lengths of all arrays declared so far; it never exceeds the budget.
  size_t declaredElements_ = 0;
  Graph graph_;
  // From the id of the object that brought the metadata to its index in the graph. Objects read as
  // ClassWithId aren't entered, so a later record can't name one of them as its source.
  std::unordered_map<int32_t, size_t> metadataByObject_;
  // A library id with the byte position where it was named, kept for the error message.
  std::vector<std::pair<int32_t, size_t>> referencedLibraries_;
};

// Type names: Name [ '[' Arg (',' Arg)* ']' ] { '[' ','* ']' }, where an Arg
// is '[' TypeName [',' assembly] ']' or a bare TypeName.
class TypeNameParser {
 public:
  TypeNameParser(std::string_view text, size_t maxNesting) : text_(text), maxNesting_(maxNesting) {}

  // The whole text must be used up. An assembly after the outermost name is therefore refused:
  // "System.Int32, mscorlib" stops at the comma and gives nullopt.
  std::optional<std::string> Parse() {
    std::string out;
    if (!TypeName(out, 0)) return std::nullopt;
    SkipSpaces();
    if (pos_ != text_.size()) return std::nullopt;
    return out;
  }

 private:
  bool AtEnd() const { return pos_ >= text_.size(); }
  // Gives '\0' past the end, which matches no bracket or comma, so callers need no separate test
  // for the end.
  char Peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  void SkipSpaces() {
    while (!AtEnd() && text_[pos_] == ' ') ++pos_;
  }

  // Appends one name with its arguments and array suffixes to out, calling itself for each
  // argument. On false, out may hold half a name, which Parse throws away.
  bool TypeName(std::string& out, size_t depth) {
    // The outermost name has depth 0, so a limit of 0 allows no generic arguments at all.
    if (depth > maxNesting_) return false;
    SkipSpaces();
    const size_t start = pos_;
    while (!AtEnd() && Peek() != '[' && Peek() != ']' && Peek() != ',') ++pos_;
    std::string_view name = text_.substr(start, pos_ - start);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name.empty()) return false;
    out.append(name);

    // Generic arguments: "[[" (qualified) or "[" followed by a name.
    if (Peek() == '[' && Peek(1) != ']' && Peek(1) != ',') {
      ++pos_;
      out += '[';
      // Each argument is written in its own brackets, whether it had them or not: "A[[B, lib],[C,
      // lib]]" and "A[B,C]" both become "A[[B],[C]]", so the results can be compared as plain
      // text.
      for (bool first = true;; first = false) {
        if (!first) out += ',';
        SkipSpaces();
        out += '[';
        if (Peek() == '[') {
          ++pos_;
          if (!TypeName(out, depth + 1)) return false;
          SkipSpaces();
          if (Peek() == ',') {  // the assembly: dropped
            while (!AtEnd() && Peek() != ']' && Peek() != '[') ++pos_;
          }
          // Commas within the assembly part, as before a version or culture, were skipped with it.
          // An opening bracket ends the skip as well and fails here.
          if (Peek() != ']') return false;
          ++pos_;
        } else if (!TypeName(out, depth + 1)) {
          return false;
        }
        out += ']';
        SkipSpaces();
        if (Peek() == ',') {
          ++pos_;
          continue;
        }
        if (Peek() != ']') return false;
        ++pos_;
        break;
      }
      out += ']';
    }
    // Array suffixes: "[]", "[,]", ...
    while (Peek() == '[') {
      ++pos_;
      out += '[';
      // The commas give the number of dimensions and are kept, so "[,]" stays distinct from "[]".
      while (Peek() == ',') {
        out += ',';
        ++pos_;
      }
      if (Peek() != ']') return false;
      ++pos_;
      out += ']';
    }
    return true;
  }

  std::string_view text_;
  size_t maxNesting_;
  // Shared by all levels of the recursion: an inner call leaves it just after the argument it
  // read.
  size_t pos_ = 0;
};

}  // namespace

// On success the error string is left as it was. Running out of memory is reported like a bad
// stream, while other exceptions pass through to the caller.
std::optional<Graph> NrbfReader::Read(std::span<const uint8_t> bytes, std::string* error) const {
  try {
    return Parser(bytes, limits_).Run();
  } catch (const ParseFailure& failure) {
    if (error) *error = failure.reason;
  } catch (const std::bad_alloc&) {
    if (error) *error = "not enough memory to read the stream";
  }
  return std::nullopt;
}

// Views the same bytes under another type without copying them. The graph owns its strings, so the
// input may go away once this returns.
std::optional<Graph> NrbfReader::Read(std::string_view bytes, std::string* error) const {
  return Read(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), error);
}

std::optional<std::string> NrbfReader::NormalizeTypeName(std::string_view name, size_t maxNesting) {
  return TypeNameParser(name, maxNesting).Parse();
}

}  // namespace platform::nrbf
