/*
 * Converts a domain through libidn2, copying the result before the library's buffer is freed.
 */
#include "platform/text/Idn.h"

#include <idn2.h>

#include <cstdlib>
#include <memory>

namespace platform::text {

std::optional<std::string> IdnToAscii(std::string_view domain) {
  // The C call stops at a zero byte and would judge only the part before it.
  if (domain.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string input(domain);
  char* output = nullptr;
  const int rc = idn2_to_ascii_8z(input.c_str(), &output, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
  const std::unique_ptr<char, decltype(&idn2_free)> owned(output, &idn2_free);
  if (rc != IDN2_OK || !output) return std::nullopt;
  return std::string(output);
}

}  // namespace platform::text
