#pragma once

#include <array>
#include <memory>

#include "backend/desktop/GlMesh.h"
#include "backend/desktop/ModelLibrary.h"

namespace platform {

// The primitive shapes on the GPU, made once per window.
class PrimitiveMeshes {
 public:
  static constexpr int kShapeCount = 7;

  PrimitiveMeshes();
  const GlMesh& Get(PrimitiveShape shape) const { return *meshes_[static_cast<size_t>(shape)]; }

  // The triangles of a shape, at the sizes ModelLibrary documents.
  static MeshData Generate(PrimitiveShape shape);

 private:
  std::array<std::unique_ptr<GlMesh>, kShapeCount> meshes_;
};

}  // namespace platform
