/*
 * Converts whole numbers to Roman numerals by greedy subtraction over a fixed table.
 */
#include "rules/StringUtils.h"

#include <array>
#include <utility>

namespace kelvard {

std::string StringUtils::IntToRoman(int number) {
  // Must stay in descending order, with the subtractive pairs among the rest; if 4 came after 1,
  // the result for 4 would be IIII.
  static constexpr std::array<std::pair<int, const char*>, 13> kNumerals{{{1000, "M"},
                                                                          {900, "CM"},
                                                                          {500, "D"},
                                                                          {400, "CD"},
                                                                          {100, "C"},
                                                                          {90, "XC"},
                                                                          {50, "L"},
                                                                          {40, "XL"},
                                                                          {10, "X"},
                                                                          {9, "IX"},
                                                                          {5, "V"},
                                                                          {4, "IV"},
                                                                          {1, "I"}}};
  std::string out;
  for (const auto& [value, numeral] : kNumerals) {
    // Repeats a numeral while it still fits. 1994 gives M, CM, XC and IV, leaving 994, 94, 4 and
    // 0. For 0 or a negative number no entry fits, so the text stays empty.
    while (number >= value) {
      out += numeral;
      number -= value;
    }
  }
  return out;
}

}  // namespace kelvard
