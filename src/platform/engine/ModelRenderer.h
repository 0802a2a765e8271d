#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"

namespace platform {

// Draws a named model (data/Models) at its object. The primitive names (box,
// sphere, capsule, cylinder, plane, quad) are models too. A model that is
// missing shows as a magenta placeholder, so a wrong name is seen at once.
// Without a window nothing is drawn; the state is still kept and read.
class ModelRenderer : public Component {
 public:
  std::string model;
  // Multiplies the colours of every part of the model.
  Color color = Color::white();
  // Replaces the textures of the model's parts when set.
  std::string texture;
  bool visible = true;

  // Shown this frame: enabled, visible and on an active object.
  bool IsShown() const { return visible && isActiveAndEnabled(); }

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
