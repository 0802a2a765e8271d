#include "platform/text/EmailAddress.h"

#include <string>

#include "platform/engine/Log.h"
#include "platform/text/Idn.h"
#include "platform/text/Regex.h"

namespace platform::text {
namespace {

// The branches open on a look-ahead: the quoted local part when the address
// begins with a double quote, the address literal when the domain begins
// with "[". \z is the very end (no trailing line break slips through).
constexpr std::string_view kPattern =
    R"re(^(?(?=")(".+?(?<!\\)"@)|(([0-9a-z]((\.(?!\.))|[-!#\$%&'\*\+/=\?\^`\{\}\|~\w])*)(?<=[0-9a-z])@)))re"
    R"re((?(?=\[)(\[(\d{1,3}\.){3}\d{1,3}\])|(([0-9a-z][-\w]*[0-9a-z]*\.)+[a-z0-9][\-a-z0-9]{0,22}[a-z0-9]))\z)re";

const Regex* Pattern() {
  static const std::optional<Regex> pattern = [] {
    std::string error;
    auto compiled = Regex::Compile(kPattern, RegexFlags::Caseless | RegexFlags::Utf | RegexFlags::Ucp, &error);
    if (!compiled) Debug::LogError("The e-mail pattern does not compile: " + error);
    return compiled;
  }();
  return pattern ? &*pattern : nullptr;
}

}  // namespace

bool IsEmailAddress(std::string_view typed) {
  if (typed.empty()) return false;
  std::string address(typed);
  if (const auto at = address.find('@'); at != std::string::npos) {
    const auto domain = IdnToAscii(std::string_view(address).substr(at + 1));
    if (!domain) return false;
    address = address.substr(0, at + 1) + *domain;
  }
  const Regex* pattern = Pattern();
  return pattern && pattern->IsMatch(address);
}

}  // namespace platform::text
