#pragma once

#include <string>

#include "online/PromoCode.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace platform {
class Button;
class InputField;
class Text;
}  // namespace platform

namespace kelvard {

// The promo code panel: the player types a code, the game API says what it
// grants, and a code redeemed once is refused afterwards without asking.
// The code is recorded before anything is granted, and the button stays off
// while a check runs, so no double tap or stop redeems a code twice.
class PromoCodeValidationView : public platform::Component {
 public:
  static constexpr const char* kRedeemed = "\n code redeemed";

  platform::Ref<platform::GameObject> panel;
  platform::Ref<platform::InputField> codeInput;
  platform::Ref<platform::Button> validationButton;
  platform::Ref<platform::Text> validationResultLabel;
  platform::Ref<platform::Button> closeButton;

  static PromoCodeValidationView* Instance() { return instance_.get(); }
  // Shows the panel of the game manager, empty; false when there is none.
  static bool Open();

  void Show();
  void Hide();
  bool IsShown() const;
  bool IsChecking() const { return checking_; }

  void Validate();
  void RefreshButtonState(const std::string& text);
  void Clear();
  void SetResult(const std::string& text);
  void ShowInvalidCode(const std::string& code);
  void ShowCodeAlreadyUsed(const std::string& code);

  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::Routine Check(std::string code);
  void Grant(const PromoCode& code);
  void SetButtonOn(bool on);

  bool checking_ = false;
  bool bound_ = false;
  static inline platform::Ref<PromoCodeValidationView> instance_;
};

}  // namespace kelvard
