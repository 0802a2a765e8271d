#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"

namespace platform {
class FigureRenderer;
class Rigidbody;
}  // namespace platform

namespace kelvard {

class Warrior;

// The death body of a fighter: a jointed physics figure, built hidden when the
// fighter starts and turned into the corpse when it dies.
class RagdollMaker : public platform::Component {
 public:
  platform::Ref<Warrior> warrior;
  platform::Ref<platform::GameObject> weaponPosHome;
  platform::Ref<platform::GameObject> weaponPosCombat;
  platform::Ref<platform::GameObject> shieldPos;
  platform::Ref<platform::GameObject> beardPos;
  platform::Ref<platform::GameObject> headGearPos;
  platform::Ref<platform::GameObject> chestPos;
  platform::Ref<platform::GameObject> rightHandPos;
  platform::Ref<platform::GameObject> leftHandPos;
  platform::Vector3 strikeForceMin{-15.0f, -10.0f, -55.0f};
  platform::Vector3 strikeForceMax{30.0f, 25.0f, 2.0f};
  platform::Vector3 strikeForce;
  std::vector<platform::Ref<platform::Rigidbody>> rigidbodies;
  platform::Ref<platform::Rigidbody> forceTarget;
  int iterationCounter = 0;

  void Init(Warrior& owner);
  void Ragdoll();

  static platform::Transform* GetChild(platform::Transform& target, std::string_view name);
  static void MoveChildren(platform::Transform& src, platform::Transform* target);
  static void CopyTransformsRecurse(const platform::Transform& src, platform::Transform& dst);
  platform::Routine CopyTransformsRecurseStepwise(platform::Transform& src, platform::Transform& dst,
                                                  int copiesPerFrame);
  // The corpse wears the fighter's outfit: the figure renderer's colours.
  void SetMaterial(const platform::FigureRenderer& outfit);

 private:
  void SetEqPositions();
  void MoveEquipment();
  void SetRagdoll();
};

}  // namespace kelvard
