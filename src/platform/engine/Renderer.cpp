/*
 * Switches a renderer between a shared material and its own copy, made on first mutable access.
 */
#include "platform/engine/Renderer.h"

#include <string>

#include "platform/engine/ComponentRegistry.h"

namespace platform {

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
  // Makes the next material() call copy again, not write into the shared one.
  ownsMaterial_ = false;
}

Material& Renderer::material() {
  if (!ownsMaterial_) {
    material_ = material_ ? std::make_shared<Material>(*material_) : std::make_shared<Material>();
    ownsMaterial_ = true;
  }
  return *material_;
}

void Renderer::ApplyMaterialField(const SceneFields& fields) {
  std::string path;
  fields.Get("material", path);
  // An empty path leaves the present material alone.
  if (!path.empty()) SetSharedMaterial(Material::Load(path));
}

}  // namespace platform
