/*
 * Forwards events that carry parameters to the Logged event, and drops the untimed-parameter and
 * end-of-timing calls.
 */
#include "core/GameStats.h"

#include "platform/engine/Application.h"

namespace kelvard {

void GameStats::StartSession() {
  if (!platform::Application::isEditor) sessionStarted_ = true;
}

void GameStats::EndSession() {
  // Sessions are not tracked in the editor, so the flag stays false there.
  if (!platform::Application::isEditor && sessionStarted_) sessionStarted_ = false;
}

void GameStats::Log(const std::string& eventId, const Parameters& parameters) { Logged.Raise(eventId, parameters); }
void GameStats::Log(const std::string& /*eventId*/, bool /*isTimed*/) {}
void GameStats::Log(const std::string& eventId, const Parameters& parameters, bool /*isTimed*/) {
  Logged.Raise(eventId, parameters);
}
void GameStats::EndTimedEvent(const std::string& /*eventId*/, const Parameters& /*parameters*/) {}

}  // namespace kelvard
