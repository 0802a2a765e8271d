/*
 * World values are worked out on demand by recursing up the parent chain, and world setters
 * convert back into the parent's space before storing. TransformPoint and InverseTransformPoint
 * are the pair the position code rests on. SetParent changes both ends of a link together.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace platform {

Vector3 Transform::position() const {
  if (!parent_) return localPosition;
  return parent_->TransformPoint(localPosition);
}

void Transform::SetPosition(Vector3 world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quaternion Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation : localRotation;
}

void Transform::SetRotation(Quaternion world) {
  // Undoes the parent's rotation first, so that parent rotation * localRotation gives world again.
  localRotation = parent_ ? parent_->rotation().inverse() * world : world;
}

Vector3 Transform::lossyScale() const {
  if (!parent_) return localScale;
  const Vector3 p = parent_->lossyScale();
  return {p.x * localScale.x, p.y * localScale.y, p.z * localScale.z};
}

// Scale, then rotate, then move, one level at a time. Unrotated at position x = 10 with scale 2,
// local x = 3 becomes 16.
Vector3 Transform::TransformPoint(Vector3 local) const {
  const Vector3 scaled{local.x * localScale.x, local.y * localScale.y, local.z * localScale.z};
  const Vector3 inParent = localPosition + localRotation * scaled;
  return parent_ ? parent_->TransformPoint(inParent) : inParent;
}

// Takes the steps of TransformPoint backwards, outermost parent first: x = 16 less 10, divided by
// 2, is 3 again. An axis with scale 0 gives 0 instead of a division by zero.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  const Vector3 inParent = parent_ ? parent_->InverseTransformPoint(world) : world;
  const Vector3 unrotated = localRotation.inverse() * (inParent - localPosition);
  auto safeDiv = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
  return {safeDiv(unrotated.x, localScale.x), safeDiv(unrotated.y, localScale.y), safeDiv(unrotated.z, localScale.z)};
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_ || newParent == this) return;
  // Hanging a transform below its own descendant would make a loop, and the walks up the parents
  // would never end.
  if (newParent && newParent->IsChildOf(*this)) return;
  // Both must be read before parent_ changes, since they depend on the old chain. localScale is
  // left alone, so lossyScale may differ under the new parent.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  if (parent_) parent_->DetachChild(this);
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
  // Comes last so that the owner sees the finished links and position.
  owner_->OnParentChanged();
}

void Transform::DetachChild(Transform* child) { std::erase(children_, child); }

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// Each name is looked up among direct children only, and the first match wins. Empty parts are
// skipped, so "a//b" equals "a/b", and an empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (name.empty()) continue;
    const Transform* next = nullptr;
    for (const Transform* c : current->children_) {
      if (c->owner_->name == name) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<Transform*>(current);
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform& other) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == &other) return true;
  }
  return false;
}

}  // namespace platform
