/*
 * Converts clock times to text and back, to the second. Both directions pass through Civil, a set
 * of calendar fields without a time zone, so local and UTC times share the same arithmetic and
 * differ in type alone. Parsing moves a Scanner once from left to right and then checks that the
 * date and time exist. LocalNow is the one place where the device's time zone comes in.
 */
#include "core/DateTimeText.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace kelvard::datetime {
namespace {

using namespace std::chrono;

struct Civil {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

std::string Format(const Civil& c) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute,
                c.second);
  return buffer;
}

Civil ToCivil(seconds sinceEpoch) {
  const sys_seconds asSys{sinceEpoch};
  // Rounds down, not towards zero, so times before 1970 work: -1 second falls on 1969-12-31 and
  // leaves 23:59:59 for the time of day.
  const auto day = floor<days>(asSys);
  const year_month_day ymd{day};
  const hh_mm_ss hms{asSys - day};
  return {static_cast<int>(ymd.year()), static_cast<int>(static_cast<unsigned>(ymd.month())),
          static_cast<int>(static_cast<unsigned>(ymd.day())), static_cast<int>(hms.hours().count()),
          static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count())};
}

// A cursor over a text it does not own, so the text must outlive it. Char and CharNoCase move on a
// match alone, but Number can pass digits and still fail, so a failed Number has to end the parse.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}

  void Blanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool Char(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool CharNoCase(char c) {
    // Only the text is lowered, so c must be given in lower case.
    if (at_ < text_.size() && std::tolower(static_cast<unsigned char>(text_[at_])) == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Number(int& out, size_t minDigits, size_t maxDigits) {
    size_t digits = 0;
    int value = 0;
    // Stops at maxDigits and leaves the rest for the next check: with a limit of 4, "12345" yields
    // 1234 and the 5 stays unread. The callers' limits of 4 or less keep value far from overflow.
    while (at_ < text_.size() && digits < maxDigits && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
      value = value * 10 + (text_[at_] - '0');
      ++at_;
      ++digits;
    }
    if (digits < minDigits) return false;
    out = value;
    return true;
  }
  void SkipDigits() {
    while (at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  bool Done() const { return at_ == text_.size(); }
  bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

bool ReadMeridiem(Scanner& s, Civil& c) {
  bool pm = false;
  if (s.CharNoCase('p')) {
    pm = true;
  } else if (!s.CharNoCase('a')) {
    return true;  // a 24-hour clock
  }
  if (!s.CharNoCase('m')) return false;
  if (c.hour < 1 || c.hour > 12) return false;
  // 12 becomes 0 before the afternoon is added, so 12 AM gives 0, 12 PM gives 12 and 2 PM gives
  // 14.
  if (c.hour == 12) c.hour = 0;
  if (pm) c.hour += 12;
  return true;
}

std::optional<Civil> ParseCivil(std::string_view text) {
  Scanner s(text);
  Civil c;
  s.Blanks();
  int first = 0;
  // This number is a year or a month; the separator after it decides which.
  if (!s.Number(first, 1, 4)) return std::nullopt;
  if (s.Char('-')) {
    c.year = first;
    if (!s.Number(c.month, 1, 2) || !s.Char('-') || !s.Number(c.day, 1, 2)) return std::nullopt;
    if (!s.Char('T')) s.Blanks();
    // A date alone, with or without "Z", skips this block and keeps the time 00:00:00.
    if (!s.Done() && !s.Peek('Z')) {
      if (!s.Number(c.hour, 1, 2) || !s.Char(':') || !s.Number(c.minute, 2, 2)) return std::nullopt;
      if (s.Char(':')) {
        if (!s.Number(c.second, 2, 2)) return std::nullopt;
        // The fraction is dropped, not rounded: 59.9 seconds reads as 59.
        if (s.Char('.')) s.SkipDigits();
      }
    }
    // Accepted but without effect: the hour is not shifted, even for ParseLocal.
    s.Char('Z');
  } else if (s.Char('/')) {
    c.month = first;
    if (!s.Number(c.day, 1, 2) || !s.Char('/') || !s.Number(c.year, 4, 4)) return std::nullopt;
    s.Blanks();
    if (!s.Done()) {
      if (!s.Number(c.hour, 1, 2) || !s.Char(':') || !s.Number(c.minute, 2, 2)) return std::nullopt;
      if (s.Char(':') && !s.Number(c.second, 2, 2)) return std::nullopt;
      s.Blanks();
      if (!ReadMeridiem(s, c)) return std::nullopt;
    }
  } else {
    return std::nullopt;
  }
  s.Blanks();
  if (!s.Done()) return std::nullopt;

  const year_month_day ymd{year{c.year}, month{static_cast<unsigned>(c.month)}, day{static_cast<unsigned>(c.day)}};
  // Rejects dates such as 2/30 as well as month or day 0. SinceEpoch does no check of its own and
  // relies on this one.
  if (c.year < 1 || !ymd.ok()) return std::nullopt;
  if (c.hour > 23 || c.minute > 59 || c.second > 59) return std::nullopt;
  return c;
}

seconds SinceEpoch(const Civil& c) {
  const year_month_day ymd{year{c.year}, month{static_cast<unsigned>(c.month)}, day{static_cast<unsigned>(c.day)}};
  return sys_days{ymd}.time_since_epoch() + hours{c.hour} + minutes{c.minute} + seconds{c.second};
}

}  // namespace

LocalTime LocalNow() {
  const std::time_t now = system_clock::to_time_t(system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0. A leap second, reported as 60, becomes 59. The
  // local fields are then counted as they stand, so the result is the wall clock's reading, not a
  // moment in UTC.
  const Civil c{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                std::min(local.tm_sec, 59)};
  return LocalTime{SinceEpoch(c)};
}

UtcTime UtcNow() { return floor<seconds>(system_clock::now()); }

std::string ToGeneralText(LocalTime time) { return Format(ToCivil(time.time_since_epoch())); }
std::string ToGeneralText(UtcTime time) { return Format(ToCivil(time.time_since_epoch())); }

std::string ToShortDateText(LocalTime time) {
  const Civil c = ToCivil(time.time_since_epoch());
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%d/%d/%04d", c.month, c.day, c.year);
  return buffer;
}

std::optional<LocalTime> ParseLocal(std::string_view text) {
  const auto civil = ParseCivil(text);
  if (!civil) return std::nullopt;
  return LocalTime{SinceEpoch(*civil)};
}

std::optional<UtcTime> ParseUtc(std::string_view text) {
  const auto civil = ParseCivil(text);
  if (!civil) return std::nullopt;
  return UtcTime{SinceEpoch(*civil)};
}

}  // namespace kelvard::datetime
