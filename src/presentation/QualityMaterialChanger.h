#pragma once

#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Material.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Renderer.h"

namespace kelvard {

// Gives a renderer the material made for the quality level in force (index
// = level, the last one for every level above). An optimized changer sets
// it once at start and drops its list.
class QualityMaterialChanger : public platform::Component {
 public:
  platform::Ref<platform::Renderer> targetRenderer;  // its own when not set
  bool optimized = false;
  std::vector<std::shared_ptr<platform::Material>> materials;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void Apply();
  platform::EventSubscription<> qualityChanged_;
};

}  // namespace kelvard
