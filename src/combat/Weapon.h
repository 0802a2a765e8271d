#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "combat/WeaponClass.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace platform {
class Collider;
class ModelRenderer;
}  // namespace platform

namespace kelvard {

// Marks a weapon item model: its class, the collider whose position is the
// reach point of its blows, and the two material colours it can pulse.
class Weapon : public platform::Component {
 public:
  platform::Ref<platform::Collider> hitCol;  // unset: the model's own collider
  platform::Ref<platform::ModelRenderer> objectRenderer;
  WeaponClass weaponClass = WeaponClass::Sword;
  bool pulsate = false;
  float pulsateSpeed = 1.0f;
  platform::Color colora = platform::Color::white();
  platform::Color colorb = platform::Color::white();
  bool pulsateBg = false;
  float pulsateSpeedBg = 1.0f;
  platform::Color coloraBg = platform::Color::black();
  platform::Color colorbBg = platform::Color::black();
  std::string col1Property;
  std::string col2Property;

  void PulsateForeground(float speed, platform::Color a, platform::Color b);
  void PulsateBackground(float speed, platform::Color a, platform::Color b);
  void StopPulsate();
  void StopPulsateBackground();

  // The colours the pulsing shows now (what a renderer would be given).
  platform::Color firstColor() const { return firstColor_; }
  platform::Color secondColor() const { return secondColor_; }
  // World position of the reach point: the hit collider's centre, else the model.
  platform::Vector3 ReachPoint() const;

  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::Color firstColor_ = platform::Color::white();
  platform::Color secondColor_ = platform::Color::black();
  float startTime_ = 0.0f;
};

std::string_view ToString(WeaponClass weaponClass);
std::optional<WeaponClass> ParseWeaponClass(std::string_view text);

}  // namespace kelvard
