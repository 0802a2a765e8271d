/*
 * Fills the columns of a statistics board on request and wires up the buttons that belong to it. A
 * press on initButton leads through OnButtonPress to MakeStats, which writes one multi-line string
 * per column. Titles and values line up because TitlesText and ValuesText both add nine rows in
 * the same order through AddRow. Presses are subscribed in OnEnable and dropped in OnDisable.
 */
#include "menus/MainMenuStatDisplay.h"

#include <algorithm>
#include <array>

#include "core/Clan.h"
#include "core/Player.h"
#include "core/TotalStats.h"
#include "online/SocialManager.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/gui/TextMesh.h"
#include "presentation/GenericButton.h"

namespace kelvard {

KELVARD_COMPONENT(MainMenuStatDisplay);

namespace {

// Row n here labels entry n of the array in ValuesText, so a title that is added, removed or moved
// needs the same change there.
constexpr std::array<const char*, 9> kTitles = {
    "Deaths",  "Total Glory", "Victories", "Money spent", "Money taken to grave", "Elk Clan characters",
    "Eagle Clan characters", "Bear Clan characters", "Clanless characters"};

int CharactersOf(const TotalStats& totals, Clan clan) {
  // A negative enum value would turn into a huge std::size_t, so the single comparison below
  // rejects values on both sides of the array and gives 0.
  const auto index = static_cast<std::size_t>(clan);
  return index < totals.charactersClan.size() ? totals.charactersClan[index] : 0;
}

}  // namespace

std::string MainMenuStatDisplay::AddRow(const std::string& text, const std::string& entry, int width) {
  // Without the clamp a negative width would become a huge length and let the entry through uncut;
  // with it, the row is empty.
  const std::size_t cut = static_cast<std::size_t>(std::max(width, 0));
  std::string result = text;
  // The break goes before the new row, so the finished text has no trailing newline.
  if (!result.empty()) result += "\n";
  result += entry.substr(0, std::min(cut, entry.size()));
  return result;
}

std::string MainMenuStatDisplay::GetTimeString(int seconds) {
  if (seconds < 60) return std::to_string(seconds) + "s";
  // Each unit is taken from what the larger ones leave: 90061 seconds are 1 day and 3661 seconds,
  // which give 1 hour, 1 minute and 1 second, shown as "1d 1h 1m 1s".
  const int days = seconds / 86400;
  const int hours = seconds % 86400 / 3600;
  const int minutes = seconds % 3600 / 60;
  std::string text;
  if (days > 0) text += std::to_string(days) + "d ";
  if (days > 0 || hours > 0) text += std::to_string(hours) + "h ";
  // Once a larger unit is shown, the smaller ones stay even at zero, so 3605 gives "1h 0m 5s".
  if (days > 0 || hours > 0 || minutes > 0) text += std::to_string(minutes) + "m ";
  return text + std::to_string(seconds % 60) + "s";
}

std::string MainMenuStatDisplay::TitlesText() const {
  std::string text;
  for (const char* title : kTitles) text = AddRow(text, title, titleColumnWidth);
  return text;
}

std::string MainMenuStatDisplay::ValuesText(const TotalStats& totals) const {
  // An std::array takes fewer initialisers without complaint and fills the rest with 0, so a
  // forgotten entry would show as a zero and not as a build error.
  const std::array<int, 9> values = {totals.deaths,
                                     totals.totalGlory,
                                     totals.victories,
                                     totals.moneySpent,
                                     totals.moneyTakenToGrave,
                                     CharactersOf(totals, Clan::Elk),
                                     CharactersOf(totals, Clan::Eagle),
                                     CharactersOf(totals, Clan::Bear),
                                     CharactersOf(totals, Clan::Clanless)};
  std::string text;
  for (const int value : values) text = AddRow(text, std::to_string(value), statColumnWidth);
  return text;
}

void MainMenuStatDisplay::MakeStats() {
  if (!columns.empty() && columns[0]) columns[0]->text = TitlesText();
  if (columns.size() > 1 && columns[1]) {
    const Player* player = Player::Instance();
    // Without a player or totals the column keeps the text it had.
    if (player && player->totalStats) columns[1]->text = ValuesText(*player->totalStats);
  }
  // The remaining columns up to kColumnCount are blanked; with the present limit of 4 these are
  // indices 2 and 3.
  for (std::size_t i = 2; i < std::min<std::size_t>(columns.size(), kColumnCount); ++i) {
    if (columns[i]) columns[i]->text.clear();
  }
}

void MainMenuStatDisplay::Awake() {
  if (platform::Debug::isDebugBuild()) return;
  // The developer's buttons stay out of a player's build.
  for (auto* button : {&clearButton, &resetAchievementsButton}) {
    if (*button) platform::GameObject::Destroy((*button)->gameObject());
    // Emptied even though the object is destroyed, so that no later code here acts on a removed
    // button.
    button->Reset();
  }
}

void MainMenuStatDisplay::OnEnable() {
  for (const auto* button : {&initButton, &clearButton, &resetAchievementsButton}) {
    presses_.Add(*button, [this](GenericButton& sender) { OnButtonPress(sender); });
  }
}

void MainMenuStatDisplay::OnDisable() { presses_.Clear(); }

void MainMenuStatDisplay::OnButtonPress(GenericButton& button) {
  if (initButton == &button) {
    MakeStats();
  } else if (resetAchievementsButton == &button) {
    SocialManager::ResetAchievements();
  }
}

void MainMenuStatDisplay::ApplyFields(const platform::SceneFields& fields) {
  if (fields.Has("columns")) {
    columns.clear();
    for (auto* o : fields.ObjectRefs("columns")) {
      auto* text = o ? o->GetComponent<platform::TextMesh>() : nullptr;
      // An entry without an object or a TextMesh still takes a slot; dropping it would shift the
      // later columns, and MakeStats finds them by index.
      columns.emplace_back(text);
    }
  }
  fields.Get("titleColumnWidth", titleColumnWidth);
  fields.Get("statColumnWidth", statColumnWidth);
  if (auto* b = fields.ComponentRef<GenericButton>("initButton")) initButton = b;
  if (auto* b = fields.ComponentRef<GenericButton>("clearButton")) clearButton = b;
  if (auto* b = fields.ComponentRef<GenericButton>("resetAchievementsButton")) resetAchievementsButton = b;
}

}  // namespace kelvard
