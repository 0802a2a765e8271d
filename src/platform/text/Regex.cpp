/*
 * Wraps PCRE2 so that failures come back as empty results with a RegexError, not as exceptions.
 * Compile turns a pattern into a Regex; Match and Replace run it, and IsMatch is Match with the
 * details dropped. Each run builds its own MatchScope with the step and depth limits and the match
 * data, so runs share nothing but the compiled code and the step limit, which they only read.
 */
#include "platform/text/Regex.h"

// Has to stand before the include: it makes the plain pcre2_ names mean the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "platform/engine/Log.h"

namespace platform::text {
namespace {


std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  // Negative when PCRE2 does not know the code or the message does not fit, so the number is given
  // instead.
  return n < 0 ? "error " + std::to_string(code) : std::string(reinterpret_cast<const char*>(buffer));
}

RegexError ErrorOf(int rc) {
  if (rc == PCRE2_ERROR_NOMATCH) return RegexError::NoMatch;
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT) {
    return RegexError::LimitReached;
  }
  // These codes are negative and run downwards, from -3 for ERR1 to -23 for ERR21, so ERR1 is the
  // upper bound.
  if (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21) return RegexError::BadText;
  return RegexError::Failed;
}

void Report(RegexError* out, RegexError value) {
  if (out) *out = value;
}

// The limits of one match, owned for its length.
struct MatchScope {
  // Either allocation may fail and leave a null, so callers must test ok() first. Sizing the data
  // from the pattern leaves room for all its groups.
  explicit MatchScope(const pcre2_code* code, std::uint32_t steps)
      : context(pcre2_match_context_create(nullptr)), data(pcre2_match_data_create_from_pattern(code, nullptr)) {
    if (context) {
      pcre2_set_match_limit(context, steps);
      pcre2_set_depth_limit(context, Regex::kDefaultDepthLimit);
    }
  }
  ~MatchScope() {
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
  }
  MatchScope(const MatchScope&) = delete;
  MatchScope& operator=(const MatchScope&) = delete;
  bool ok() const { return context && data; }

  pcre2_match_context* context;
  pcre2_match_data* data;
};

}  // namespace

void Regex::CodeDeleter::operator()(void* code) const { pcre2_code_free(static_cast<pcre2_code*>(code)); }

std::optional<Regex> Regex::Compile(std::string_view pattern, RegexFlags flags, std::string* error) {
  std::uint32_t options = 0;
  if (HasFlag(flags, RegexFlags::Caseless)) options |= PCRE2_CASELESS;
  if (HasFlag(flags, RegexFlags::Utf)) options |= PCRE2_UTF;
  if (HasFlag(flags, RegexFlags::Ucp)) options |= PCRE2_UCP;
  if (HasFlag(flags, RegexFlags::Multiline)) options |= PCRE2_MULTILINE;
  if (HasFlag(flags, RegexFlags::DotAll)) options |= PCRE2_DOTALL;
  int code = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &code,
                                       &offset, nullptr);
  if (!compiled) {
    // The offset counts bytes, also in a UTF-8 pattern.
    if (error) *error = ErrorText(code) + " at offset " + std::to_string(offset);
    return std::nullopt;
  }
  return Regex(compiled);
}

int Regex::GroupCount() const {
  std::uint32_t count = 0;
  pcre2_pattern_info(static_cast<pcre2_code*>(code_.get()), PCRE2_INFO_CAPTURECOUNT, &count);
  return static_cast<int>(count);
}

std::optional<RegexMatch> Regex::Match(std::string_view text, std::size_t start, RegexError* error) const {
  // A start equal to the size is allowed, since a pattern can match empty text at the very end.
  if (start > text.size()) {
    Report(error, RegexError::NoMatch);
    return std::nullopt;
  }
  MatchScope scope(static_cast<pcre2_code*>(code_.get()), stepLimit_);
  if (!scope.ok()) {
    Report(error, RegexError::Failed);
    return std::nullopt;
  }
  const int rc = pcre2_match(static_cast<pcre2_code*>(code_.get()), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), start, 0, scope.data,
                             scope.context);
  if (rc < 0) {
    const RegexError why = ErrorOf(rc);
    if (why == RegexError::LimitReached) Debug::LogWarning("A pattern gave up on a text that took too many steps");
    Report(error, why);
    return std::nullopt;
  }
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(scope.data);
  // One more than the capture groups, because group 0 is the whole match.
  const int groups = GroupCount() + 1;
  RegexMatch match;
  match.offset = ovector[0];
  match.length = ovector[1] - ovector[0];
  for (int i = 0; i < groups; ++i) {
    const PCRE2_SIZE from = ovector[2 * i];
    const PCRE2_SIZE to = ovector[2 * i + 1];
    // rc is one more than the highest group that took part. For (a)|(b) on "a" rc is 2, so group 2
    // is past it; on "b" rc is 3 and group 1 is unset. Both give three entries, so a group's index
    // never shifts.
    if (i >= rc || from == PCRE2_UNSET) {
      match.groups.emplace_back(std::nullopt);
    } else {
      match.groups.emplace_back(std::string(text.substr(from, to - from)));
    }
  }
  Report(error, RegexError::None);
  return match;
}

bool Regex::IsMatch(std::string_view text, RegexError* error) const { return Match(text, 0, error).has_value(); }

std::optional<std::string> Regex::Replace(std::string_view text, std::string_view replacement, RegexError* error) const {
  MatchScope scope(static_cast<pcre2_code*>(code_.get()), stepLimit_);
  if (!scope.ok()) {
    Report(error, RegexError::Failed);
    return std::nullopt;
  }
  // The replacement is not literal: "$1" inserts a group and "$$" a dollar sign. OVERFLOW_LENGTH
  // makes a call that runs out of room report the size it needs.
  const std::uint32_t options = PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
  // A first guess. Ten letters each replaced by ten bytes get 10 + 10 + 16 = 36 bytes but need
  // 101, so the second attempt runs with 101.
  std::string out(text.size() + replacement.size() + 16, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE length = out.size();
    const int rc = pcre2_substitute(static_cast<pcre2_code*>(code_.get()), reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, options,
                                    scope.data, scope.context, reinterpret_cast<PCRE2_SPTR>(replacement.data()),
                                    replacement.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    // rc counts the replacements; zero is a success too and returns the text unchanged.
    if (rc >= 0) {
      // On success the length leaves out the terminating zero, so this trims the spare room.
      out.resize(length);
      Report(error, RegexError::None);
      return out;
    }
    if (rc != PCRE2_ERROR_NOMEMORY) {
      Report(error, ErrorOf(rc));
      return std::nullopt;
    }
    // Told the length it needs (with its terminating zero): once more with that.
    out.assign(length, '\0');
  }
  Report(error, RegexError::Failed);
  return std::nullopt;
}

}  // namespace platform::text
