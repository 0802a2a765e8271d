#pragma once

#include <map>
#include <string>

#include "platform/engine/Event.h"

namespace kelvard {

// The analytics sink. Callers build their events all the same; this build
// records none of them.
class GameStats {
 public:
  // Parameter name to value; numbers as decimal text, enum values as names.
  using Parameters = std::map<std::string, std::string>;

  static bool sessionStarted() { return sessionStarted_; }

  static void OnStartGame() {}
  static void OnGainFocus() { StartSession(); }
  static void OnLoseFocus() { EndSession(); }
  static void StartSession();
  static void EndSession();

  static void Log(const std::string& eventId, const Parameters& parameters);
  static void Log(const std::string& eventId, bool isTimed);
  static void Log(const std::string& eventId, const Parameters& parameters, bool isTimed);
  static void EndTimedEvent(const std::string& eventId, const Parameters& parameters);

  // Every logged event with its parameters, for an analytics service (or a
  // test) that listens; raised whether or not anything records it.
  static inline platform::Event<const std::string&, const Parameters&> Logged;

 private:
  static inline bool sessionStarted_ = false;
};

}  // namespace kelvard
