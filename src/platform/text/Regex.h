#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::text {

// How a pattern reads its text. Combine with |.
enum class RegexFlags : unsigned {
  None = 0,
  Caseless = 1u << 0,   // letters match either case
  Utf = 1u << 1,        // pattern and text are UTF-8 (a text that is not never matches)
  Ucp = 1u << 2,        // \w, \d and the classes know every script, not only ASCII
  Multiline = 1u << 3,  // ^ and $ at line breaks too
  DotAll = 1u << 4,     // . also matches a line break
};
constexpr RegexFlags operator|(RegexFlags a, RegexFlags b) {
  return static_cast<RegexFlags>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool HasFlag(RegexFlags set, RegexFlags flag) {
  return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

// Why a match gave no result.
enum class RegexError {
  None,          // it matched
  NoMatch,       // the text does not match
  LimitReached,  // the step limit stopped it: the text would take too long
  BadText,       // the text is not UTF-8 (Utf patterns)
  Failed,        // any other matching error
};

struct RegexMatch {
  std::size_t offset = 0;  // bytes into the text where the whole match begins
  std::size_t length = 0;
  // Group 0 is the whole match; a group that took no part is nullopt.
  std::vector<std::optional<std::string>> groups;
};

// A compiled PCRE2 pattern. Matching runs under a step limit, so text from
// outside (a typed address, a server's reply) cannot keep a pattern
// backtracking for ever: past the limit the match fails as LimitReached.
// A compiled pattern is immutable and may be used from several threads.
class Regex {
 public:
  // Steps (PCRE2's match limit) a match may take unless told otherwise:
  // far above what any sane text needs, a few milliseconds of work at most.
  static constexpr std::uint32_t kDefaultStepLimit = 200'000;
  // How deep a match's backtracking may nest (PCRE2's depth limit).
  static constexpr std::uint32_t kDefaultDepthLimit = 10'000;

  // nullopt, and the compiler's message with the offset in *error, for a bad pattern.
  static std::optional<Regex> Compile(std::string_view pattern, RegexFlags flags = RegexFlags::None,
                                      std::string* error = nullptr);

  // The first match at or after `start`; nullopt with the reason in *error otherwise.
  std::optional<RegexMatch> Match(std::string_view text, std::size_t start = 0, RegexError* error = nullptr) const;
  // Whether some part of the text matches (anchor the pattern to test it whole).
  bool IsMatch(std::string_view text, RegexError* error = nullptr) const;
  // Every match replaced; $1 or ${name} in the replacement names a group and $$
  // is a dollar sign. nullopt for a bad replacement or when matching failed.
  std::optional<std::string> Replace(std::string_view text, std::string_view replacement,
                                     RegexError* error = nullptr) const;

  // A lower limit for tests and for callers that match inside a frame.
  void SetStepLimit(std::uint32_t steps) { stepLimit_ = steps; }
  std::uint32_t stepLimit() const { return stepLimit_; }
  // The number of capture groups of the pattern.
  int GroupCount() const;

 private:
  struct CodeDeleter {
    void operator()(void* code) const;
  };
  explicit Regex(void* code) : code_(code) {}

  std::unique_ptr<void, CodeDeleter> code_;
  std::uint32_t stepLimit_ = kDefaultStepLimit;
};

}  // namespace platform::text
