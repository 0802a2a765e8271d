/*
 * Sends each log line to standard error and to the registered listeners. One mutex guards the
 * listeners, the token counter and the echo flag, which live in a single shared state.
 */
#include "platform/engine/Log.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace platform {
namespace {

struct LogState {
  std::mutex mutex;
  std::map<int, Debug::Listener> listeners;
  int nextToken = 1;
  // Setting the variable to any value, even an empty one, starts with echo off; SetEcho can change
  // it later.
  bool echo = std::getenv("KELVARD_QUIET_LOG") == nullptr;
};

LogState& State() {
  static LogState state;
  return state;
}

}  // namespace

void Debug::Log(std::string_view message) { Write(LogLevel::Info, message); }
void Debug::LogWarning(std::string_view message) { Write(LogLevel::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogLevel::Error, message); }

void Debug::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  std::map<int, Listener> listeners;
  bool echo = false;
  {
    std::lock_guard lock(s.mutex);
    // Listeners are called from a copy after the lock is released, so one may log or remove itself
    // without deadlock.
    listeners = s.listeners;
    echo = s.echo;
  }
  if (echo) {
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // A string_view need not end in a null, so the length is passed along.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
  }
  for (auto& [token, listener] : listeners) listener(level, message);
}

int Debug::AddListener(Listener listener) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Tokens count up and are not reused after removal.
  const int token = s.nextToken++;
  s.listeners.emplace(token, std::move(listener));
  return token;
}

void Debug::RemoveListener(int token) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.listeners.erase(token);
}

void Debug::SetEcho(bool echo) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.echo = echo;
}

bool Debug::isDebugBuild() {
#ifdef NDEBUG
  return false;
#else
  return true;
#endif
}

}  // namespace platform
