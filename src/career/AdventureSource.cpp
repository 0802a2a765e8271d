/*
 * Holds an adventure offer and passes it to the adventure manager when a player-activation message
 * arrives. Init stores the offer with its first screen and writes the name on a text label, which
 * Label finds on first need and keeps. OnPlayerActivate hands on what Init stored, so Init has to
 * run before an activation can start the right adventure.
 */
#include "career/AdventureSource.h"

#include "career/AdventureManager.h"
#include "core/Game.h"
#include "core/GameVersion.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/gui/TextMesh.h"
#include "platform/physics/BoxCollider.h"
#include "presentation/PlayerActivation.h"

namespace kelvard {

KELVARD_COMPONENT(AdventureSource);

void AdventureSource::Awake() {
  RegisterMessage(PlayerActivation::kMessage, [this](const std::any&) { OnPlayerActivate(); });
}

void AdventureSource::ApplyFields(const platform::SceneFields& fields) {
  if (auto* label = fields.ComponentRef<platform::TextMesh>("textObject")) textObject = label;
}

// A reference set by the scene wins, then the named child, then a text mesh found below this
// object; null when all three fail.
platform::TextMesh* AdventureSource::Label() {
  if (!textObject) {
    if (platform::Transform* child = gameObject().transform().Find(kLabelName)) {
      textObject = child->gameObject().GetComponent<platform::TextMesh>();
    }
  }
  if (!textObject) textObject = gameObject().GetComponentInChildren<platform::TextMesh>(true);
  return textObject.get();
}

void AdventureSource::Init(const AdventureEntryPoint& offer, std::shared_ptr<AdventureScreen> firstScreen) {
  entryPoint = offer;
  // Stored before the label is looked up, so a marker without a label can still start its
  // adventure.
  screen = std::move(firstScreen);
  platform::TextMesh* label = Label();
  if (!label) return;
  label->text = entryPoint.adventureName;
  platform::GameObject& labelObject = label->gameObject();
  labelObject.transform().SetRotation(platform::Quaternion::Euler(45.0f, 0.0f, 0.0f));
  if (!labelObject.GetComponent<platform::BoxCollider>()) {
    labelObject.AddComponent<platform::BoxCollider>().size = platform::Vector3(5.0f, 1.0f, 0.1f);
  }
}

void AdventureSource::OnPlayerActivate() {
  if (GameVersion::ShouldDebug()) platform::Debug::Log(entryPoint.adventureName + " activated");
  const Game* game = Game::Instance();
  if (!game || game->State() != Gamestate::Play) return;
  AdventureManager* manager = AdventureManager::Instance();
  // While the manager is enabled the activation is dropped, not queued.
  if (!manager || manager->enabled()) return;
  manager->StartAdventure(entryPoint.id, screen);
}

}  // namespace kelvard
