/*
 * Copies the current life's glory and level into two texts each frame and rescales the plane that
 * covers the unfilled part of the experience bar.
 */
#include "menus/GloryDisplay.h"

#include <algorithm>
#include <string>

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Player.h"
#include "platform/engine/ComponentRegistry.h"
#include "rules/Experience.h"

namespace kelvard {

KELVARD_COMPONENT(GloryDisplay);

// At length 2.5, 30 of 120 experience is a progress of 0.25 and leaves a plane of 1.875. The clamp
// gives 0 once the need is met or exceeded, and the full length for negative experience.
float GloryDisplay::HidePlaneScale(float planeLength, int experience, int need) {
  if (need <= 0) return planeLength;
  const float progress = static_cast<float>(experience) / static_cast<float>(need);
  return planeLength * std::clamp(1.0f - progress, 0.0f, 1.0f);
}

// Without a career or a character the last shown values stay.
void GloryDisplay::Update() {
  const auto career = Player::GetCareerData();
  const auto character = Player::GetCharacterData();
  if (!career || !character) return;
  if (gloryTextObject) gloryTextObject->text = std::to_string(career->glory);
  if (levelTextObject) levelTextObject->text = std::to_string(character->level);
  if (hidePlane) {
    const int need = Experience::GetExpForNextLevel(character->level, career->version);
    platform::Transform& plane = hidePlane->transform();
    // Only x changes, so the plane keeps its other scales from the scene.
    platform::Vector3 scale = plane.localScale;
    scale.x = HidePlaneScale(hidePlaneLength, career->experience, need);
    plane.localScale = scale;
  }
}

void GloryDisplay::ApplyFields(const platform::SceneFields& fields) {
  gloryTextObject = fields.ComponentRef<platform::TextMesh>("gloryTextObject");
  levelTextObject = fields.ComponentRef<platform::TextMesh>("levelTextObject");
  hidePlane = fields.ObjectRef("hidePlane");
  fields.Get("hidePlaneLength", hidePlaneLength);
}

}  // namespace kelvard
