#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"

namespace platform {
class Collider;
struct Collision;
}  // namespace platform

namespace kelvard {

// Reacts to bodies entering, staying in or leaving its trigger volume (or to
// collisions) with one configured action on its targets. Configured by its
// scene values only.
class GenericTrigger : public platform::Component {
 public:
  enum class MessageParameterType { None = 0, Object = 1, String = 2, Integer = 3, Boolean = 4, Float = 5 };
  enum class Mode {
    None = 0, SendMessage = 1, BroadcastMessage = 2, Replace = 3, Activate = 4,
    Deactivate = 5, Enable = 6, Disable = 7, Animate = 8, Destroy = 9,
  };
  enum class ActivationMode { OnEnter = 0, OnStay = 1, OnExit = 2 };

  MessageParameterType messageParameter = MessageParameterType::None;
  platform::Ref<platform::GameObject> messageParameterObject;
  std::string messageParameterString;
  int messageParameterInt = 0;
  float messageParameterFloat = 0.0f;
  bool messageParameterBool = false;
  std::string animationName;
  bool messageOption = false;  // a receiver is required
  Mode action = Mode::SendMessage;
  ActivationMode activationMode = ActivationMode::OnEnter;
  std::string messageToSend = "OnTriggerActivation";
  int repeatAmount = -1;  // no limit
  float cooldown = 0.0f;  // seconds of game time
  bool useColliderAsTarget = false;
  platform::ObjectTemplate source;

  int ActivationCount = 0;
  float LastActivationTime = 0.0f;

  // A target is an object, or a component (which means its object, and for
  // Enable and Disable the component itself). Weak: a destroyed one is skipped.
  struct Target {
    platform::Ref<platform::GameObject> object;
    platform::Ref<platform::Component> component;
  };
  std::vector<Target> targets;

  void DoTriggerActivation(platform::Collider& col);

  void OnTriggerEnter(platform::Collider& other) override;
  void OnTriggerStay(platform::Collider& other) override;
  void OnTriggerExit(platform::Collider& other) override;
  void OnCollisionEnter(const platform::Collision& collision) override;
  void OnCollisionStay(const platform::Collision& collision) override;
  void OnCollisionExit(const platform::Collision& collision) override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void On(ActivationMode mode, platform::Collider* col);
  std::vector<Target> TargetsFor(platform::Collider& col);
  void Act(const Target& target);
  std::any Parameter() const;
  bool activatedOnce_ = false;
};

}  // namespace kelvard
