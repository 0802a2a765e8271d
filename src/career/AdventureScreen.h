#pragma once

#include <string>
#include <vector>

#include "career/AdventureChoice.h"

namespace kelvard {

// One page of an adventure: title, text, an optional picture and its choices.
struct AdventureScreen {
  int id = 0;
  std::string title;
  std::string text;
  // The picture is the texture "AdventureScreens/" + imageId; empty for none.
  std::string imageId;
  // Carried in the content; the game reads the choices themselves.
  std::vector<int> choiceIds;
  std::vector<AdventureChoice> choices;

  // Replaces the gender tokens of the title and text for the current character.
  void Init();
  void LoadImage();
  void ReleaseImage();
};

}  // namespace kelvard
