#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::text {

// A domain name in its ASCII form by the rules for internationalised domain
// names (UTS #46, non-transitional, on NFC text): "bücher.example" becomes
// "xn--bcher-kva.example"; letters are mapped to lower case. nullopt for text
// that is not UTF-8, holds a zero byte, or that the rules refuse (a label too
// long, a character no domain may hold). ASCII punctuation other than the dot
// is left for the caller to judge, as the address patterns do.
std::optional<std::string> IdnToAscii(std::string_view domain);

}  // namespace platform::text
