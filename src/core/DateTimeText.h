#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kelvard::datetime {

// A wall-clock time of the device, and a time on the UTC clock, to the second.
using LocalTime = std::chrono::local_seconds;
using UtcTime = std::chrono::sys_seconds;

LocalTime LocalNow();
UtcTime UtcNow();

// The general date-and-time form the saves use: "2016-09-20 14:03:59".
std::string ToGeneralText(LocalTime time);
std::string ToGeneralText(UtcTime time);

// The short date a player reads, in the game's English: "9/20/2016".
std::string ToShortDateText(LocalTime time);

// Reads the general form back, leniently: surrounding blanks, a "T" between
// date and time, fractions of a second and a trailing "Z" are accepted, as are
// a date without a time and the older "9/20/2016 2:03:59 PM" form. nullopt for
// anything else, and for dates and times that do not exist.
std::optional<LocalTime> ParseLocal(std::string_view text);
std::optional<UtcTime> ParseUtc(std::string_view text);

}  // namespace kelvard::datetime
