#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Material.h"

namespace kelvard {

// The clan banner: a quarter second after it starts, its renderer takes the
// material of the current character's clan.
class BannerSwitcher : public platform::Component {
 public:
  static constexpr const char* kLynxMemory = "LYNX_BANNER";

  std::shared_ptr<platform::Material> elkMat;
  std::shared_ptr<platform::Material> bearMat;
  std::shared_ptr<platform::Material> eagleMat;
  std::shared_ptr<platform::Material> clanlessMat;
  std::shared_ptr<platform::Material> lynxMat;

  void Start() override;
  void Switch();
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
