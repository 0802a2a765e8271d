#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"

namespace platform {

// What every drawn thing shares: a material, either shared with other
// renderers (loaded from the data) or the renderer's own copy.
class Renderer : public Component {
 public:
  // The material other renderers may share; setting it drops an own copy.
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // The renderer's own material: the first call copies the shared one (or
  // makes a plain one), so a change never reaches other renderers.
  Material& material();
  bool hasOwnMaterial() const { return ownsMaterial_; }

 protected:
  // Reads "material" (a resource path) from a scene's fields.
  void ApplyMaterialField(const SceneFields& fields);

 private:
  std::shared_ptr<Material> material_;
  bool ownsMaterial_ = false;
};

}  // namespace platform
