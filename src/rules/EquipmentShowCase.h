#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class GameObject;
class TextMesh;
}  // namespace platform

namespace kelvard {

// A menu decoration that presents a random item with its name and effect.
class EquipmentShowCase : public platform::Component {
 public:
  // Item ids whose models ("Equipment/" + id) are shown.
  std::vector<std::string> itemModels;
  platform::Ref<platform::GameObject> objectPos;
  platform::Ref<platform::GameObject> objectPosHat;
  platform::Ref<platform::GameObject> objectPosWeapon;
  platform::Ref<platform::GameObject> objectPosShield;
  platform::Ref<platform::TextMesh> description;
  platform::Ref<platform::TextMesh> title;
  float time = 20.0f;

  void ApplyFields(const platform::SceneFields& fields) override;
  void Start() override;
  void Update() override;

  // Shows the item with that id; false when it has no model.
  bool Show(const std::string& itemId);
  platform::GameObject* shown() const { return go_.get(); }

 private:
  void ShowRandom();

  float timer_ = 0.0f;
  platform::Ref<platform::GameObject> go_;
};

}  // namespace kelvard
