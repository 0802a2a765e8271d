/*
 * Draws one fighter's stamina by splitting its range into three stages, each with its own bar.
 * When a fighter is initialised, the event handler finds the fighter of this display's side and
 * sizes the bars once. From then on Update asks LookFor what to show each frame and copies the
 * answer to the images and the label.
 */
#include "combat/StaminaDisplay.h"

#include <algorithm>

#include "combat/Combat.h"
#include "combat/CombatData.h"
#include "combat/Warrior.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/Image.h"
#include "platform/gui/RectTransform.h"
#include "platform/gui/Text.h"

namespace kelvard {

KELVARD_COMPONENT(StaminaDisplay);

namespace {

// A share of a stage, 0 to 1; a stage of no size is empty.
float Share(float value, float size) { return size > 0.0f ? std::clamp(value / size, 0.0f, 1.0f) : 0.0f; }

void SetWidth(platform::Image* bar, float width) {
  if (!bar) return;
  auto* rect = bar->GetComponent<platform::RectTransform>();
  if (!rect) return;
  // The bar keeps its height and the point its pivot stands on.
  const float oldWidth = rect->offsetMax.x - rect->offsetMin.x;
  // With edges at 10 and 110 and a pivot of 0.5 the pivot stands at 60; a new width of 40 then
  // gives edges at 40 and 80.
  const float pivotX = rect->offsetMin.x + oldWidth * rect->pivot.x;
  rect->anchorMax.x = rect->anchorMin.x;
  rect->offsetMin.x = pivotX - width * rect->pivot.x;
  rect->offsetMax.x = pivotX + width * (1.0f - rect->pivot.x);
}

void Show(platform::Image* bar, bool shown) {
  if (bar) bar->SetEnabled(shown);
}

void Fill(platform::Image* bar, float amount) {
  if (bar) bar->SetFillAmount(amount);
}

}  // namespace

float StaminaDisplay::WidthFor(float baseStamina) {
  // A base stamina of 27 gives 13 / 26 * 160 = 80. At 14 the result is 0 and is raised to
  // minWidth; at 40 it is 160, so maxWidth is reached only from 43.25 on.
  const float width = (baseStamina - staminaAtMinWidth) / (staminaAtMaxWidth - staminaAtMinWidth) * 160.0f;
  return std::clamp(width, minWidth, maxWidth);
}

void StaminaDisplay::OnEnable() {
  // The token keeps a second enable from subscribing twice. The handler captures this, so the
  // destructor unsubscribes as well.
  if (!initToken_) initToken_ = Warrior::OnWarriorInit.Add([this](Warrior& w) { Warrior_OnWarriorInit(w); });
}

void StaminaDisplay::OnDisable() {
  if (initToken_) Warrior::OnWarriorInit.Remove(initToken_);
  initToken_ = 0;
}

StaminaDisplay::~StaminaDisplay() { OnDisable(); }

void StaminaDisplay::Warrior_OnWarriorInit(Warrior& initialized) {
  Combat* combat = Combat::Instance();
  if (!combat) return;
  warrior = isPlayerOne ? combat->warriorOne : combat->warriorTwo;
  // The event is raised for either fighter; only the one on this display's side changes the bars.
  if (warrior.get() == &initialized) SetSize();
}

void StaminaDisplay::SetSize() {
  if (!warrior || !warrior->combatData()) return;
  const float width = WidthFor(warrior->combatData()->baseStamina());
  SetWidth(barNormal.get(), width);
  SetWidth(barTired.get(), width);
  SetWidth(barExhausted.get(), width);
}

void StaminaDisplay::ShowLabel(const char* text, platform::Color color) {
  if (statusTextObject) statusTextObject->SetActive(true);
  if (statusTextLabel) {
    statusTextLabel->text = text;
    statusTextLabel->color = color;
  }
}

void StaminaDisplay::HideLabel() {
  if (statusTextObject) statusTextObject->SetActive(false);
}

void StaminaDisplay::Update() {
  const CombatData* data = warrior ? warrior->combatData() : nullptr;
  if (!data || warrior->IsDead()) {
    Show(barNormal.get(), false);
    Show(barTired.get(), false);
    Show(barExhausted.get(), false);
    HideLabel();
    return;
  }
  const Look look = LookFor(data->baseStamina(), data->stamina(), warrior->IsTired(), warrior->IsExhausted());
  Show(barNormal.get(), look.showNormal);
  Show(barTired.get(), look.showTired);
  Show(barExhausted.get(), look.showExhausted);
  if (look.showNormal) Fill(barNormal.get(), look.normalFill);
  if (look.showTired) Fill(barTired.get(), look.tiredFill);
  if (look.showExhausted) Fill(barExhausted.get(), look.exhaustedFill);
  if (*look.label == '\0') {
    HideLabel();
  } else {
    // Exhaustion is the alarm: red; tiredness only a warning.
    ShowLabel(look.label, look.showTired ? platform::Color{0, 0, 0, 1} : platform::Color{1, 0, 0, 1});
  }
}

StaminaDisplay::Look StaminaDisplay::LookFor(float baseStamina, float stamina, bool isTired, bool isExhausted) {
  // The exhausted stage covers 0 to 20% of base stamina, the tired stage 20 to 50%, the normal
  // stage the rest. With a base of 40 the borders are 8 and 20, so a rested fighter at 30 shows
  // two full bars and a half full normal one.
  const float lo = baseStamina * 0.2f;
  const float hi = baseStamina * 0.5f;
  Look look;
  look.showExhausted = true;
  if (isExhausted) {
    look.exhaustedFill = Share(stamina, lo);
    look.label = "Exhausted";
    return look;
  }
  look.showTired = true;
  look.exhaustedFill = 1.0f;
  // The fighter's flags choose the stage, not the stamina. A fighter still tired above the 50%
  // border shows a full tired bar, as Share clamps it.
  if (isTired) {
    look.tiredFill = Share(stamina - lo, hi - lo);
    look.label = "Tired";
    return look;
  }
  look.showNormal = true;
  look.tiredFill = 1.0f;
  look.normalFill = Share(stamina - hi, baseStamina - hi);
  return look;
}

void StaminaDisplay::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("isPlayerOne", isPlayerOne);
  barNormal = fields.ComponentRef<platform::Image>("barNormal");
  barTired = fields.ComponentRef<platform::Image>("barTired");
  barExhausted = fields.ComponentRef<platform::Image>("barExhausted");
  if (auto* o = fields.ObjectRef("statusTextObject")) statusTextObject = o;
  statusTextLabel = fields.ComponentRef<platform::Text>("statusTextLabel");
}

}  // namespace kelvard
