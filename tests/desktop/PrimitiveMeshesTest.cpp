// The primitive shapes' triangles: every shape whose outline shell may lose
// its back faces to culling winds all its faces outwards one way round.

#include <gtest/gtest.h>

#include <cmath>

#include "backend/desktop/PrimitiveMeshes.h"

namespace platform {
namespace {

Vector3 At(const MeshData& mesh, std::uint32_t index) {
  const MeshVertex& v = mesh.vertices[index];
  return {v.px, v.py, v.pz};
}

TEST(PrimitiveMeshes, EveryShapeWhoseBackFacesMayBeCulledWindsEachFaceOutwards) {
  for (int i = 0; i < PrimitiveMeshes::kShapeCount; ++i) {
    const auto shape = static_cast<PrimitiveShape>(i);
    if (!PrimitiveMeshes::ClosedAndConvex(shape)) continue;
    SCOPED_TRACE(i);
    const MeshData mesh = PrimitiveMeshes::Generate(shape);
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    Vector3 centre;
    for (const MeshVertex& v : mesh.vertices) centre += Vector3{v.px, v.py, v.pz};
    centre = centre / static_cast<float>(mesh.vertices.size());
    int faces = 0;
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {
      const Vector3 a = At(mesh, mesh.indices[t]);
      const Vector3 b = At(mesh, mesh.indices[t + 1]);
      const Vector3 c = At(mesh, mesh.indices[t + 2]);
      const Vector3 turn = Vector3::Cross(b - a, c - a);
      if (turn.magnitude() < 1e-6f) continue;  // the poles' collapsed triangles cover nothing
      ++faces;
      // In the engine's left-handed space an outward face seen from outside
      // runs clockwise by the right-hand rule, which the view's mirror turns
      // counter-clockwise on screen: the cross product points inwards.
      const Vector3 outwards = (a + b + c) / 3.0f - centre;
      EXPECT_LT(Vector3::Dot(turn, outwards), 0.0f) << "triangle " << t / 3;
    }
    EXPECT_GT(faces, 0);
  }
  // The fighters' bodies are boxes, spheres and capsules.
  EXPECT_TRUE(PrimitiveMeshes::ClosedAndConvex(PrimitiveShape::Box));
  EXPECT_TRUE(PrimitiveMeshes::ClosedAndConvex(PrimitiveShape::Sphere));
  EXPECT_TRUE(PrimitiveMeshes::ClosedAndConvex(PrimitiveShape::Capsule));
  // Open shapes have no back to cull.
  EXPECT_FALSE(PrimitiveMeshes::ClosedAndConvex(PrimitiveShape::Plane));
  EXPECT_FALSE(PrimitiveMeshes::ClosedAndConvex(PrimitiveShape::Quad));
}

}  // namespace
}  // namespace platform
