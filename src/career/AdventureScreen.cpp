/*
 * Fills an adventure page from its content object, puts the character's gender into its words and
 * manages its picture. ReadContent comes first, since Init rewrites the title and text that it
 * read; the picture is loaded and released separately, on demand.
 */
#include "career/AdventureScreen.h"

#include "career/ContentReader.h"
#include "career/TokenReplacer.h"
#include "core/CharacterData.h"
#include "core/GameVersion.h"
#include "core/Player.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace kelvard {

void AdventureScreen::Init() {
  const auto character = Player::GetCharacterData();
  if (!character) {
    if (GameVersion::ShouldDebug()) platform::Debug::LogError("Initializing screen when no player data available");
    return;
  }
  Init(character->gender);
}

// Overwrites the words in place, so the tokens are gone afterwards; a page needed for another
// gender has to start from an unreplaced copy.
void AdventureScreen::Init(Gender gender) {
  // Choice texts are button labels written without tokens; only the page's own words change.
  const TokenReplacer replacer(TokenReplacer::Options{gender});
  title = replacer.Detokenize(title);
  text = replacer.Detokenize(text);
}

void AdventureScreen::LoadImage() {
  if (image || imageId.empty()) return;
  image = platform::Resources::LoadTexture("AdventureScreens/" + imageId);
}

void AdventureScreen::ReleaseImage() {
  if (!image) return;
  const std::shared_ptr<const void> loaded = image;
  // Must come before the count: the two owners left are then the local pointer and the cache. If
  // another page shares the picture the count is 3 and it stays loaded.
  image.reset();
  // Another page may still show the same picture; the cache lets it go once nobody does.
  if (loaded.use_count() == 2) platform::Resources::UnloadAsset(loaded);
}

void AdventureScreen::ReadContent(ContentReader& reader) {
  reader.Read("id", id);
  reader.Read("title", title);
  reader.Read("text", text);
  reader.Read("imageId", imageId);
  reader.Read("choiceIds", choiceIds);
  const platform::Json* list = reader.Find("choices");
  if (!list) return;
  if (!list->is_array()) return reader.Refuse("choices", "not a list of choices");
  // Cleared only once a list is present, so absent or refused choices leave the existing ones
  // alone.
  choices.clear();
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string where = reader.Where("choices[" + std::to_string(i) + "]");
    if (!(*list)[i].is_object()) {
      // A bad element is reported under its index and skipped; if the second of three is bad, the
      // page ends up with two choices.
      reader.Refuse("choices[" + std::to_string(i) + "]", "not a choice object");
      continue;
    }
    ContentReader choiceReader((*list)[i], reader.file(), where);
    AdventureChoice choice;
    choice.ReadContent(choiceReader);
    choices.push_back(std::move(choice));
  }
}

}  // namespace kelvard
