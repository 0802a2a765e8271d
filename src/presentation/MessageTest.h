#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace kelvard {

// A small "msg" button that raises a test banner, to look at the banners.
class MessageTest : public platform::Component {
 public:
  static constexpr int kDepth = 5;
  static constexpr const char* kCaption = "msg";

  std::string title = "Test";
  std::string text = "This is a test. 1, 2, 3.";
  std::string image;

  void OnGUI() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
