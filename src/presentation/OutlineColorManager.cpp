/*
 * Runs a colour fade from one countdown: Pulse fills the timer, Update drains it and writes the
 * matching blend to the material. Reset ends a fade early and restores colora at once.
 */
#include "presentation/OutlineColorManager.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Time.h"

namespace kelvard {

KELVARD_COMPONENT(OutlineColorManager);

namespace {
bool OutlinesShown() { return platform::QualitySettings::GetQualityLevel() >= OutlineColorManager::kMinQuality; }
}  // namespace

OutlineColorManager::OutlineColorManager() {
  RegisterMessage("Pulse", [this](const std::any&) { Pulse(); });
}

void OutlineColorManager::Pulse() { timer = pulseTime; }

void OutlineColorManager::Reset() {
  if (!objectRenderer || !OutlinesShown()) return;
  timer = 0.0f;
  objectRenderer->material().SetColor(kOutlineColor, colora);
}

void OutlineColorManager::Start() {
  if (!objectRenderer) objectRenderer = GetComponent<platform::Renderer>();
}

void OutlineColorManager::Update() {
  // While the renderer is missing or the quality too low the timer stands still, so a pulse sent
  // then plays later.
  if (timer <= 0.0f || !objectRenderer || !OutlinesShown()) return;
  timer -= platform::Time::deltaTime;
  // t falls from 1 to 0: with pulseTime 3 and 1.5 left it is 0.5, midway between the colours.
  // Clamping makes the last step, where the timer passes 0, end exactly on colora.
  const float t = pulseTime > 0 ? platform::math::Clamp01(timer / pulseTime) : 0.0f;
  objectRenderer->material().SetColor(kOutlineColor, platform::Color::LerpUnclamped(colora, colorb, t));
}

void OutlineColorManager::ApplyFields(const platform::SceneFields& fields) {
  if (auto* r = fields.ComponentRef<platform::Renderer>("objectRenderer")) objectRenderer = r;
  fields.Get("pulseTime", pulseTime);
  fields.Get("colora", colora);
  fields.Get("colorb", colorb);
}

}  // namespace kelvard
