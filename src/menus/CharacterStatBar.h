#pragma once

#include <string>
#include <vector>

#include "menus/CharacterMenuDetailsPanel.h"
#include "platform/gui/Image.h"
#include "rules/Perk.h"

namespace kelvard {

class CharacterData;

// The bar of one effect type in the sheet's overview: the level that holds
// before a fight, then the part that depends on the fight, and the lines of
// the perks behind that part.
//
// Scene fields (besides the panel's): "baseLine", "extendedLine" (Images
// shown by fill amount), "moreSymbol" (object), "effectsByConditionText"
// (Text, expected empty). `fullHeight` is computed here.
class CharacterStatBar : public CharacterMenuDetailsPanel {
 public:
  // Twenty levels fill the bar.
  static constexpr float kLevelFill = 0.05f;
  static constexpr int kFullBarLevels = 20;
  static constexpr float kDetailPadding = 24.0f;

  platform::Ref<platform::Image> baseLine;
  platform::Ref<platform::Image> extendedLine;
  platform::Ref<platform::GameObject> moreSymbol;
  platform::Ref<platform::Text> effectsByConditionText;

  struct Fill {
    float base = 0.0f;      // the base part's fill
    float extended = 0.0f;  // the base and conditional parts together
    bool more = false;      // the levels run past a full bar
  };
  // For a whole-number level before the fight and a conditional level.
  static Fill GetFill(int alwaysLevel, float conditionalLevel);
  // "Base value: " and the value with its sign and suffix, then a line break;
  // empty for a value of 0.
  static std::string BaseValueText(Perk::EffectType effectType, float alwaysBonus);
  // The bonus as the bar shows it: percent types times 100.
  static bool IsPercentType(Perk::EffectType effectType);

  void Init(const CharacterData& character, const CharacterData* opponent, Perk::EffectType effectType,
            const TagList* tags);

  Perk::EffectType effectType() const { return effectType_; }

  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  static std::vector<std::string> ConditionalLines(const CharacterData& character, const CharacterData* opponent,
                                                   Perk::EffectType effectType, const TagList* tags);

  Perk::EffectType effectType_ = Perk::EffectType::None;
  // What the template's detail text held before the first Init.
  std::string templateText_;
  bool templateTextTaken_ = false;
};

}  // namespace kelvard
