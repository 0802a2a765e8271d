#pragma once

#include <optional>
#include <string>
#include <vector>

#include "career/AdventureEntryPoint.h"
#include "career/RegionId.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace kelvard {

class DirectionIndicator;

// The "Adventures" list at the top centre of a region screen: the places the
// avatar can walk to (the customisation spot, the sauna while wounded, every
// offered adventure). Choosing a row sends the guide and walks the avatar
// there; arriving activates the place.
class AdventureList : public platform::Component {
 public:
  struct ListEntry {
    std::string name;
    // The place; none for the sauna row, which opens the sauna at once.
    platform::Ref<platform::GameObject> position;
    bool sauna = false;
  };

  static constexpr const char* kCustomizeLabel = "Customize Character";
  static constexpr const char* kSaunaLabel = "Sauna (Heal)";
  static constexpr const char* kHeaderLabel = "Adventures";
  static constexpr float kCloseDelay = 0.05f;  // game time
  static constexpr float kGuideLift = 2.0f;
  static constexpr float kRowHeight = 0.0625f;  // of the screen height
  static constexpr float kWidth = 0.5f;         // of the screen height

  std::vector<ListEntry> entries;
  platform::Ref<platform::GameObject> customizationEntry;
  std::string buttonStyle = "button8x1white";
  std::string buttonStyleHL = "button8x1white";
  platform::Ref<DirectionIndicator> indicator;
  bool isOpen = false;

  static AdventureList* Instance() { return instance_.get(); }

  // Whether a pointer (pixels, y from the bottom) lies over the header or, with rows shown, the rows.
  static bool PointerOver(platform::Vector2 pointer, float width, float height, int rows);
  // The slot of an offer in the current region; none when the slot array has no such place.
  static std::optional<size_t> SlotIndexOf(const AdventureEntryPoint& entryPoint, RegionId region, size_t slotCount);

  // True while the pointer is over the list (a tap there is the list's, not the world's).
  bool IsMouseOver() const;
  void Init();
  void Close() { isOpen = false; }
  // Runs a row as its press does.
  void Choose(size_t row);
  bool hasSaunaEntry() const;

  AdventureList();
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnGUI() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void UpdateSaunaRow();
  bool ShouldDraw() const;
  platform::EventSubscription<> loadHome_;
  static inline platform::Ref<AdventureList> instance_;
};

}  // namespace kelvard
