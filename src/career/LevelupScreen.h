#pragma once

namespace kelvard {

// The level-up page of the adventure overlay: the perks on offer for the new
// level. The overlay owns it and draws it in its Levelup state.
class LevelupScreen {
 public:
  void Init();
  void Draw();
};

}  // namespace kelvard
