/*
 * Appends each record to one byte buffer: a type byte first, then the fields through shared
 * helpers. Class and array records only announce their contents, so the caller must follow them
 * with the member values, in declared order, or the elements. Ids, counts and order are not
 * checked here.
 */
#include "platform/nrbf/NrbfWriter.h"

#include <cstring>

namespace platform::nrbf {

void NrbfWriter::Header(int32_t rootId, int32_t headerId) {
  Record(RecordType::SerializedStreamHeader);
  Int32(rootId);
  Int32(headerId);
  Int32(1);  // major version
  Int32(0);  // minor version
}

void NrbfWriter::Library(int32_t id, std::string_view name) {
  Record(RecordType::BinaryLibrary);
  Int32(id);
  LengthPrefixed(name);
}

void NrbfWriter::SystemClassWithMembersAndTypes(int32_t objectId, std::string_view className,
                                                const std::vector<Member>& members) {
  Record(RecordType::SystemClassWithMembersAndTypes);
  ClassInfo(objectId, className, members);
  MemberTypeInfo(members);
}

void NrbfWriter::ClassWithMembersAndTypes(int32_t objectId, std::string_view className,
                                          const std::vector<Member>& members, int32_t libraryId) {
  Record(RecordType::ClassWithMembersAndTypes);
  ClassInfo(objectId, className, members);
  MemberTypeInfo(members);
  Int32(libraryId);
}

// Writes no names or types: a reader takes the layout from the earlier object whose id is
// metadataId, so the values that follow must match that class's members in order.
void NrbfWriter::ClassWithId(int32_t objectId, int32_t metadataId) {
  Record(RecordType::ClassWithId);
  Int32(objectId);
  Int32(metadataId);
}

void NrbfWriter::ObjectString(int32_t objectId, std::string_view value) {
  Record(RecordType::BinaryObjectString);
  Int32(objectId);
  LengthPrefixed(value);
}

void NrbfWriter::MemberReference(int32_t idRef) {
  Record(RecordType::MemberReference);
  Int32(idRef);
}

void NrbfWriter::ObjectNull() { Record(RecordType::ObjectNull); }

void NrbfWriter::SingleArray(int32_t objectId, int32_t length, const MemberType& elementType) {
  Record(RecordType::BinaryArray);
  Int32(objectId);
  Byte(static_cast<uint8_t>(BinaryArrayType::Single));
  Int32(1);  // rank
  Int32(length);
  Byte(static_cast<uint8_t>(elementType.kind));
  AdditionalInfo(elementType);
}

void NrbfWriter::MessageEnd() { Record(RecordType::MessageEnd); }

void NrbfWriter::Boolean(bool value) { Byte(value ? 1 : 0); }

void NrbfWriter::Int32(int32_t value) {
  // Shifting the unsigned copy keeps negative values well defined: -1, the default headerId,
  // becomes four FF bytes.
  const auto v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
}

void NrbfWriter::Int64(int64_t value) {
  const auto v = static_cast<uint64_t>(value);
  for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
}

void NrbfWriter::Single(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  Int32(static_cast<int32_t>(bits));
}

void NrbfWriter::Double(double value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  Int64(static_cast<int64_t>(bits));
}

void NrbfWriter::LengthPrefixed(std::string_view text) {
  auto length = static_cast<uint32_t>(text.size());
  // Low seven bits go first, and the high bit marks that more follow: length 300 gives AC 02.
  // Testing at the end lets an empty string still write its single 00 byte.
  do {
    uint8_t b = length & 0x7F;
    length >>= 7;
    if (length != 0) b |= 0x80;
    Byte(b);
  } while (length != 0);
  bytes_.insert(bytes_.end(), text.begin(), text.end());
}

void NrbfWriter::ClassInfo(int32_t objectId, std::string_view className, const std::vector<Member>& members) {
  Int32(objectId);
  LengthPrefixed(className);
  Int32(static_cast<int32_t>(members.size()));
  for (const auto& m : members) LengthPrefixed(m.name);
}

void NrbfWriter::MemberTypeInfo(const std::vector<Member>& members) {
  // Two passes, because the format puts every kind byte before the first extra detail;
  // interleaving them would make a reader take a class name or primitive code for the next
  // member's kind.
  for (const auto& m : members) Byte(static_cast<uint8_t>(m.type.kind));
  for (const auto& m : members) AdditionalInfo(m.type);
}

void NrbfWriter::AdditionalInfo(const MemberType& type) {
  switch (type.kind) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray: Byte(static_cast<uint8_t>(type.primitive)); break;
    case BinaryType::SystemClass: LengthPrefixed(type.className); break;
    case BinaryType::Class:
      LengthPrefixed(type.className);
      Int32(type.libraryId);
      break;
    // The other kinds are complete in their kind byte, so they add nothing here.
    default: break;
  }
}

}  // namespace platform::nrbf
