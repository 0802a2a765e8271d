#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/engine/Ref.h"
#include "presentation/GenericButton.h"

namespace kelvard {

// Press handlers a screen holds on its buttons while it is enabled. A button
// destroyed first (a scene being torn down) is simply skipped on release.
class ButtonSubscriptions {
 public:
  ButtonSubscriptions() = default;
  ButtonSubscriptions(const ButtonSubscriptions&) = delete;
  ButtonSubscriptions& operator=(const ButtonSubscriptions&) = delete;
  ~ButtonSubscriptions() { Clear(); }

  void Add(const platform::Ref<GenericButton>& button, std::function<void(GenericButton&)> handler) {
    if (!button) return;
    subscriptions_.emplace_back(button, button->OnButtonPress.Add(std::move(handler)));
  }
  void Clear() {
    for (auto& [button, token] : subscriptions_) {
      if (button) button->OnButtonPress.Remove(token);
    }
    subscriptions_.clear();
  }

 private:
  std::vector<std::pair<platform::Ref<GenericButton>, int>> subscriptions_;
};

}  // namespace kelvard
