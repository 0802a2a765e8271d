/*
 * Registers cameras with the current engine while they are enabled, and converts points between
 * world, viewport and screen pixels. Conversions between world and screen go through the 0..1
 * viewport form. The formulas work in -1..1 from the picture's centre, where fieldOfView or
 * orthographicSize sets the half height and aspect() widens it to the half width. The two
 * directions mirror each other, so a change to one must be made in the other or round trips stop
 * matching.
 */
#include "platform/engine/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace platform {

KELVARD_COMPONENT(Camera);

namespace {
// At least one pixel, so dividing by it stays finite for a window of zero size.
float ScreenW() { return static_cast<float>(std::max(1, Screen::width)); }
float ScreenH() { return static_cast<float>(std::max(1, Screen::height)); }
}  // namespace

Camera::~Camera() {
  // A camera can be destroyed when no engine is current, so Engine::Current() is asked for only
  // after the check.
  if (Engine::HasCurrent()) Engine::Current().RemoveCamera(*this);
}

void Camera::OnEnable() { Engine::Current().AddCamera(*this); }

void Camera::OnDisable() { Engine::Current().RemoveCamera(*this); }

Camera* Camera::main() {
  if (!Engine::HasCurrent()) return nullptr;
  for (Camera* c : Engine::Current().cameras()) {
    if (c->gameObject().tag == "MainCamera" && c->isActiveAndEnabled()) return c;
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  if (!Engine::HasCurrent()) return out;
  for (Camera* c : Engine::Current().cameras()) {
    if (c->isActiveAndEnabled()) out.push_back(c);
  }
  return out;
}

float Camera::aspect() const {
  return Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 1.0f;
}

Ray Camera::ScreenPointToRay(Vector3 screenPoint) const {
  // Pixels to -1..1: on a 1280-pixel screen, x 960 gives 0.75 * 2 - 1 = 0.5, halfway from the
  // centre to the right edge.
  const float nx = screenPoint.x / ScreenW() * 2.0f - 1.0f;
  const float ny = screenPoint.y / ScreenH() * 2.0f - 1.0f;
  const Transform& t = transform();
  if (orthographic) {
    // Orthographic rays are parallel: the pixel moves the origin while the direction stays
    // forward.
    const Vector3 origin = t.position() + t.right() * (nx * orthographicSize * aspect()) + t.up() * (ny * orthographicSize);
    return {origin, t.forward()};
  }
  const float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
  const Vector3 dir = (t.forward() + t.right() * (nx * tanHalf * aspect()) + t.up() * (ny * tanHalf)).normalized();
  return {t.position(), dir};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Transform& t = transform();
  // The inverse rotation turns the offset into camera axes: x right, y up, z forward.
  const Vector3 local = t.rotation().inverse() * (world - t.position());
  if (orthographic) {
    return {(local.x / (orthographicSize * aspect()) + 1) * 0.5f, (local.y / orthographicSize + 1) * 0.5f, local.z};
  }
  const float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
  // In the camera's own plane the perspective division has no usable result, so the centre is
  // returned. Behind the camera z is negative and x and y come out mirrored, so callers must look
  // at the sign of z.
  if (std::fabs(local.z) < 1e-6f) return {0.5f, 0.5f, local.z};
  const float nx = local.x / (local.z * tanHalf * aspect());
  const float ny = local.y / (local.z * tanHalf);
  return {(nx + 1) * 0.5f, (ny + 1) * 0.5f, local.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  const Transform& t = transform();
  const float nx = v.x * 2.0f - 1.0f;
  const float ny = v.y * 2.0f - 1.0f;
  if (orthographic) {
    return t.position() + t.right() * (nx * orthographicSize * aspect()) + t.up() * (ny * orthographicSize) +
           t.forward() * v.z;
  }
  const float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
  // The offsets grow with v.z, undoing the division in WorldToViewportPoint; with v.z 0 the result
  // is the camera's own position.
  return t.position() + t.forward() * v.z + t.right() * (nx * tanHalf * aspect() * v.z) + t.up() * (ny * tanHalf * v.z);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const { return {v.x * ScreenW(), v.y * ScreenH(), v.z}; }

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const { return {s.x / ScreenW(), s.y / ScreenH(), s.z}; }

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(Screen::width), v.y * static_cast<float>(Screen::height), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screenPoint) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screenPoint));
}

void Camera::ApplyFields(const SceneFields& fields) {
  fields.Get("fieldOfView", fieldOfView);
  fields.Get("nearClipPlane", nearClipPlane);
  fields.Get("farClipPlane", farClipPlane);
  fields.Get("orthographic", orthographic);
  fields.Get("orthographicSize", orthographicSize);
  fields.Get("depth", depth);
  fields.Get("backgroundColor", backgroundColor);
  fields.Get("cullingMask", cullingMask);
  // A string picks the flag by name, and an unknown name leaves the value as it was; other forms
  // go to GetEnum.
  if (const Json* flags = fields.Find("clearFlags"); flags && flags->is_string()) {
    const std::string name = flags->get<std::string>();
    if (name == "Skybox") clearFlags = CameraClearFlags::Skybox;
    if (name == "SolidColor" || name == "Color") clearFlags = CameraClearFlags::SolidColor;
    if (name == "Depth") clearFlags = CameraClearFlags::Depth;
    if (name == "Nothing") clearFlags = CameraClearFlags::Nothing;
  } else {
    fields.GetEnum("clearFlags", clearFlags);
  }
}

}  // namespace platform
