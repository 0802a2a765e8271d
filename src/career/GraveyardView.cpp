/*
 * Shows the remembered dead as lines of text, either all clans together or one clan's, under a
 * title that follows the pressed button. ApplyFields takes the text objects and buttons from the
 * scene and has to run before OnEnable, which listens only to buttons already set. Start loads the
 * sorted list once; later presses filter that held list without loading again.
 */
#include "career/GraveyardView.h"

#include "core/DateTimeText.h"
#include "core/Graveyard.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/gui/TextMesh.h"
#include "presentation/GenericButton.h"

namespace kelvard {

KELVARD_COMPONENT(GraveyardView);

namespace {
std::string Line(const CharacterMemory& memory, const char* afterName, const char* afterGlory) {
  return memory.Name() + afterName + std::to_string(memory.Glory) + afterGlory +
         datetime::ToShortDateText(memory.TimeOfDeath);
}

void AppendLine(std::string& text, const std::string& line) {
  if (!text.empty()) text += "\n";
  text += line;
}
}  // namespace

std::string GraveyardView::AllText(const std::vector<CharacterMemory>& memories) {
  std::string text;
  std::size_t lines = 0;
  for (const CharacterMemory& memory : memories) {
    // Counts lines written, not entries seen, so skipped entries don't shorten the list.
    if (lines == kListLength) break;
    // An entry that could not be read has no date to show.
    if (!memory.isValid) continue;
    AppendLine(text, Line(memory, ", ", " Glory, "));
    ++lines;
  }
  return text;
}

std::string GraveyardView::ClanText(const std::vector<CharacterMemory>& memories, Clan clan) {
  std::string text;
  std::size_t lines = 0;
  for (const CharacterMemory& memory : memories) {
    if (lines == kListLength) break;
    // Validity is tested first, so Clan() isn't asked of an unreadable entry. The limit counts
    // matches, so a clan's list may reach entries too far down to appear in AllText.
    if (!memory.isValid || memory.Clan() != clan) continue;
    AppendLine(text, Line(memory, " - ", " - "));
    ++lines;
  }
  return text;
}

void GraveyardView::Start() {
  memories = Graveyard().GetCharactersSorted();
  ShowAll();
}

void GraveyardView::ShowAll() {
  if (textObj) textObj->text = AllText(memories);
}

void GraveyardView::ShowClan(Clan clan) {
  if (textObj) textObj->text = ClanText(memories, clan);
}

void GraveyardView::SetTitle(const std::string& title) {
  if (titleObj) titleObj->text = title;
}

// Buttons are told apart by address, not by label; a button that matches none leaves title and
// list as they are.
void GraveyardView::OnButtonPress(GenericButton& button) {
  if (allButton == &button) {
    SetTitle("Best Characters");
    ShowAll();
    return;
  }
  struct Filter {
    // Points to the view's own member, so building the table copies no Ref.
    const platform::Ref<GenericButton>* button;
    const char* title;
    Clan clan;
  };
  const Filter filters[] = {
      {&elkButton, "Best Elk Characters", Clan::Elk},
      {&eagleButton, "Best Eagle Characters", Clan::Eagle},
      {&bearButton, "Best Bear Characters", Clan::Bear},
      {&clanlessButton, "Best Clanless Characters", Clan::Clanless},
  };
  for (const Filter& filter : filters) {
    if (*filter.button == &button) {
      SetTitle(filter.title);
      ShowClan(filter.clan);
      return;
    }
  }
}

void GraveyardView::OnEnable() {
  // Clearing first keeps a second OnEnable from piling up handlers for the same button. The
  // handlers capture this, so they must not outlive the view.
  presses_.clear();
  for (const auto* button : {&allButton, &elkButton, &eagleButton, &bearButton, &clanlessButton}) {
    if (*button) presses_.emplace_back(**button, [this](GenericButton& pressed) { OnButtonPress(pressed); });
  }
}

void GraveyardView::OnDisable() { presses_.clear(); }

void GraveyardView::ApplyFields(const platform::SceneFields& fields) {
  using platform::Ref;
  titleObj = Ref<platform::TextMesh>(fields.ComponentRef<platform::TextMesh>("titleObj"));
  textObj = Ref<platform::TextMesh>(fields.ComponentRef<platform::TextMesh>("textObj"));
  const auto button = [&fields](const char* key) { return Ref<GenericButton>(fields.ComponentRef<GenericButton>(key)); };
  allButton = button("allButton");
  elkButton = button("elkButton");
  eagleButton = button("eagleButton");
  bearButton = button("bearButton");
  clanlessButton = button("clanlessButton");
}

}  // namespace kelvard
