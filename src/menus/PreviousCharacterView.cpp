/*
 * Shows the current character, if alive, as a text and, at higher graphics levels, as a still
 * figure. Start decides once: it hides the object when there is no living character, otherwise it
 * has the figure posed and fills the two texts. PoseCharacter gets the figure from
 * CharacterFactory and spreads body, shield and weapon over their mount points. From then on the
 * warrior reference is what makes Update hold the body in place.
 */
#include "menus/PreviousCharacterView.h"

#include "combat/Shield.h"
#include "combat/Warrior.h"
#include "career/Funeral.h"
#include "combat/Weapon.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Transform.h"
#include "platform/gui/TextMesh.h"
#include "platform/physics/CharacterController.h"
#include "presentation/CharacterMover.h"
#include "rules/Aging.h"
#include "rules/CharacterFactory.h"
#include "rules/Glory.h"

namespace kelvard {

KELVARD_COMPONENT(PreviousCharacterView);

namespace {

// The figure is drawn by the camera that draws its mount point.
void SetLayerRecursively(platform::GameObject& object, int layer) {
  object.layer = layer;
  for (platform::Transform* child : object.transform().children()) SetLayerRecursively(child->gameObject(), layer);
}

// Without a mount the object keeps its parent and layer, but its local position and rotation are
// still reset. With one, the reset comes after the parenting, so the object lands exactly on the
// mount.
void PlaceUnder(platform::GameObject& object, const platform::Ref<platform::GameObject>& mount) {
  if (mount) {
    object.transform().SetParent(&mount->transform(), false);
    SetLayerRecursively(object, mount->layer);
  }
  object.transform().localPosition = platform::Vector3::zero();
  object.transform().localRotation = platform::Quaternion::identity();
}

}  // namespace

// Builds five lines joined by line breaks, with none at the end. A glory of 120 gives "Glory: 120
// " followed by its description, and money of 50 gives "Wealth: $50". The escaped bytes are the
// euro sign in UTF-8.
std::string PreviousCharacterView::CreateMainText(const CharacterData& character, const CareerData& career,
                                                  int epicPoints) {
  std::string text = Funeral::LevelAndFaction(character);
  text += "\nGlory: " + std::to_string(career.glory) + " " + Glory::GetGloryDescription(career.glory);
  text += "\nWealth: $" + std::to_string(career.money);
  text += "\nEpic Points: \xE2\x82\xAC" + std::to_string(epicPoints);
  text += "\nAge: " + Aging::GetAgeTitle(character.aging);
  return text;
}

// The text is empty when the character or career record is absent; an absent player record only
// makes the epic points 0.
std::string PreviousCharacterView::CreateMainText() const {
  const auto character = Player::GetCharacterData();
  const auto career = Player::GetCareerData();
  const auto player = Player::GetPlayerData();
  if (!character || !career) return {};
  return CreateMainText(*character, *career, player ? player->epicPoints : 0);
}

void PreviousCharacterView::Start() {
  const auto character = Player::GetCharacterData();
  if (!character || !character->isAlive) {
    gameObject().SetActive(false);
    return;
  }
  // Levels 0 and 1 skip the figure, level 2 and above pose it. The texts below are filled either
  // way.
  if (platform::QualitySettings::GetQualityLevel() > kLastLevelWithoutFigure) PoseCharacter(character);
  if (nameTextObject) nameTextObject->text = character->name;
  if (statsObject) statsObject->text = CreateMainText();
}

// Each early return leaves warrior unset, so the view goes on with its texts alone and Update does
// nothing.
void PreviousCharacterView::PoseCharacter(const std::shared_ptr<CharacterData>& character) {
  CharacterFactory* factory = CharacterFactory::Instance();
  if (!factory) return;
  Warrior* fighter = factory->GetStillFigure(character);
  if (!fighter) return;
  warrior = platform::Ref<Warrior>(*fighter);
  platform::GameObject* figure = &fighter->gameObject();
  fighter->Init(nullptr);
  fighter->InitEquipment(false);
  // Shield and weapon are moved out to mounts of their own, each taking that mount's layer. Either
  // may be absent on a character.
  if (fighter->shield) PlaceUnder(fighter->shield->gameObject(), shieldPos);
  if (fighter->weapon) PlaceUnder(fighter->weapon->gameObject(), weaponPos);
  PlaceUnder(*figure, warriorPos);
}

// Puts the body back on its mount every frame, so movement applied to it in between does not add
// up. Shield and weapon are placed once and not touched here.
void PreviousCharacterView::Update() {
  if (!warrior) return;
  warrior->transform().localPosition = platform::Vector3::zero();
  warrior->transform().localRotation = platform::Quaternion::identity();
}

void PreviousCharacterView::ApplyFields(const platform::SceneFields& fields) {
  const auto object = [&fields](const char* key, platform::Ref<platform::GameObject>& out) {
    // A key that resolves to nothing leaves the reference as it was.
    if (auto* o = fields.ObjectRef(key)) out = platform::Ref<platform::GameObject>(*o);
  };
  object("warriorPos", warriorPos);
  object("shieldPos", shieldPos);
  object("weaponPos", weaponPos);
  if (auto* t = fields.ComponentRef<platform::TextMesh>("nameTextObject")) nameTextObject = t;
  if (auto* t = fields.ComponentRef<platform::TextMesh>("statsObject")) statsObject = t;
}

}  // namespace kelvard
