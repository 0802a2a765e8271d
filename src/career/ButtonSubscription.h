#pragma once

#include <functional>

#include "platform/engine/Ref.h"
#include "presentation/GenericButton.h"

namespace kelvard {

// A handler on a 3D button's press for as long as this lives; a button
// destroyed first (its scene object went) is simply not unsubscribed.
class ButtonSubscription {
 public:
  ButtonSubscription() = default;
  ButtonSubscription(GenericButton& button, std::function<void(GenericButton&)> handler)
      : button_(&button), token_(button.OnButtonPress.Add(std::move(handler))) {}
  ButtonSubscription(const ButtonSubscription&) = delete;
  ButtonSubscription& operator=(const ButtonSubscription&) = delete;
  ButtonSubscription(ButtonSubscription&& o) noexcept : button_(o.button_), token_(o.token_) { o.button_ = nullptr; }
  ButtonSubscription& operator=(ButtonSubscription&& o) noexcept {
    if (this != &o) {
      Reset();
      button_ = o.button_;
      token_ = o.token_;
      o.button_ = nullptr;
    }
    return *this;
  }
  ~ButtonSubscription() { Reset(); }

  void Reset() {
    if (button_) button_->OnButtonPress.Remove(token_);
    button_ = nullptr;
  }

 private:
  platform::Ref<GenericButton> button_;
  int token_ = 0;
};

}  // namespace kelvard
