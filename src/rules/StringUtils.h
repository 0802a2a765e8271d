#pragma once

#include <string>

namespace kelvard {

class StringUtils {
 public:
  // Roman numerals; empty for 0 and below.
  static std::string IntToRoman(int number);
};

}  // namespace kelvard
