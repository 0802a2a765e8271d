#pragma once

#include <memory>
#include <string>

#include "platform/engine/Renderer.h"
#include "platform/engine/Math.h"

namespace platform {

// Draws a named model (data/Models) at its object. The primitive names (box,
// sphere, capsule, cylinder, plane, quad) are models too. A model that is
// missing shows as a magenta placeholder, so a wrong name is seen at once.
// Without a window nothing is drawn; the state is still kept and read.
//
// A material (shared, or the renderer's own copy) multiplies the colours,
// replaces the picture and its offset, and gives the outline colour
// "_OutlineColor" when it has one.
class ModelRenderer : public Renderer {
 public:
  std::string model;
  // Multiplies the colours of every part of the model.
  Color color = Color::white();
  // Replaces the textures of the model's parts when set.
  std::string texture;
  bool visible = true;

  // Shown this frame: enabled, visible and on an active object.
  bool IsShown() const { return visible && isActiveAndEnabled(); }

  // Swaps the model drawn (a highlight look, a built house).
  void SetModel(std::string name) { model = std::move(name); }

  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
