#pragma once

#include <vector>

#include "career/ButtonSubscriptions.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "presentation/GenericButton.h"
#include "presentation/TransformArray.h"

namespace kelvard {

// The region's map: a flat model of the region that a button opens and
// closes over the scene, with a marker for the avatar, an icon for every
// offered adventure (special ones pulse) and, when the career's memories
// allow it, a treasure marker (decided by ShowTreasure on the same object).
class RegionMap : public platform::Component {
 public:
  static constexpr const char* kSlotsObject = "AdventureEntryPointSlots";
  static constexpr const char* kMapButtonObject = "MapButton";
  static constexpr float kPulseScale = 1.25f;
  static constexpr float kPulseSeconds = 0.75f;  // game time, each way
  static constexpr float kMarkerHeight = 0.01f;

  std::vector<int> specialAdventures;
  // The button on this object, else the scene's "MapButton", when none is set.
  platform::Ref<GenericButton> mapButton;
  // World point at the map's local origin (x and z are used).
  platform::Vector3 mapOffset;
  float mapScale = 1.0f;
  platform::Ref<platform::GameObject> mapObject;
  platform::Ref<platform::GameObject> treasureIcon;
  platform::ObjectTemplate adventureIconPrefab;
  // The scene's "AdventureEntryPointSlots" when none is set.
  platform::Ref<TransformArray> entrypointSlots;
  platform::Ref<platform::GameObject> playerIcon;
  bool isMapOpen = false;
  std::vector<platform::Ref<platform::GameObject>> adventureIcons;

  void OpenMap();
  void CloseMap();
  void ToggleOpen();
  // The map-local place of a world position: mirrored on both axes, scaled,
  // 0.01 above the map, plus the local offset.
  platform::Vector3 GetMapPosition(platform::Vector3 worldPosition, platform::Vector3 localOffset = {}) const;
  void ShowTreasure(platform::Vector3 worldPosition);
  void DontShowTreasure();
  // Rebuilds the icons of the current offer.
  void OnLoadHome();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void FindSceneObjects();
  static void SetShown(const platform::Ref<platform::GameObject>& object, bool shown);

  ButtonSubscriptions buttons_;
  platform::EventSubscription<> loadHome_;
};

}  // namespace kelvard
