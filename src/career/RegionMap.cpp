/*
 * Keeps a small model of the region in step with the scene. The button toggles it, Update moves
 * the avatar's marker while it is open, and the home-load event rebuilds the adventure icons from
 * the current offer. The markers share GetMapPosition, and isMapOpen decides whether new icons and
 * the treasure marker may appear. Both subscriptions live from OnEnable to OnDisable.
 */
#include "career/RegionMap.h"

#include <algorithm>
#include <memory>

#include "career/AdventureFactory.h"
#include "career/Home.h"
#include "career/Region.h"
#include "combat/Warrior.h"
#include "core/PlayerController.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/tween/Tween.h"

namespace kelvard {

KELVARD_COMPONENT(RegionMap);

namespace {

// Scales an object to `to` and back to `from` without end (linear, game
// time), until the object is gone or its tweens are cancelled.
void PingPongScale(platform::GameObject& target, platform::Vector3 from, platform::Vector3 to, float seconds) {
  // The Ref is tested when a tween completes, so an object destroyed in the meantime ends the
  // pulse. Each finished leg starts the next one with the two scales swapped.
  platform::Ref<platform::GameObject> ref(target);
  platform::Tween::ScaleTo(target, to, seconds).SetEase(platform::Ease::Linear).OnComplete([ref, from, to, seconds] {
    if (ref) PingPongScale(*ref.get(), to, from, seconds);
  });
}

// The number OnLoadHome subtracts from a giver's id to get a slot of the current region; a region
// missing from the table counts as 0.
int CurrentRegionOffset() {
  for (const auto& [region, offset] : Region::entrypointOffsets()) {
    if (region == Region::current) return offset;
  }
  return 0;
}

}  // namespace

void RegionMap::SetShown(const platform::Ref<platform::GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

void RegionMap::FindSceneObjects() {
  // Only unset references are looked up, so those set by ApplyFields or an earlier call stay.
  // OnLoadHome calls this again, which gives objects missing at OnEnable a second chance.
  if (!mapButton) mapButton = GetComponent<GenericButton>();
  if (!mapButton) {
    if (platform::GameObject* button = platform::GameObject::Find(kMapButtonObject)) {
      mapButton = button->GetComponent<GenericButton>();
    }
  }
  if (!entrypointSlots) {
    if (platform::GameObject* slots = platform::GameObject::Find(kSlotsObject)) {
      entrypointSlots = slots->GetComponent<TransformArray>();
    }
  }
}

void RegionMap::OnEnable() {
  FindSceneObjects();
  buttons_.Add(mapButton, [this](GenericButton&) { ToggleOpen(); });
  loadHome_ = platform::EventSubscription<>(Home::OnLoadHome, [this] { OnLoadHome(); });
}

void RegionMap::OnDisable() {
  buttons_.Clear();
  loadHome_.Reset();
}

void RegionMap::Start() {
  isMapOpen = false;
  SetShown(mapObject, false);
  SetShown(treasureIcon, false);
}

void RegionMap::ToggleOpen() {
  if (isMapOpen) {
    CloseMap();
  } else {
    OpenMap();
  }
}

void RegionMap::OpenMap() {
  isMapOpen = true;
  SetShown(mapObject, true);
  for (const auto& icon : adventureIcons) SetShown(icon, true);
}

void RegionMap::CloseMap() {
  isMapOpen = false;
  SetShown(mapObject, false);
  for (const auto& icon : adventureIcons) SetShown(icon, false);
  SetShown(treasureIcon, false);
}

platform::Vector3 RegionMap::GetMapPosition(platform::Vector3 worldPosition, platform::Vector3 localOffset) const {
  // With mapScale 0.1 and mapOffset.x 50, a world x of 30 lands at 2 and a world x of 60 at -1.
  // The world height is ignored.
  return platform::Vector3{mapScale * (mapOffset.x - worldPosition.x), kMarkerHeight,
                           mapScale * (mapOffset.z - worldPosition.z)} +
         localOffset;
}

void RegionMap::Update() {
  if (!isMapOpen || !playerIcon) return;
  const PlayerController* controller = PlayerController::Instance();
  if (!controller || !controller->combatController) return;
  // The extra offset puts the avatar's marker 0.02 above the map, over the icons and the treasure
  // at 0.01.
  playerIcon->transform().localPosition = GetMapPosition(controller->combatController->transform().position(),
                                                         platform::Vector3::up() * kMarkerHeight);
}

void RegionMap::OnLoadHome() {
  // The old icons go before the early return below, so a scene without slots or prefab shows none
  // instead of the previous offer.
  for (const auto& icon : adventureIcons) {
    if (icon) platform::GameObject::Destroy(*icon);
  }
  adventureIcons.clear();
  FindSceneObjects();
  if (!entrypointSlots || !adventureIconPrefab.valid()) return;
  const int offset = CurrentRegionOffset();
  const auto& slots = entrypointSlots->array;
  for (const AdventureEntryPoint& entry : AdventureFactory::availableAdventures) {
    if (entry.id <= 0) continue;  // an empty place of the offer
    // With an offset of 10, giver 12 takes slot 2, while giver 7 gives -3 and is skipped, like a
    // slot past the end or an empty one.
    const int slot = entry.giverId - offset;
    if (slot < 0 || slot >= static_cast<int>(slots.size()) || !slots[static_cast<std::size_t>(slot)]) continue;
    platform::GameObject* icon = adventureIconPrefab.Instantiate();
    if (!icon) continue;
    if (mapObject) icon->transform().SetParent(&mapObject->transform(), false);
    icon->transform().localPosition = GetMapPosition(slots[static_cast<std::size_t>(slot)]->transform().position());
    icon->transform().localRotation = platform::Quaternion::Euler({0, 180, 0});
    if (std::find(specialAdventures.begin(), specialAdventures.end(), entry.id) != specialAdventures.end()) {
      // The prefab's own scale is the resting size: from 1 it grows to 1.25 in 0.75 seconds and
      // shrinks back in as long.
      const platform::Vector3 normal = icon->transform().localScale;
      PingPongScale(*icon, normal, normal * kPulseScale, kPulseSeconds);
    }
    // A hidden icon still joins adventureIcons, which is how OpenMap finds it later.
    if (!isMapOpen) icon->SetActive(false);
    adventureIcons.emplace_back(icon);
  }
}

void RegionMap::ShowTreasure(platform::Vector3 worldPosition) {
  // ShowTreasure calls this every frame, so a marker already visible is left where it is. CloseMap
  // hides it, and the next call with the map open places it anew.
  if (!treasureIcon || treasureIcon->activeSelf() || !isMapOpen) return;
  treasureIcon->SetActive(true);
  treasureIcon->transform().localPosition = GetMapPosition(worldPosition);
}

void RegionMap::DontShowTreasure() {
  if (treasureIcon && treasureIcon->activeSelf()) treasureIcon->SetActive(false);
}

void RegionMap::ApplyFields(const platform::SceneFields& fields) {
  if (fields.Has("specialAdventures")) {
    specialAdventures.clear();
    for (float id : fields.FloatList("specialAdventures")) specialAdventures.push_back(static_cast<int>(id));
  }
  if (auto* button = fields.ComponentRef<GenericButton>("mapButton")) mapButton = button;
  fields.Get("mapOffset", mapOffset);
  fields.Get("mapScale", mapScale);
  if (auto* o = fields.ObjectRef("mapObject")) mapObject = o;
  if (auto* o = fields.ObjectRef("treasureIcon")) treasureIcon = o;
  fields.GetTemplate("adventureIconPrefab", adventureIconPrefab);
  if (auto* slots = fields.ComponentRef<TransformArray>("entrypointSlots")) entrypointSlots = slots;
  if (auto* o = fields.ObjectRef("playerIcon")) playerIcon = o;
}

}  // namespace kelvard
