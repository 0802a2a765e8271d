/*
 * Gives a component its calls into the engine: routines and delayed calls are passed to the
 * current engine with this component as owner, and are stored and run there. The enabled flag and
 * the message handlers are kept in the component itself. Changing the flag is what brings on the
 * enable and disable hooks.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace platform {

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

const std::string& Component::name() const { return owner_->name; }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The new flag is already stored, so a component switched on under an inactive object gets its
  // OnEnable later, when the object becomes active and Awaken reads the flag.
  if (!owner_ || !owner_->activeInHierarchy() || !Engine::HasCurrent()) return;
  Engine& engine = Engine::Current();
  if (enabled) {
    if (!engine.deferAwake()) engine.Awaken(*this);
  } else if (enableNotified_) {
    // OnDisable is owed only after an OnEnable; this flag keeps the two in pairs.
    enableNotified_ = false;
    OnDisable();
  }
}

RoutineHandle Component::StartRoutine(Routine routine) { return Engine::Current().StartRoutine(*this, std::move(routine)); }

void Component::StopRoutine(RoutineHandle handle) { Engine::Current().StopRoutine(handle); }

void Component::StopAllRoutines() {
  if (Engine::HasCurrent()) Engine::Current().StopRoutines(*this);
}

void Component::Invoke(std::string invokeName, float seconds, std::function<void()> fn, TimeKind clock) {
  Engine::Current().AddInvoke(*this, std::move(invokeName), seconds, std::move(fn), clock);
}

void Component::CancelInvoke(const std::string& invokeName) { Engine::Current().CancelInvoke(*this, &invokeName); }

void Component::CancelInvoke() { Engine::Current().CancelInvoke(*this, nullptr); }

bool Component::IsInvoking(const std::string& invokeName) const { return Engine::Current().IsInvoking(*this, invokeName); }

void Component::RegisterMessage(std::string message, std::function<void(const std::any&)> handler) {
  // Names are unique in the list, so HandleMessage can stop at the first match.
  for (auto& [name, existing] : messages_) {
    if (name == message) {
      existing = std::move(handler);
      return;
    }
  }
  messages_.emplace_back(std::move(message), std::move(handler));
}

bool Component::HandleMessage(const std::string& message, const std::any& arg) {
  for (auto& [name, handler] : messages_) {
    if (name == message) {
      auto copy = handler;  // the handler may re-register
      copy(arg);
      return true;
    }
  }
  return false;
}

}  // namespace platform
