#include "career/LevelupScreen.h"

namespace kelvard {

// The page's offer and drawing come with the level-up rules' screen.
void LevelupScreen::Init() {}
void LevelupScreen::Draw() {}

}  // namespace kelvard
