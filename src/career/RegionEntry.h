#pragma once

#include "career/RegionId.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

namespace kelvard {

// A portal to another region: reaching or tapping it travels there. A portal
// to a region that offers the character nothing removes itself once the
// offer is placed; the way home always stays.
class RegionEntry : public platform::Component {
 public:
  RegionId region = RegionId::Home;

  RegionEntry();
  void OnPlayerActivate();
  // Whether a portal to the region stays when the region offers this many entry points.
  static bool Stays(RegionId destination, int entryPointCount);

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void OnInitReady();
  platform::EventSubscription<> initReady_;
};

}  // namespace kelvard
