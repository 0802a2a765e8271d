#pragma once

#include <memory>
#include <string>
#include <vector>

#include "career/AdventureChoice.h"
#include "core/Gender.h"
#include "platform/engine/Texture.h"

namespace kelvard {

class ContentReader;

// One page of an adventure: title, text, an optional picture and its choices.
struct AdventureScreen {
  int id = 0;
  std::string title;
  std::string text;
  // The picture is the texture "AdventureScreens/" + imageId; empty for none.
  std::string imageId;
  // The loaded picture; filled on demand, never part of the content.
  std::shared_ptr<const platform::Texture> image;
  // Carried in the content; the game reads the choices themselves.
  std::vector<int> choiceIds;
  std::vector<AdventureChoice> choices;

  // Replaces the gender tokens of the title and text for the current character.
  void Init();
  void Init(Gender gender);
  // Loads the picture unless it is loaded; none when it is missing or not a picture.
  void LoadImage();
  void ReleaseImage();

  // The fields present in the content object (choices included); a refused field keeps its default.
  void ReadContent(ContentReader& reader);
};

}  // namespace kelvard
