#pragma once

// Writes [MS-NRBF] records one by one, little-endian, strings as 7-bit
// length-prefixed UTF-8. The caller decides the graph's order and ids; the
// same calls always give the same bytes.

#include "platform/nrbf/NrbfGraph.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::nrbf {

class NrbfWriter {
 public:
  struct Member {
    std::string name;
    MemberType type;  // class names as written, assembly-qualified where the runtime qualifies them
  };

  void Header(int32_t rootId, int32_t headerId = -1);
  void Library(int32_t id, std::string_view name);
  void SystemClassWithMembersAndTypes(int32_t objectId, std::string_view className, const std::vector<Member>& members);
  void ClassWithMembersAndTypes(int32_t objectId, std::string_view className, const std::vector<Member>& members,
                                int32_t libraryId);
  void ClassWithId(int32_t objectId, int32_t metadataId);
  void ObjectString(int32_t objectId, std::string_view value);
  void MemberReference(int32_t idRef);
  void ObjectNull();
  // A one-dimension array with a zero lower bound; its elements follow.
  void SingleArray(int32_t objectId, int32_t length, const MemberType& elementType);
  void MessageEnd();

  void Boolean(bool value);
  void Int32(int32_t value);
  void Int64(int64_t value);
  void Single(float value);
  void Double(double value);

  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  void Byte(uint8_t b) { bytes_.push_back(b); }
  void Record(RecordType type) { Byte(static_cast<uint8_t>(type)); }
  void LengthPrefixed(std::string_view text);
  void ClassInfo(int32_t objectId, std::string_view className, const std::vector<Member>& members);
  void MemberTypeInfo(const std::vector<Member>& members);
  void AdditionalInfo(const MemberType& type);

  std::vector<uint8_t> bytes_;
};

}  // namespace platform::nrbf
