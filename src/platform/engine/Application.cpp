/*
 * Answers questions about the running program and its machine, and passes on requests to quit or
 * open an address. The data path and the URL opener are process-wide values that start empty, so
 * the program's start must set them before other code relies on them. Focus and quitting go
 * through the current engine and allow for there being none.
 */
#include "platform/engine/Application.h"

#include <cstdlib>
#include <thread>

#include "platform/engine/Engine.h"

namespace platform {
namespace {
std::string& PersistentPath() {
  static std::string path;
  return path;
}
std::function<bool(const std::string&)>& UrlOpener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}
}  // namespace

std::string Application::version() {
  // The application's version text can be set for a run, so the behaviour of
  // an outdated installation can be tried without building an old one.
  if (const char* v = std::getenv("KELVARD_APP_VERSION"); v && *v) return v;
#ifdef KELVARD_VERSION
  return KELVARD_VERSION;
#else
  return "0.0.0";
#endif
}

std::string Application::platformName() { return "Linux"; }

std::string Application::persistentDataPath() { return PersistentPath(); }

void Application::SetPersistentDataPath(std::string path) { PersistentPath() = std::move(path); }

// With no engine the program counts as focused.
bool Application::isFocused() { return !Engine::HasCurrent() || Engine::Current().focused(); }

void Application::Quit() {
  if (Engine::HasCurrent()) Engine::Current().RequestQuit();
}

bool Application::OpenURL(const std::string& url) {
  // Recorded before the opener is tried, so it is set even when this returns false.
  lastOpenedUrl = url;
  return UrlOpener() ? UrlOpener()(url) : false;
}

void Application::SetUrlOpener(std::function<bool(const std::string&)> opener) { UrlOpener() = std::move(opener); }

std::string SystemInfo::deviceModel() { return deviceModelName; }
int SystemInfo::systemMemorySize() { return 8192; }
int SystemInfo::graphicsMemorySize() { return 2048; }
// hardware_concurrency may return 0 when the count is unknown; callers still get at least 1.
int SystemInfo::processorCount() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }
int SystemInfo::processorFrequency() { return 2400; }
int SystemInfo::maxTextureSize() { return 8192; }

}  // namespace platform
