#include "platform/engine/Camera.h"

#include <cmath>

#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"

namespace platform {

KELVARD_COMPONENT(Camera);

Camera* Camera::main() {
  for (GameObject* o : GameObject::AllObjects(false)) {
    if (o->tag != "MainCamera") continue;
    for (Camera* c : o->GetComponents<Camera>()) {
      if (c->enabled()) return c;
    }
  }
  return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : GameObject::FindObjectsOfType<Camera>()) {
    if (c->enabled()) out.push_back(c);
  }
  return out;
}

float Camera::aspect() const {
  return Screen::height > 0 ? static_cast<float>(Screen::width) / static_cast<float>(Screen::height) : 1.0f;
}

Ray Camera::ScreenPointToRay(Vector3 screenPoint) const {
  const float w = static_cast<float>(std::max(1, Screen::width));
  const float h = static_cast<float>(std::max(1, Screen::height));
  const float nx = screenPoint.x / w * 2.0f - 1.0f;
  const float ny = screenPoint.y / h * 2.0f - 1.0f;
  const Transform& t = transform();
  if (orthographic) {
    const Vector3 origin = t.position() + t.right() * (nx * orthographicSize * aspect()) + t.up() * (ny * orthographicSize);
    return {origin, t.forward()};
  }
  const float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
  const Vector3 dir = (t.forward() + t.right() * (nx * tanHalf * aspect()) + t.up() * (ny * tanHalf)).normalized();
  return {t.position(), dir};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Transform& t = transform();
  const Vector3 local = t.rotation().inverse() * (world - t.position());
  const float w = static_cast<float>(Screen::width);
  const float h = static_cast<float>(Screen::height);
  if (orthographic) {
    const float nx = local.x / (orthographicSize * aspect());
    const float ny = local.y / orthographicSize;
    return {(nx + 1) * 0.5f * w, (ny + 1) * 0.5f * h, local.z};
  }
  const float tanHalf = std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
  if (std::fabs(local.z) < 1e-6f) return {w * 0.5f, h * 0.5f, local.z};
  const float nx = local.x / (local.z * tanHalf * aspect());
  const float ny = local.y / (local.z * tanHalf);
  return {(nx + 1) * 0.5f * w, (ny + 1) * 0.5f * h, local.z};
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
}

}  // namespace platform
