#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// A place in a region scene that, once the region has set itself up, holds
// the object of the last option whose condition the career meets, or the
// default object.
class ConditionalSpawn : public platform::Component {
 public:
  enum class ConditionType : int { None = 0, Perk = 1, Tag = 2, Money = 3, Memory = 4 };

  std::vector<ConditionType> conditionTypes;
  std::vector<std::string> conditionValues;
  std::vector<platform::ObjectTemplate> spawnOptions;
  platform::ObjectTemplate defaultSpawn;
  platform::Ref<platform::GameObject> objectInstance;

  static bool TestCondition(ConditionType type, const std::string& value);
  // The option to place: the last one (of the indices all three lists have)
  // whose condition holds; -1 when none does.
  int ChooseOption() const;
  void Spawn();

  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

  // "Perk", "tag", a number; none for anything else.
  static std::optional<ConditionType> ParseConditionType(const platform::Json& value);

 private:
  platform::EventSubscription<> loadHome_;
};

}  // namespace kelvard
