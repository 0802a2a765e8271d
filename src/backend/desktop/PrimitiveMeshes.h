#pragma once

#include <array>
#include <memory>

#include "backend/desktop/GlMesh.h"
#include "backend/desktop/ModelLibrary.h"
#include "platform/engine/Math.h"

namespace platform {

// The primitive shapes on the GPU, made once per window.
class PrimitiveMeshes {
 public:
  static constexpr int kShapeCount = 7;

  PrimitiveMeshes();
  const GlMesh& Get(PrimitiveShape shape) const { return *meshes_[static_cast<size_t>(shape)]; }
  // The box a shape's vertices lie in, in its own space.
  struct Bounds {
    Vector3 min;
    Vector3 max;
  };
  const Bounds& LocalBounds(PrimitiveShape shape) const { return bounds_[static_cast<size_t>(shape)]; }
  // Whether a shape is closed, convex and wound outwards, so that from
  // outside it a pixel sees its front faces wherever it sees its back faces.
  static bool ClosedAndConvex(PrimitiveShape shape);

  // The triangles of a shape, at the sizes ModelLibrary documents.
  static MeshData Generate(PrimitiveShape shape);

 private:
  std::array<std::unique_ptr<GlMesh>, kShapeCount> meshes_;
  std::array<Bounds, kShapeCount> bounds_{};
};

}  // namespace platform
