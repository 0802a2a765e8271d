#pragma once

#include <map>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"

namespace kelvard {

class IWarrior;
class Perk;
class PerkTimerDisplay;
class Warrior;

// The stack of timed-perk panels of one fighter: a panel for each perk that
// lasts the first 15 seconds or comes in random intervals, the first time it
// is active, each further one lower by yInterval.
class PerkTimerDisplayManager : public platform::Component {
 public:
  enum class WarriorNumber : int { WarriorOne = 0, WarriorTwo = 1 };

  // The object holding one PerkTimerDisplay.
  platform::ObjectTemplate displayTemplate;
  float yInterval = 0.12f;
  WarriorNumber warriorNumber = WarriorNumber::WarriorOne;
  platform::Ref<Warrior> warrior;
  // The panels by perk id (a fighter holds one perk of each id).
  std::map<std::string, platform::Ref<PerkTimerDisplay>> displays;

  bool initialized() const { return initialized_; }
  void HandlePerkActivationChanged(const Perk* perk, const IWarrior& owner);
  void Init();
  void Add(const Perk& perk);

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;
  ~PerkTimerDisplayManager() override;

 private:
  void Consider(const Perk& perk, const IWarrior& owner);
  bool initialized_ = false;
  int activationToken_ = 0;
};

}  // namespace kelvard
