#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "rules/Perk.h"

namespace kelvard {

// The level-up page of the adventure overlay: the perks on offer for the new
// level. The overlay owns it and draws it in its Levelup state.
class LevelupScreen {
 public:
  std::optional<Perk> selected;
  // Filled by Init; missing until then.
  std::optional<std::vector<Perk>> available;
  platform::Vector2 perkScrollPos;
  platform::Rect perkListArea;
  platform::Vector2 oldMousePos;
  float perkButtonHeight = 0;
  std::string buttonStyleNormal = "button10x1black";
  std::string buttonStyleSelected = "button8x1black_selected";
  std::string currentButtonStyle;

  // Prepares the offer for the next level.
  void Init();
  // Draws the page and handles its buttons for one GUI pass.
  void Draw();

  // Epic points the perk costs now: its own price and, while lifetime glory
  // has not unlocked it, the unlock-now price.
  static int GetPrice(const Perk& perk);
  // The perk's label in the list: locked perks carry the lock sign.
  static std::string GetLabel(const Perk& perk);

 private:
  void DrawPerkList();
  void DrawSelected();
  void TakePerk(const Perk& perk, int price);
};

}  // namespace kelvard
