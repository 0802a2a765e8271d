#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectTemplate.h"

namespace kelvard {

// Adds (a copy of a template, as its child) or removes (its own object)
// something when the current career remembers an event.
class SpawnIfMemory : public platform::Component {
 public:
  std::string memory;
  bool despawn = false;
  platform::ObjectTemplate objectTemplate;  // a resource path or a scene object

  void Start() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
