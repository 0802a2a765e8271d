#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"

namespace platform {

class GameObject;
class Transform;
class SceneFields;
class Collider;
struct Collision;
struct ControllerColliderHit;

using RoutineHandle = int;

// Behaviour attached to a scene object. The engine calls the hooks in the
// documented frame order (see Engine::RunFrame).
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The per-frame hooks note, when they are reached here, that the
  // component's class leaves them empty: the frame loop stops calling them.
  virtual void Update() { idleHooks_ |= kIdleUpdate; }
  virtual void FixedUpdate() { idleHooks_ |= kIdleFixedUpdate; }
  virtual void LateUpdate() { idleHooks_ |= kIdleLateUpdate; }
  virtual void OnGUI() { idleHooks_ |= kIdleOnGUI; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focus*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionStay(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  // A character controller on this object touched a collider while moving.
  virtual void OnControllerColliderHit(const ControllerColliderHit& /*hit*/) {}

  // The values a scene file sets on this component, applied after the whole
  // scene (or template) is built and before Awake.
  virtual void ApplyFields(const SceneFields& /*fields*/) {}

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Routines run on this component and stop with it.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  // A delayed call by name (the name is what CancelInvoke and IsInvoking take).
  void Invoke(std::string name, float seconds, std::function<void()> fn, TimeKind clock = TimeKind::Game);
  void CancelInvoke(const std::string& name);
  void CancelInvoke();
  bool IsInvoking(const std::string& name) const;

  // A receiver of SendMessage and BroadcastMessage.
  void RegisterMessage(std::string message, std::function<void(const std::any&)> handler);
  bool HandleMessage(const std::string& message, const std::any& arg);

 private:
  friend class GameObject;
  friend class Engine;
  friend class SceneBuilder;
  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableNotified_ = false;
  static constexpr std::uint8_t kIdleFixedUpdate = 1;
  static constexpr std::uint8_t kIdleUpdate = 2;
  static constexpr std::uint8_t kIdleLateUpdate = 4;
  static constexpr std::uint8_t kIdleOnGUI = 8;
  std::uint8_t idleHooks_ = 0;  // the kIdle hooks of this class found empty
  std::vector<std::pair<std::string, std::function<void(const std::any&)>>> messages_;
};

}  // namespace platform

// Components are always used together with their objects.
#include "platform/engine/GameObject.h"
