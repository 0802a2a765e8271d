/*
 * Swaps a renderer's shared material to match the quality level, at start and on each quality
 * change heard while enabled. Start ends the listening of an optimized changer, and OnEnable does
 * not renew it.
 */
#include "presentation/QualityMaterialChanger.h"

#include <algorithm>

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/QualitySettings.h"
#include "presentation/QualityMenu.h"

namespace kelvard {

KELVARD_COMPONENT(QualityMaterialChanger);

void QualityMaterialChanger::Start() {
  if (!targetRenderer) targetRenderer = GetComponent<platform::Renderer>();
  Apply();
  if (optimized) {
    materials.clear();
    qualityChanged_.Reset();
  }
}

void QualityMaterialChanger::OnEnable() {
  // An optimized changer that has dropped its list has nothing left to swap, so enabling it again
  // adds no subscription.
  if (optimized && materials.empty()) return;
  qualityChanged_ = platform::EventSubscription<>(QualityMenu::OnQualityChange, [this] { Apply(); });
}

void QualityMaterialChanger::OnDisable() { qualityChanged_.Reset(); }

void QualityMaterialChanger::Apply() {
  // An empty list changes nothing (the scene forgot its materials).
  if (!targetRenderer || materials.empty()) return;
  const int level = std::max(0, platform::QualitySettings::GetQualityLevel());
  // With three materials, level 5 gives index 2. The lower limit of 0 above keeps a negative level
  // from turning into a huge unsigned index, and size() - 1 relies on the empty check.
  const size_t index = std::min(static_cast<size_t>(level), materials.size() - 1);
  // An entry without a material leaves the renderer as it is.
  if (materials[index]) targetRenderer->SetSharedMaterial(materials[index]);
}

void QualityMaterialChanger::ApplyFields(const platform::SceneFields& fields) {
  if (auto* r = fields.ComponentRef<platform::Renderer>("targetRenderer")) targetRenderer = r;
  fields.Get("optimized", optimized);
  if (fields.Has("materials")) {
    materials.clear();
    for (const auto& path : fields.StringList("materials")) materials.push_back(platform::Material::Load(path));
  }
}

}  // namespace kelvard
