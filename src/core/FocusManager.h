#pragma once

#include "platform/engine/Component.h"

namespace kelvard {

// Tells the analytics sink once per change when the application gains or loses focus.
class FocusManager : public platform::Component {
 public:
  static bool HasFocus() { return focused_; }

  void OnApplicationFocus(bool focus) override;

 private:
  static inline bool focused_ = false;
};

}  // namespace kelvard
