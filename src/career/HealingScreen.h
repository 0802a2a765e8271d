#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// The sauna, where wounds are healed for epic points. One exists at a time,
// made on demand and destroyed when it closes.
class HealingScreen : public platform::Component {
 public:
  // Raised with true when the sauna opens and false when it closes.
  static inline platform::Event<bool> OnSaunaOpen;
  // Raised with the number of wounds healed.
  static inline platform::Event<int> OnHeal;

  // The sauna screen, made when there is none.
  static HealingScreen* Instance();

  bool isActive = false;

  // Opens the sauna from the region (also the activation message's name).
  void OnPlayerActivate();
  void Open();
  void Close();
  void Heal(int wounds);

  void Awake() override;
  void OnDestroy() override;

 private:
  static inline platform::Ref<HealingScreen> instance_;
};

}  // namespace kelvard
