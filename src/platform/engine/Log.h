#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

enum class LogLevel { Info, Warning, Error };

// The engine's log. Lines go to standard error (so --trace output on standard
// output stays clean) and to any listener, which is how tests read them.
// Gating by build type is the caller's job: the game decides which lines are
// diagnostic.
class Debug {
 public:
  using Listener = std::function<void(LogLevel, std::string_view)>;

  static void Log(std::string_view message);
  static void LogWarning(std::string_view message);
  static void LogError(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Returns a token for RemoveListener.
  static int AddListener(Listener listener);
  static void RemoveListener(int token);

  // Standard error output on or off (tests switch it off to keep output readable).
  static void SetEcho(bool echo);
  // True when the platform reports a development build (debug CMake build).
  static bool isDebugBuild();
};

}  // namespace platform
