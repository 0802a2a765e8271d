/*
 * Shows a character's remaining and maximum health as text such as "7/10". SetCharacter takes the
 * maximum from the character's perk bonuses, counting the tags of a current adventure, rounds it
 * to whole hearts and subtracts the wounds. Without a character the line is hidden.
 */
#include "menus/CharacterMenuHealthPanel.h"

#include <cmath>

#include "career/AdventureManager.h"
#include "core/CharacterData.h"
#include "platform/engine/ComponentRegistry.h"
#include "rules/Perk.h"

namespace kelvard {

KELVARD_COMPONENT(CharacterMenuHealthPanel);

// Rounds to the nearest whole number, with exact halves going to the even neighbour: 2.5 gives 2,
// 3.5 gives 4 and 2.6 gives 3. Plain rounding would turn 2.5 into 3.
int CharacterMenuHealthPanel::RoundHearts(float bonus) {
  const float floor = std::floor(bonus);
  const float fraction = bonus - floor;
  float rounded = fraction < 0.5f ? floor : floor + 1.0f;
  if (fraction == 0.5f && std::fmod(floor, 2.0f) == 0.0f) rounded = floor;
  return static_cast<int>(rounded);
}

std::string CharacterMenuHealthPanel::HealthLine(int maximum, int wounds) {
  return std::to_string(maximum - wounds) + "/" + std::to_string(maximum);
}

void CharacterMenuHealthPanel::ShowLine(bool show) {
  if (!text) return;
  // The panel itself stays active wherever it sits in the layout.
  if (&text->gameObject() == &gameObject()) {
    text->SetEnabled(show);
  } else {
    text->gameObject().SetActive(show);
  }
}

void CharacterMenuHealthPanel::SetCharacter(const CharacterData* character) {
  ShowLine(character != nullptr);
  if (!character) return;
  // The numbers of the adventure the overlay shows, where one is under way.
  const std::optional<TagList> tags = AdventureManager::GetCurrentTags();
  // Without a current adventure a null tag list is passed, not an empty one.
  const float bonus =
      Perk::GetAlwaysBonus(*character, nullptr, Perk::EffectType::Health, tags ? &*tags : nullptr);
  if (text) text->text = HealthLine(RoundHearts(bonus), character->wounds);
}

void CharacterMenuHealthPanel::ApplyFields(const platform::SceneFields& fields) {
  text = fields.ComponentRef<platform::Text>("text");
}

}  // namespace kelvard
