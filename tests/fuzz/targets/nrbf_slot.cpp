// The slot record of the older saves, as the migration reads a slot file.

#include "platform/nrbf/LegacySlot.h"
#include "targets/FuzzSupport.h"
#include "targets/FuzzTargets.h"

namespace kelvard::fuzz {

int FuzzOne_nrbf_slot(const uint8_t* data, size_t size) {
  const auto slot = platform::nrbf::ReadLegacySlot(AsBytes(data, size));
  if (!slot) return 0;
  // Compared as bytes, not records: a float dictionary may hold NaN.
  const auto written = platform::nrbf::WriteLegacySlot(*slot);
  std::string error;
  const auto again = platform::nrbf::ReadLegacySlot(written, &error);
  Check(again.has_value(), "nrbf_slot", "a slot the game wrote does not read back: " + error);
  Check(platform::nrbf::WriteLegacySlot(*again) == written, "nrbf_slot", "a slot read back differently");
  return 0;
}

}  // namespace kelvard::fuzz
