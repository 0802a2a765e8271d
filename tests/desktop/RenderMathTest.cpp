// The renderer's projection puts a point where the engine's cameras say it
// is on screen, so what a player taps is what hit tests see.

#include <gtest/gtest.h>

#include "backend/desktop/RenderMath.h"
#include "backend/headless/HeadlessBackend.h"
#include "platform/engine/Application.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace platform {
namespace {

// Carries world points through a projection and view matrix by hand and compares the pixels with
// what Camera::WorldToScreenPoint gives, then checks the normal matrix on its own. Project divides
// x and y by the matrix's fourth row and maps -1..1 onto 0..w and 0..h. It returns no depth, so
// the caller has to drop points behind the camera before calling it, because a negative divisor
// would mirror them.
Vector3 Project(const Mat4& m, Vector3 p, float w, float h) {
  const float x = m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3);
  const float y = m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3);
  const float cw = m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3);
  return {(x / cw + 1) * 0.5f * w, (y / cw + 1) * 0.5f * h, 0};
}

TEST(RenderMath, ProjectionMatchesTheEngineCameras) {
  Engine engine;
  HeadlessBackend backend;
  engine.SetBackend(&backend);
  Screen::width = 1280;
  Screen::height = 720;
  GameObject& rig = GameObject::Create("rig");
  rig.transform().localPosition = {2, 1, -3};
  rig.transform().localRotation = Quaternion::Euler(0, 30, 0);
  GameObject& o = GameObject::Create("camera");
  // The camera hangs below a moved and turned rig, so its world position and rotation differ from
  // the local values; a view built from the local ones would miss the expected pixels.
  o.transform().SetParent(&rig.transform(), false);
  o.transform().localPosition = {0, 1.5f, 0};
  o.transform().localRotation = Quaternion::Euler(20, -15, 5);
  Camera& camera = o.AddComponent<Camera>();
  for (const bool orthographic : {false, true}) {
    camera.orthographic = orthographic;
    camera.orthographicSize = 4;
    const Mat4 view = Mat4::View(o.transform().position(), o.transform().rotation());
    const Mat4 projection = orthographic ? Mat4::Orthographic(4, 1280.0f / 720.0f, 0.3f, 1000)
                                         : Mat4::Perspective(camera.fieldOfView, 1280.0f / 720.0f, 0.3f, 1000);
    for (const Vector3 p : {Vector3{0, 0, 0}, Vector3{3, 2, 5}, Vector3{-1, 4, 8}}) {
      const Vector3 expected = camera.WorldToScreenPoint(p);
      if (expected.z <= 0) continue;
      const Vector3 got = Project(projection * view, p, 1280, 720);
      EXPECT_NEAR(got.x, expected.x, 0.05f) << orthographic << " " << p;
      EXPECT_NEAR(got.y, expected.y, 0.05f) << orthographic << " " << p;
    }
  }
}

TEST(RenderMath, NormalsStayPerpendicularUnderUnevenScale) {
  const Mat4 m = Mat4::TRS({1, 2, 3}, Quaternion::Euler(10, 40, 0), {4, 1, 0.5f});
  const auto n = m.NormalMatrix();
  // A surface's tangent and its normal, carried by the model and normal matrices.
  const Vector3 tangent = m.TransformVector({1, 1, 0});
  // (1, -1, 0) is perpendicular to (1, 1, 0). The scale turns the tangent into (4, 1), and the
  // normal has to become (1/4, -1) for a dot product of 1 - 1 = 0; scaled like the tangent, it
  // would give 16 - 1 = 15.
  const Vector3 normal{n[0] * 1 + n[3] * -1, n[1] * 1 + n[4] * -1, n[2] * 1 + n[5] * -1};
  EXPECT_NEAR(Vector3::Dot(tangent, normal), 0.0f, 1e-4);
}

}  // namespace
}  // namespace platform
