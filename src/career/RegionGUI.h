#pragma once

#include <vector>

#include "career/ButtonSubscription.h"
#include "career/RegionId.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace kelvard {

class GenericButton;

// The travel buttons of a region's display: one per region, shown for a
// region that offers the character something and is not the current one.
class RegionGUI : public platform::Component {
 public:
  platform::Ref<GenericButton> homeButton;
  platform::Ref<GenericButton> thickwoodButton;
  platform::Ref<GenericButton> ruinedVillageButton;
  platform::Ref<GenericButton> foreignStronholdButton;

  // Whether the travel button to the destination shows, given where the player is and what it offers.
  static bool ShowsButton(RegionId destination, RegionId current, int entryPointCount);
  // The regions whose travel button is shown, in button order (home, ruined village, stronghold, thickwood).
  std::vector<RegionId> ShownDestinations() const;

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void OnInitReady();
  void HandlePress(RegionId destination);
  std::vector<std::pair<platform::Ref<GenericButton>, RegionId>> Buttons() const;

  platform::EventSubscription<> initReady_;
  std::vector<ButtonSubscription> presses_;
};

}  // namespace kelvard
