// A file that holds one serialised string (the graveyard keeps its text so).

#include "platform/nrbf/NrbfString.h"
#include "targets/FuzzSupport.h"
#include "targets/FuzzTargets.h"

namespace kelvard::fuzz {

int FuzzOne_nrbf_string(const uint8_t* data, size_t size) {
  const auto text = platform::nrbf::ReadString(AsBytes(data, size));
  if (!text) return 0;
  std::string error;
  const auto again = platform::nrbf::ReadString(platform::nrbf::WriteString(*text), &error);
  Check(again.has_value(), "nrbf_string", "a string the game wrote does not read back: " + error);
  Check(*again == *text, "nrbf_string", "a string read back differently");
  return 0;
}

}  // namespace kelvard::fuzz
