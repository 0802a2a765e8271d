#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/gui/TextMesh.h"

namespace kelvard {

// A small 3D counter of the current life's glory and level, with its
// progress towards the next level as a bar: a plane over the bar's unfilled
// part that shrinks as experience grows.
//
// Scene fields: "gloryTextObject", "levelTextObject" (TextMesh),
// "hidePlane" (object), "hidePlaneLength" (float, 2.5 unless set).
class GloryDisplay : public platform::Component {
 public:
  platform::Ref<platform::TextMesh> gloryTextObject;
  platform::Ref<platform::TextMesh> levelTextObject;
  platform::Ref<platform::GameObject> hidePlane;
  float hidePlaneLength = 2.5f;

  // The plane's x scale for an experience and the experience the next level
  // needs; a need of 0 or less shows the bar empty.
  static float HidePlaneScale(float planeLength, int experience, int need);

  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
