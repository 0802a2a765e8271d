/*
 * Draws one effect type of a character as a two-part bar, with the details listed below it. Init
 * gets the always and conditional levels from Perk, turns them into fills, then builds the text
 * and the expanded height. The static helpers do the calculations and the wording; only Init
 * touches the scene objects.
 */
#include "menus/CharacterStatBar.h"

#include <algorithm>
#include <cstdio>

#include "core/CharacterData.h"
#include "platform/engine/ComponentRegistry.h"

namespace kelvard {

KELVARD_COMPONENT(CharacterStatBar);

CharacterStatBar::Fill CharacterStatBar::GetFill(int alwaysLevel, float conditionalLevel) {
  Fill fill;
  // A negative level gives an empty bar, not a negative fill.
  fill.base = std::clamp(static_cast<float>(alwaysLevel) * kLevelFill, 0.0f, 1.0f);
  // The conditional part is drawn after the base part and never past a full bar.
  const float conditional = std::clamp(conditionalLevel * kLevelFill, 0.0f, 1.0f - fill.base);
  // The end of the second part, measured from the bar's start: base 0.8 with a conditional 0.5 is
  // cut to 0.2, so extended is 1.
  fill.extended = fill.base + conditional;
  // Uses the uncut levels, since the fills stop at 1; an exactly full bar does not count as more.
  fill.more = static_cast<float>(alwaysLevel) + conditionalLevel > static_cast<float>(kFullBarLevels);
  return fill;
}

bool CharacterStatBar::IsPercentType(Perk::EffectType effectType) {
  using T = Perk::EffectType;
  switch (effectType) {
    case T::DeathGlory:
    case T::CombatGlory:
    case T::DefenseRecovery:
    case T::Speed:
    case T::StaminaRecovery:
    case T::AllGlory:
    case T::Money:
      return true;
    default:
      return false;
  }
}

std::string CharacterStatBar::BaseValueText(Perk::EffectType effectType, float alwaysBonus) {
  float value = alwaysBonus;
  std::string suffix;
  if (IsPercentType(effectType)) {
    value *= 100.0f;
    suffix = "%";
  }
  if (value == 0.0f) return {};
  // Health is shown without a plus, and negative values bring their own minus. A Speed bonus of
  // 0.25 becomes "Base value: +25%", a Health bonus of 3 "Base value: 3".
  const bool plus = effectType != Perk::EffectType::Health && value > 0.0f;
  // A float's general form: up to seven significant digits, no trailing zeros.
  char number[32];
  std::snprintf(number, sizeof number, "%.7g", static_cast<double>(value));
  return std::string("Base value: ") + (plus ? "+" : "") + number + suffix + "\n";
}

std::vector<std::string> CharacterStatBar::ConditionalLines(const CharacterData& character,
                                                            const CharacterData* opponent,
                                                            Perk::EffectType effectType, const TagList* tags) {
  std::vector<std::string> lines;
  const auto consider = [&](const Perk& perk) {
    if (perk.effectType != effectType) return;
    // Perks that are already active or cannot apply are left out; only those still depending on a
    // condition get a line.
    if (Perk::PerkActivityBeforeCombat(perk.condition, character, opponent, tags) !=
        Perk::PerkActiveStatus::Conditional) {
      return;
    }
    lines.push_back(Perk::GetEffectText(perk, Perk::EffectTextFormat::NoEffectType));
  };
  for (const std::string& id : character.perks) {
    if (id.empty()) continue;
    // Ids that Perk does not know are skipped.
    if (const auto perk = Perk::Get(id)) consider(*perk);
  }
  for (const Perk& perk : character.equipmentPerks) consider(perk);
  for (const Perk& perk : character.homeUpgrades) consider(perk);
  return lines;
}

void CharacterStatBar::Init(const CharacterData& character, const CharacterData* opponent,
                            Perk::EffectType effectType, const TagList* tags) {
  effectType_ = effectType;
  const int always = Perk::GetAlwaysLevel(character, opponent, effectType, tags);
  const float conditional = Perk::GetConditionalLevel(character, effectType, opponent, tags);
  const Fill fill = GetFill(always, conditional);
  if (baseLine) baseLine->SetFillAmount(fill.base);
  if (extendedLine) extendedLine->SetFillAmount(fill.extended);
  if (moreSymbol) moreSymbol->SetActive(fill.more);

  const std::vector<std::string> lines = ConditionalLines(character, opponent, effectType, tags);
  const std::string baseValue = BaseValueText(effectType, Perk::GetAlwaysBonus(character, opponent, effectType, tags));
  int fontSize = 0;
  if (effectsByConditionText) {
    // The scene's own text is kept once, before the first overwrite; otherwise a second Init would
    // take the previous result for the template.
    if (!templateTextTaken_) {
      templateText_ = effectsByConditionText->text;
      templateTextTaken_ = true;
    }
    std::string text = baseValue.empty() ? templateText_ : baseValue;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) text += "\n";
      text += lines[i];
    }
    effectsByConditionText->text = std::move(text);
    fontSize = effectsByConditionText->fontSize;
  }
  // The base value ends in a line break and counts as two rows, the template as one. Two
  // conditional lines with a base value at font size 20 add 4 * 20 = 80; without a text object the
  // font size stays 0 and rows add nothing.
  const int rows = static_cast<int>(lines.size()) + (baseValue.empty() ? 1 : 2);
  fullHeight = smallHeight + static_cast<float>(rows * fontSize) + kDetailPadding;
  CharacterMenuDetailsPanel::Initialize(Perk::GetEffectTypeTitle(effectType));
}

void CharacterStatBar::ApplyFields(const platform::SceneFields& fields) {
  CharacterMenuDetailsPanel::ApplyFields(fields);
  baseLine = fields.ComponentRef<platform::Image>("baseLine");
  extendedLine = fields.ComponentRef<platform::Image>("extendedLine");
  moreSymbol = fields.ObjectRef("moreSymbol");
  effectsByConditionText = fields.ComponentRef<platform::Text>("effectsByConditionText");
}

}  // namespace kelvard
