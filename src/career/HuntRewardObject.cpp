/*
 * Fills one outcome card with its texts and, when asked, hangs a row of trophy models under it.
 * Init writes only to the text references, which come from the scene fields and are skipped when
 * unset; MakeTrophies only adds child objects, so neither depends on the other.
 */
#include "career/HuntRewardObject.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"

namespace kelvard {

KELVARD_COMPONENT(HuntRewardObject);

std::string HuntRewardObject::PercentText(double chance) {
  // A chance of 0.125 becomes 12.5 and shows as "12%"; 0.375 becomes 37.5 and shows as "38%".
  return std::to_string(platform::math::RoundToInt(chance * 100.0)) + "%";
}

void HuntRewardObject::Init(const std::string& text, double chance) {
  if (titleText) titleText->text = text;
  if (probabilityText) probabilityText->text = PercentText(chance);
}

std::string HuntRewardObject::TrophyPath(const std::string& trophyId) {
  const std::string path = kTrophyFolder + trophyId;
  // An id from a catalogue slip must not reach outside the trophy folder.
  if (!trophyId.empty() && platform::Resources::IsSafePath(path) && platform::Resources::Exists(path)) return path;
  return kDefaultTrophy;
}

void HuntRewardObject::MakeTrophies(const std::string& trophyId, int count) {
  const std::string path = TrophyPath(trophyId);
  for (int k = 0; k < count; ++k) {
    platform::GameObject* trophy = platform::GameObject::Instantiate(path);
    // Each copy uses the same path, so the row ends at the first one that cannot be made.
    if (!trophy) return;
    trophy->transform().SetParent(&transform(), false);
    // Centres the row on the card: a count of 3 gives x = -1, 0, 1 and a count of 2 gives -0.5,
    // 0.5.
    trophy->transform().localPosition = {-static_cast<float>(count) * 0.5f + 0.5f + static_cast<float>(k), -0.7f, 0.0f};
    trophy->transform().localRotation = platform::Quaternion::Euler({0, 180, 0});
  }
}

void HuntRewardObject::ApplyFields(const platform::SceneFields& fields) {
  titleText = fields.ComponentRef<platform::TextMesh>("titleText");
  probabilityText = fields.ComponentRef<platform::TextMesh>("probabilityText");
}

}  // namespace kelvard
