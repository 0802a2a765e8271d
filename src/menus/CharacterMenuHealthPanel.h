#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/gui/Text.h"

namespace kelvard {

class CharacterData;

// The sheet header's health line: hearts left and hearts in all.
//
// Scene fields: "text" (Text). Hiding the line hides the text's object (or
// the text alone when it sits on the panel's own object).
class CharacterMenuHealthPanel : public platform::Component {
 public:
  platform::Ref<platform::Text> text;

  // None hides the line.
  void SetCharacter(const CharacterData* character);

  // A health bonus as whole hearts: to the nearest, ties to the even one.
  static int RoundHearts(float bonus);
  // "h/m" for a maximum and the wounds taken.
  static std::string HealthLine(int maximum, int wounds);

  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void ShowLine(bool show);
};

}  // namespace kelvard
