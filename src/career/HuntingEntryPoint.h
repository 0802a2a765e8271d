#pragma once

#include <memory>
#include <string>

#include "career/HuntId.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Renderer.h"

namespace kelvard {

class HuntManager;

// A hunting spot of a region scene: the avatar walks to it (or the player
// taps it) and the region's hunt screen opens with the spot's hunt.
class HuntingEntryPoint : public platform::Component {
 public:
  // The screen that opens; the scene's hunt screen when none is set.
  platform::Ref<HuntManager> manager;
  HuntId id = HuntId::Undefined;
  // How many times a career may take this hunt.
  int maxAmount = 1;
  // Applies above 1.
  int requiredLevel = 0;
  // Above 0 the hunt is behind its glory lock; the number is shown.
  int requiredGlory = 0;
  // Applies when not blank.
  std::string requiredPerk;
  int costMoney = 0;
  std::shared_ptr<platform::Material> activeMat;
  std::shared_ptr<platform::Material> inactiveMat;
  platform::Ref<platform::Renderer> symbolRenderer;
  // Whether the spot was available at its last check.
  bool isActive = false;

  HuntingEntryPoint();

  // Tests the requirements, keeps the answer in isActive and shows it on the symbol.
  bool CheckActivation();
  // What is still missing ("This hunt requires:..."), empty for a spot without requirements.
  std::string GetRequirementsText() const;
  // Whether the hunt's glory lock applies to this spot and still holds.
  bool IsGloryLocked() const;

  std::string HuntName() const { return std::string(ToString(id)); }

  void Start() override;
  void OnPlayerActivate();
  void ApplyFields(const platform::SceneFields& fields) override;

  // The career's lifetime total glory (0 without a player).
  static int TotalGlory();
};

}  // namespace kelvard
