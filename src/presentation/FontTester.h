#pragma once

#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/gui/GUISkin.h"

namespace kelvard {

// Draws a line of the symbols the game's font has to map, to check a skin's font.
class FontTester : public platform::Component {
 public:
  static constexpr float kHeight = 100.0f;
  std::string text = "\u00a7 \u20ac $ # * \u00a7";
  std::shared_ptr<platform::GUISkin> guiSkin;

  void OnGUI() override;
  void ApplyFields(const platform::SceneFields& fields) override;
};

}  // namespace kelvard
