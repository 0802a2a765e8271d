/*
 * Keeps one item model on display in a menu and swaps it for a random one whenever the timer runs
 * past its limit. Start shows the first item and Update counts the time; both go through
 * ShowRandom, which hands an id to Show. Show removes the old model, creates the new one, places
 * it by its equipment slot and fills the two text meshes from its perk. The model on display is
 * held in go_, which is empty after a failed Show.
 */
#include "rules/EquipmentShowCase.h"

#include "menus/CharacterCreation.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Time.h"
#include "platform/gui/TextMesh.h"
#include "rules/Equipment.h"

namespace kelvard {

KELVARD_COMPONENT(EquipmentShowCase);

void EquipmentShowCase::ApplyFields(const platform::SceneFields& fields) {
  if (const platform::Json* list = fields.Find("itemModels"); list && list->is_array()) {
    // A list in the scene data replaces the ids held so far; without one they stay. Entries that
    // are not strings are skipped.
    itemModels.clear();
    for (const auto& id : *list) {
      if (id.is_string()) itemModels.push_back(id.get<std::string>());
    }
  }
  objectPos = fields.ObjectRef("objectPos");
  objectPosHat = fields.ObjectRef("objectPosHat");
  objectPosWeapon = fields.ObjectRef("objectPosWeapon");
  objectPosShield = fields.ObjectRef("objectPosShield");
  description = fields.ComponentRef<platform::TextMesh>("description");
  title = fields.ComponentRef<platform::TextMesh>("title");
  fields.Get("time", time);
}

void EquipmentShowCase::Start() { ShowRandom(); }

void EquipmentShowCase::Update() {
  timer_ += platform::Time::deltaTime;
  if (timer_ > time) {
    timer_ = 0.0f;
    ShowRandom();
  }
}

void EquipmentShowCase::ShowRandom() {
  if (itemModels.empty()) return;
  // The result indexes the list directly, so the upper bound must be exclusive.
  const int index = platform::Random::Cosmetic().Range(0, static_cast<int>(itemModels.size()));
  Show(itemModels[static_cast<std::size_t>(index)]);
}

bool EquipmentShowCase::Show(const std::string& itemId) {
  // The old model goes before the new one is created, so an id without a model leaves the stage
  // empty.
  if (platform::GameObject* old = go_.get()) platform::GameObject::Destroy(*old);
  go_.Reset();
  platform::GameObject* object = platform::GameObject::Instantiate("Equipment/" + itemId);
  if (!object) return false;
  go_ = object;
  // This pose is for items that have no Equipment component or whose slot has no anchor; the
  // parenting below overrides it for the others.
  if (platform::GameObject* pos = objectPos.get()) {
    object->transform().SetPosition(pos->transform().position());
    object->transform().SetRotation(pos->transform().rotation());
  }
  Equipment* equipment = object->GetComponent<Equipment>();
  if (!equipment) return true;

  float scale = 9.0f;
  platform::GameObject* anchor = objectPos.get();
  switch (equipment->slot) {
    case Equipment::Slot::ShieldHand: scale = 6.0f; anchor = objectPosShield.get(); break;
    case Equipment::Slot::Hat: scale = 8.0f; anchor = objectPosHat.get(); break;
    case Equipment::Slot::WeaponHand: scale = 12.0f; anchor = objectPosWeapon.get(); break;
    default: break;
  }
  object->transform().localScale = platform::Vector3{scale, scale, scale};
  if (anchor) {
    object->transform().SetParent(&anchor->transform(), false);
    // With a zero offset and no rotation of its own, the item takes the pose of its anchor.
    object->transform().localPosition = platform::Vector3{};
    object->transform().localRotation = platform::Quaternion::identity();
  }
  const int layer = platform::LayerMask::NameToLayer("Layer 10");
  if (layer >= 0) {
    object->layer = layer;
    for (platform::Transform* child : object->transform().children()) child->gameObject().layer = layer;
  }
  if (const Perk* perk = equipment->GetPerk()) {
    if (platform::TextMesh* t = title.get()) t->text = perk->name;
    if (platform::TextMesh* d = description.get()) {
      d->text = CharacterCreation::FormatString(Perk::GetEffectText(*perk) + "\n\n" + perk->GetDescription(), 34);
    }
  }
  return true;
}

}  // namespace kelvard
