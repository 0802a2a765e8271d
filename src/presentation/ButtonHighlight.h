#pragma once

#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// The pressed look of a 3D button: its renderer shows highlightMat and
// highlightMesh from the press until the pointer is let go anywhere, or, with
// highlightAlways, while the mouse is held over it.
class ButtonHighlight : public platform::Component {
 public:
  // What a material gives the renderer: its colour and texture.
  struct Material {
    platform::Color color = platform::Color::white();
    std::string texture;
    bool operator==(const Material&) const = default;
  };

  std::optional<Material> defaultMat;
  std::optional<Material> highlightMat;
  // Its own renderer when not set.
  platform::Ref<platform::ModelRenderer> objectRenderer;
  // Model names; empty is none.
  std::string defaultMesh;
  std::string highlightMesh;
  bool highlightAlways = false;
  // What carries the model (the renderer itself).
  platform::Ref<platform::ModelRenderer> filter;
  bool highlight = false;

  ButtonHighlight();

  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void ShowLook(const std::optional<Material>& material, const std::string& mesh);
};

}  // namespace kelvard
