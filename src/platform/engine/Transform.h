/*
 * Only local values are stored; world ones are computed at each call, so a write to a local field
 * shows at once in everything below it. The links are plain pointers, and a Transform deletes
 * neither its parent nor its children.
 */
#pragma once

#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace platform {

class GameObject;

// Position, rotation and scale of a scene object in the object hierarchy.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  Vector3 localPosition;
  Quaternion localRotation;
  Vector3 localScale = Vector3::one();

  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  // Multiplied axis by axis up the chain, without regard to rotation.
  Vector3 lossyScale() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 deg) { SetRotation(Quaternion::Euler(deg)); }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  // Turns only: neither position nor scale affects the result.
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  // The delta is in world units: under an unrotated parent of scale 2, moving by 4 changes
  // localPosition by 2.
  void Translate(Vector3 delta) { SetPosition(position() + delta); }
  // The new turn is multiplied on the left, so the axis is a world axis.
  void Rotate(Vector3 axis, float deg) { SetRotation(Quaternion::AngleAxis(deg, axis) * rotation()); }
  void LookAt(Vector3 target) { SetRotation(Quaternion::LookRotation(target - position())); }

  Transform* parent() const { return parent_; }
  void SetParent(Transform* newParent, bool worldPositionStays = true);
  // This is the live list: SetParent on a child changes it, so loop over a copy when reparenting.
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  // An index out of range, negative ones included, throws std::out_of_range.
  Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
  Transform& root();
  // A child by name, or a path of names joined by '/'.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& other) const;

 private:
  friend class GameObject;
  friend class Engine;
  // Drops the child from the list only; the caller must update the child's parent_.
  void DetachChild(Transform* child);

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace platform
