/*
 * Finds a weapon model's collider and renderer, pulses two colours over time and reports where its
 * blows reach. Scene fields are applied first, and Start fills in the links they left unset. The
 * pulse methods only store flags, speeds and colours; Update turns these into the current blend.
 * The first colour is written to the renderer, while the second is only kept for callers to read.
 * Without a renderer the component disables itself, and the pulse calls then do nothing.
 */
#include "combat/Weapon.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/Time.h"
#include "platform/physics/Collider.h"

namespace kelvard {

KELVARD_COMPONENT(Weapon);

namespace {
// The position in this list is the enum's numeric value, since both conversions below cast between
// them. Keep the order in step with WeaponClass.
constexpr std::array<std::string_view, 6> kClassNames{"Undefined", "Sword", "Axe", "Spear", "Mace", "Knife"};

platform::Color Blend(platform::Color a, platform::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The cast matters: std::tolower is undefined for negative char values other than EOF.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}
}  // namespace

std::string_view ToString(WeaponClass weaponClass) {
  const auto i = static_cast<std::size_t>(weaponClass);
  return i < kClassNames.size() ? kClassNames[i] : std::string_view("Undefined");
}

std::optional<WeaponClass> ParseWeaponClass(std::string_view text) {
  for (std::size_t i = 0; i < kClassNames.size(); ++i) {
    if (EqualsNoCase(text, kClassNames[i])) return static_cast<WeaponClass>(i);
  }
  return std::nullopt;
}

void Weapon::ApplyFields(const platform::SceneFields& fields) {
  // The class may come as a name in any letter case or as an index. An unknown name or an index
  // outside 0 to 5 leaves the current class as it was.
  if (const auto* value = fields.Find("weaponClass")) {
    if (value->is_string()) {
      if (auto parsed = ParseWeaponClass(value->get<std::string>())) weaponClass = *parsed;
    } else if (value->is_number_integer()) {
      const int v = value->get<int>();
      if (v >= 0 && v < static_cast<int>(kClassNames.size())) weaponClass = static_cast<WeaponClass>(v);
    }
  }
  if (auto* col = fields.ComponentRef<platform::Collider>("hitCol")) hitCol = col;
  if (auto* renderer = fields.ComponentRef<platform::ModelRenderer>("objectRenderer")) objectRenderer = renderer;
  fields.Get("pulsateSpeed", pulsateSpeed);
  fields.Get("pulsateSpeedBg", pulsateSpeedBg);
  fields.Get("colora", colora);
  fields.Get("colorb", colorb);
  fields.Get("coloraBg", coloraBg);
  fields.Get("colorbBg", colorbBg);
  fields.Get("col1Property", col1Property);
  fields.Get("col2Property", col2Property);
}

void Weapon::Start() {
  startTime_ = platform::Time::time;
  if (!hitCol) hitCol = GetComponent<platform::Collider>();
  if (!objectRenderer) {
    auto* renderer = GetComponent<platform::ModelRenderer>();
    if (!renderer) renderer = gameObject().GetComponentInChildren<platform::ModelRenderer>(true);
    objectRenderer = renderer;
  }
  const int layer = platform::LayerMask::NameToLayer("CombatCollision");
  // A negative index leaves the model on the layer it already has.
  if (layer >= 0) gameObject().layer = layer;
  // Our models tint one colour: the first colour drives the renderer tint,
  // the second is kept for a model that draws a background colour.
  if (objectRenderer) {
    if (col1Property.empty()) col1Property = "_Color";
    if (col2Property.empty()) col2Property = "_Color1";
    firstColor_ = objectRenderer->color;
  } else {
    SetEnabled(false);
  }
}

void Weapon::Update() {
  if (!objectRenderer) return;
  const float elapsed = platform::Time::time - startTime_;
  if (pulsate) {
    // Clamping cuts off the negative half of the sine, so the tint rests on colora for half of
    // each cycle. At speed 2, 0.785 s gives a sine near 1 and shows colorb; from about 1.57 s to
    // 3.14 s it stays on colora.
    const float t = platform::math::Clamp01(std::sin(elapsed * pulsateSpeed));
    firstColor_ = Blend(colora, colorb, t);
    objectRenderer->color = firstColor_;
  }
  if (pulsateBg) {
    const float t = platform::math::Clamp01(std::sin(elapsed * pulsateSpeedBg));
    secondColor_ = Blend(coloraBg, colorbBg, t);
  }
}

void Weapon::PulsateForeground(float speed, platform::Color a, platform::Color b) {
  if (!enabled()) return;
  pulsate = true;
  pulsateSpeed = speed;
  colora = a;
  colorb = b;
}

void Weapon::PulsateBackground(float speed, platform::Color a, platform::Color b) {
  if (!enabled()) return;
  pulsateBg = true;
  pulsateSpeedBg = speed;
  coloraBg = a;
  colorbBg = b;
}

void Weapon::StopPulsate() {
  if (!enabled()) return;
  // White is written only when a pulse was running, so stopping an idle weapon keeps its tint.
  if (pulsate) {
    firstColor_ = platform::Color::white();
    if (objectRenderer) objectRenderer->color = firstColor_;
  }
  pulsate = false;
}

void Weapon::StopPulsateBackground() {
  if (!enabled()) return;
  if (pulsateBg) secondColor_ = platform::Color::black();
  pulsateBg = false;
}

platform::Vector3 Weapon::ReachPoint() const {
  if (hitCol) return hitCol->bounds().center;
  return transform().position();
}

}  // namespace kelvard
