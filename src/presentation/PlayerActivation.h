#pragma once

namespace platform {
class Collider;
class GameObject;
}  // namespace platform

namespace kelvard {

// Sends "OnPlayerActivate", the notice that the player walked to or tapped
// an object (adventure sources, hunting spots, the sauna and region portals
// answer it). Every sender goes through here, so the --trace line
// "activate: OBJECT" covers them all.
class PlayerActivation {
 public:
  static constexpr const char* kMessage = "OnPlayerActivate";

  // To the object itself; no receiver is required.
  static void Send(platform::GameObject& target);
  // To the object of the rigid body the collider moves with, or to the
  // collider's own object when it has none.
  static void SendTo(const platform::Collider& collider);
  // The object SendTo sends to.
  static platform::GameObject& TargetOf(const platform::Collider& collider);
};

}  // namespace kelvard
