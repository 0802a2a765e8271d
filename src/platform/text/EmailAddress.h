#pragma once

#include <string_view>

namespace platform::text {

// The sign-in forms' test of a typed e-mail address, on the text exactly as
// typed (a blank before or after fails it):
//  - an empty text fails;
//  - the part after the first "@" must convert to its ASCII domain form
//    (IdnToAscii), else it fails;
//  - the converted address must match, whole and ignoring case, a local part
//    (quoted, or letters, digits, word characters of any script and
//    - ! # $ % & ' * + / = ? ^ ` { } | ~ with single dots, starting and ending
//    with a letter or digit), "@", and a domain (an address literal
//    [d.d.d.d] or labels ending in a final label of 2 to 24 characters).
bool IsEmailAddress(std::string_view typed);

}  // namespace platform::text
