#pragma once

#include <vector>

#include "career/Adventure.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// A place in an arena scene where a fight can be staged, chosen by the tags
// of the adventure choice that led to the fight.
class CombatLocation : public platform::Component {
 public:
  // The places currently enabled, in the order they were enabled.
  static const std::vector<platform::Ref<CombatLocation>>& Locations();

  // The place tag that selects this place.
  Adventure::Tag id = Adventure::Tag::Nothing;
  platform::Ref<platform::GameObject> playerOnePos;
  platform::Ref<platform::GameObject> playerTwoPos;
  bool overrideCameraSettings = false;
  platform::Vector3 cameraBaseDistance{0, 3, 4};
  float cameraFocusHeight = 1.0f;
  float cameraIntroSpeed = 2.0f;
  // Decoration shown only when this place is chosen.
  platform::Ref<platform::GameObject> details;

  void EnableLocationDetails();

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  static std::vector<platform::Ref<CombatLocation>>& List();
};

}  // namespace kelvard
