/*
 * Builds the vertices and indices of the primitive shapes from code, with no model files. Generate
 * picks a builder for a shape, and the builders append quads, discs and side walls to one
 * MeshData, each offsetting its indices by the vertices already there, so pieces can be joined in
 * any order. The constructor runs Generate once per shape, measures the box of the vertices and
 * hands the data to a GlMesh. Meshes and boxes share one index, the shape's enum value.
 */
#include "backend/desktop/PrimitiveMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/Math.h"

namespace platform {

namespace {

// Rounds are split into 24 steps of 15 degrees but hold 25 columns: the first and last lie at the
// same place, one with u = 0 and one with u = 1, so a texture closes at the seam.
constexpr int kSegments = 24;
// Must stay even, because RoundBody takes ring kRings / 2 as the equator (8 of 16 is phi = 90
// degrees).
constexpr int kRings = 16;

// The corners go round the face, and both triangles share the diagonal from a to c. The normal is
// stored as given and not derived from the corners, so the caller has to keep the two in step.
void AddQuad(MeshData& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({a.x, a.y, a.z, n.x, n.y, n.z, 0, 0});
  m.vertices.push_back({b.x, b.y, b.z, n.x, n.y, n.z, 1, 0});
  m.vertices.push_back({c.x, c.y, c.z, n.x, n.y, n.z, 1, 1});
  m.vertices.push_back({d.x, d.y, d.z, n.x, n.y, n.z, 0, 1});
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

// Each face brings its own four corners, 24 in all, because a corner shared between faces could
// hold only one normal.
MeshData Box() {
  MeshData m;
  const float h = 0.5f;
  AddQuad(m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});
  AddQuad(m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});
  AddQuad(m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});
  AddQuad(m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});
  AddQuad(m, {-h, -h, h}, {-h, h, h}, {h, h, h}, {h, -h, h}, {0, 0, 1});
  AddQuad(m, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, -h}, {0, 0, -1});
  return m;
}

// A sphere of radius 0.5 whose upper half is raised and lower half lowered
// by `stretch` (0 for a sphere, 0.5 for the capsule's hemispheres).
MeshData RoundBody(float stretch) {
  MeshData m;
  // The extra ring makes the band between the two equators, which becomes the capsule's straight
  // side. With stretch 0.5, r = 8 and r = 9 both give ring 8, at y = 0.5 and y = -0.5, and the
  // whole body runs from y = -1 to 1.
  const int rings = kRings + (stretch > 0 ? 1 : 0);
  for (int r = 0; r <= rings; ++r) {
    // With a stretch, the equator ring appears twice (top and bottom half).
    int ring = r;
    float offset = 0;
    if (stretch > 0) {
      const int half = kRings / 2;
      if (r <= half) {
        offset = stretch;
      } else {
        ring = r - 1;
        offset = -stretch;
      }
    }
    const float phi = math::kPi * static_cast<float>(ring) / static_cast<float>(kRings);
    const float y = std::cos(phi);
    const float ringRadius = std::sin(phi);
    for (int s = 0; s <= kSegments; ++s) {
      const float theta = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(kSegments);
      const float x = ringRadius * std::cos(theta);
      const float z = ringRadius * std::sin(theta);
      // The unit sphere's point serves as the normal, so both equator rings get level normals and
      // the capsule's side is shaded straight.
      m.vertices.push_back({0.5f * x, 0.5f * y + offset, 0.5f * z, x, y, z,
                            static_cast<float>(s) / kSegments, static_cast<float>(r) / static_cast<float>(rings)});
    }
  }
  const auto row = static_cast<std::uint32_t>(kSegments + 1);
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const auto a = static_cast<std::uint32_t>(r) * row + static_cast<std::uint32_t>(s);
      const auto b = a + row;
      for (std::uint32_t i : {a, b, a + 1, a + 1, b, b + 1}) m.indices.push_back(i);
    }
  }
  return m;
}

// Fans out from a centre vertex to 25 rim vertices. The index order is the same whatever normalY
// is, so only the stored normal tells a top from a bottom.
void AddDisc(MeshData& m, float y, float radius, float normalY) {
  const auto centre = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({0, y, 0, 0, normalY, 0, 0.5f, 0.5f});
  for (int s = 0; s <= kSegments; ++s) {
    const float theta = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(kSegments);
    const float c = std::cos(theta), sn = std::sin(theta);
    m.vertices.push_back({radius * c, y, radius * sn, 0, normalY, 0, 0.5f + 0.5f * c, 0.5f + 0.5f * sn});
  }
  for (int s = 0; s < kSegments; ++s) {
    const auto i = centre + 1 + static_cast<std::uint32_t>(s);
    for (std::uint32_t k : {centre, i, i + 1}) m.indices.push_back(k);
  }
}

// Sides from radius r0 at y0 to r1 at y1.
void AddSides(MeshData& m, float y0, float r0, float y1, float r1) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  // Tilts the normal up by how much the radius shrinks per unit of height: 0 for the cylinder,
  // (0.5 - 0) / 1 = 0.5 for the cone. y0 and y1 must differ.
  const float slope = (r0 - r1) / (y1 - y0);
  for (int s = 0; s <= kSegments; ++s) {
    const float theta = 2 * math::kPi * static_cast<float>(s) / static_cast<float>(kSegments);
    const float c = std::cos(theta), sn = std::sin(theta);
    const Vector3 n = Vector3{c, slope, sn}.normalized();
    const float u = static_cast<float>(s) / kSegments;
    m.vertices.push_back({r0 * c, y0, r0 * sn, n.x, n.y, n.z, u, 0});
    m.vertices.push_back({r1 * c, y1, r1 * sn, n.x, n.y, n.z, u, 1});
  }
  for (int s = 0; s < kSegments; ++s) {
    // Vertices alternate between lower and upper edge, so column s starts at 2 * s and a + 2 is
    // the next column's lower one.
    const auto a = base + static_cast<std::uint32_t>(2 * s);
    for (std::uint32_t k : {a, a + 1, a + 2, a + 2, a + 1, a + 3}) m.indices.push_back(k);
  }
}

MeshData Cylinder() {
  MeshData m;
  AddSides(m, -1, 0.5f, 1, 0.5f);
  AddDisc(m, 1, 0.5f, 1);
  AddDisc(m, -1, 0.5f, -1);
  return m;
}

MeshData Cone() {
  MeshData m;
  AddSides(m, -0.5f, 0.5f, 0.5f, 0.0f);
  AddDisc(m, -0.5f, 0.5f, -1);
  return m;
}

MeshData Plane() {
  MeshData m;
  AddQuad(m, {-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
  return m;
}

MeshData Quad() {
  MeshData m;
  AddQuad(m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
  return m;
}

}  // namespace

MeshData PrimitiveMeshes::Generate(PrimitiveShape shape) {
  switch (shape) {
    case PrimitiveShape::Box: return Box();
    case PrimitiveShape::Sphere: return RoundBody(0.0f);
    case PrimitiveShape::Capsule: return RoundBody(0.5f);
    case PrimitiveShape::Cylinder: return Cylinder();
    case PrimitiveShape::Plane: return Plane();
    case PrimitiveShape::Quad: return Quad();
    case PrimitiveShape::Cone: return Cone();
  }
  return Box();
}

bool PrimitiveMeshes::ClosedAndConvex(PrimitiveShape shape) {
  switch (shape) {
    case PrimitiveShape::Box:
    case PrimitiveShape::Sphere:
    case PrimitiveShape::Capsule: return true;
    // Closed and convex too, but their sides and bottom wind the other way
    // round from their top (drawn from both sides, that never showed); they
    // are left out rather than rewound, which would reorder the corners the
    // rasteriser interpolates from and could round a pixel differently.
    case PrimitiveShape::Cylinder:
    case PrimitiveShape::Cone:
    case PrimitiveShape::Plane:
    case PrimitiveShape::Quad: return false;
  }
  return false;
}

// Casting the counter to PrimitiveShape needs the enum to run from 0 without gaps and kShapeCount
// to match it.
PrimitiveMeshes::PrimitiveMeshes() {
  for (int i = 0; i < kShapeCount; ++i) {
    const MeshData data = Generate(static_cast<PrimitiveShape>(i));
    Bounds& bounds = bounds_[static_cast<size_t>(i)];
    // Starting from the first vertex, not from zero, keeps the box tight; it requires every shape
    // to have at least one vertex.
    bounds = {{data.vertices[0].px, data.vertices[0].py, data.vertices[0].pz},
              {data.vertices[0].px, data.vertices[0].py, data.vertices[0].pz}};
    for (const MeshVertex& v : data.vertices) {
      bounds.min = {std::min(bounds.min.x, v.px), std::min(bounds.min.y, v.py), std::min(bounds.min.z, v.pz)};
      bounds.max = {std::max(bounds.max.x, v.px), std::max(bounds.max.y, v.py), std::max(bounds.max.z, v.pz)};
    }
    meshes_[static_cast<size_t>(i)] = std::make_unique<GlMesh>(data);
  }
}

}  // namespace platform
