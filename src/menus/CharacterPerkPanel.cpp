/*
 * Fills a perk's card with its tier marks, effect and description, and shows or hides the last two
 * as the card expands or collapses. Initialize writes the texts and then passes the title to the
 * base panel; each scene reference is tested before use, so a card may lack any of them.
 */
#include "menus/CharacterPerkPanel.h"

#include "platform/engine/ComponentRegistry.h"
#include "rules/Aging.h"
#include "rules/Perk.h"

namespace kelvard {

KELVARD_COMPONENT(CharacterPerkPanel);

namespace {
constexpr const char* kAgingPerkId = "aging";
}

// The mark is a string, not a single char, so it is appended in a loop: tier 3 gives three marks.
std::string CharacterPerkPanel::TierMarks(const Perk& perk) {
  if (perk.tier < 1 || perk.effectType == Perk::EffectType::None) return {};
  std::string marks;
  for (int i = 0; i < perk.tier; ++i) marks += kTierMark;
  return marks;
}

void CharacterPerkPanel::Initialize(const Perk& perk, const CharacterData* character) {
  if (tierText) {
    const std::string marks = TierMarks(perk);
    if (marks.empty()) {
      // A text on the card's own object goes alone; the card stays.
      if (&tierText->gameObject() == &gameObject()) {
        platform::GameObject::Destroy(*tierText);
      } else {
        platform::GameObject::Destroy(tierText->gameObject());
      }
      // Clears the reference, so a later Initialize skips the destroyed text; a card that has lost
      // its marks does not get them back.
      tierText.Reset();
    } else {
      tierText->text = marks;
    }
  }
  if (effectText) {
    // The ageing card's tier is the ageing amount.
    effectText->text = perk.id == kAgingPerkId ? Aging::GetAgeEffectDescription(perk.tier)
                                               : Perk::GetEffectText(perk, Perk::EffectTextFormat::Full);
  }
  if (descriptionText) descriptionText->text = perk.GetDescription(character);
  // Every Initialize hides the icon, so a caller that wants it must turn it on afterwards.
  SetUpgradeAvailableIcon(false);
  CharacterMenuDetailsPanel::Initialize(perk.name);
}

void CharacterPerkPanel::SetUpgradeAvailableIcon(bool available) {
  if (upgradeSymbol) upgradeSymbol->gameObject().SetActive(available);
}

void CharacterPerkPanel::HandleContentModeChanged(bool showFullInfo) {
  if (effectText) effectText->SetEnabled(showFullInfo);
  if (descriptionText) descriptionText->SetEnabled(showFullInfo);
  CharacterMenuDetailsPanel::HandleContentModeChanged(showFullInfo);
}

void CharacterPerkPanel::ApplyFields(const platform::SceneFields& fields) {
  CharacterMenuDetailsPanel::ApplyFields(fields);
  effectText = fields.ComponentRef<platform::Text>("effectText");
  descriptionText = fields.ComponentRef<platform::Text>("descriptionText");
  tierText = fields.ComponentRef<platform::Text>("tierText");
  upgradeSymbol = fields.ComponentRef<platform::Image>("upgradeSymbol");
}

}  // namespace kelvard
