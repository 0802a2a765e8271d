#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace kelvard {

class Warrior;

// One fighter's stamina in three stacked bars (normal, tired, exhausted) with
// a "Tired" or "Exhausted" label; the bar's length tells the fighter's base
// stamina at a glance.
class StaminaDisplay : public platform::Component {
 public:
  static constexpr float minWidth = 20.0f;
  static constexpr float maxWidth = 180.0f;
  static constexpr float staminaAtMinWidth = 14.0f;
  static constexpr float staminaAtMaxWidth = 40.0f;

  bool isPlayerOne = true;
  platform::Ref<platform::Image> barNormal;
  platform::Ref<platform::Image> barTired;
  platform::Ref<platform::Image> barExhausted;
  platform::Ref<platform::GameObject> statusTextObject;
  platform::Ref<platform::Text> statusTextLabel;
  platform::Ref<Warrior> warrior;

  // The bar width for a base stamina, in pixels.
  static float WidthFor(float baseStamina);

  // What the three bars and the label show for a living fighter.
  struct Look {
    bool showNormal = false;
    bool showTired = false;
    bool showExhausted = false;
    float normalFill = 0.0f;
    float tiredFill = 0.0f;
    float exhaustedFill = 0.0f;
    // Empty: no label.
    const char* label = "";
  };
  static Look LookFor(float baseStamina, float stamina, bool isTired, bool isExhausted);

  void Warrior_OnWarriorInit(Warrior& initialized);
  // Gives the three bars the width of the fighter's base stamina.
  void SetSize();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
  ~StaminaDisplay() override;

 private:
  void ShowLabel(const char* text, platform::Color color);
  void HideLabel();
  int initToken_ = 0;
};

}  // namespace kelvard
