/*
 * Runs the level-up page in immediate mode: Draw handles one GUI pass, preparing the offer when
 * there is none, drawing the list and the chosen perk, and acting on a press in the same pass.
 * Between passes the choice lives in selected, and available doubles as the sign that Init has
 * filled the offer. The character keeps the old level while the page is up; TakePerk raises it for
 * good, charges the experience, adds the perk and hands control back to the overlay.
 */
#include "career/LevelupScreen.h"

#include "career/AdventureManager.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameStats.h"
#include "core/Player.h"
#include "core/PlayerController.h"
#include "core/PlayerData.h"
#include "core/TotalStats.h"
#include "online/SocialManager.h"
#include "online/Store.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GUI.h"
#include "presentation/ScreenManager.h"
#include "presentation/SoundManager.h"
#include "rules/Experience.h"
#include "rules/UnlockManager.h"

namespace kelvard {
namespace {

using platform::GUI;
using platform::Rect;

constexpr platform::Color kLockedGrey{0.5f, 0.5f, 0.5f, 1.0f};

float W() { return static_cast<float>(platform::Screen::width); }
float H() { return static_cast<float>(platform::Screen::height); }

// Without a player or its stats the glory is 0, and locks and prices are worked out from that.
int TotalGlory() {
  const Player* player = Player::Instance();
  return player && player->totalStats ? player->totalStats->totalGlory : 0;
}

int EpicPoints() {
  const auto data = Player::GetPlayerData();
  return data ? data->epicPoints : 0;
}

platform::GUIStyle& Style(const std::string& name) { return GUI::CurrentSkin().GetStyle(name); }

// Equality is enough because this page raises the level one step at a time, so no threshold is
// jumped over.
void ReportLevelAchievement(int level) {
  if (level == 4) SocialManager::ReportAchievement(SocialManager::Achievement::Adulthood, 100);
  if (level == 8) SocialManager::ReportAchievement(SocialManager::Achievement::Mastery, 100);
  if (level == 13) SocialManager::ReportAchievement(SocialManager::Achievement::StuffOfLegends, 100);
}

}  // namespace

// An epicCost of 2 with an unlock-now price of 5 makes 7; once that second price is 0, the perk
// costs 2.
int LevelupScreen::GetPrice(const Perk& perk) { return perk.epicCost + UnlockManager::GetPerkPrice(perk.id, TotalGlory()); }

std::string LevelupScreen::GetLabel(const Perk& perk) {
  return UnlockManager::IsLockedPerk(perk.id, TotalGlory()) ? "\xC2\xA8 " + perk.name : perk.name;
}

void LevelupScreen::Init() {
  const auto character = Player::GetCharacterData();
  if (character) {
    // The offer is that of the new level.
    ++character->level;
    // Reported when the page is prepared, before a perk is taken: a level 3 character reports
    // level 4 here.
    ReportLevelAchievement(character->level);
    std::vector<Perk> offer;
    // Copied by value, so the page does not keep the pointers the perk list hands out.
    for (const Perk* perk : Perk::GetPerkList(*character)) offer.push_back(*perk);
    available = std::move(offer);
    // The raise was only for building the offer and must be undone before SaveState below;
    // TakePerk makes the lasting one.
    --character->level;
  }
  selected.reset();
  perkListArea = {96, 0.14f * H(), 0.5f * W() - 96, 0.84f * H()};
  // A tenth of the list's width. On a screen 1280 wide the list is 544 wide and a button 54.4
  // high.
  perkButtonHeight = (0.5f * W() - 96) * 0.1f;
  AdventureManager::SaveState(PlayerData::State::Levelup);
  SoundManager::PlaySound(SoundManager::SoundEffect::Levelup);
  UnlockManager::CheckUnlocks(TotalGlory());
}

void LevelupScreen::Draw() {
  if (!available) Init();
  const auto character = Player::GetCharacterData();
  // Init leaves the offer missing when there is no character, so both are tested before they are
  // used.
  if (!available || !character) return;

  if (AdventureManager* overlay = AdventureManager::Instance()) {
    overlay->DrawBackground();
    if (!overlay->topOrnament.empty()) {
      GUI::DrawTexture({0.5f * W() - 0.6f * H(), 0, 1.2f * H(), 0.12f * H()}, overlay->topOrnament);
    }
  }
  GUI::Label({0, 0, W(), 0.12f * H()}, "Level up!\nSelect perk for level " + std::to_string(character->level + 1),
             Style("title"));
  DrawPerkList();
  if (selected) DrawSelected();
  // Stored last, because GetScrollPos in the list needs the pointer position of the pass before.
  const platform::Vector3 pointer = platform::Input::mousePosition();
  oldMousePos = {pointer.x, pointer.y};
}

void LevelupScreen::DrawPerkList() {
  const float h = perkButtonHeight;
  const Rect& area = perkListArea;
  const float contentHeight = h * static_cast<float>(available->size());
  perkScrollPos = ScreenManager::GetScrollPos(perkScrollPos, area, oldMousePos, contentHeight);
  perkScrollPos = GUI::BeginScrollView(area, perkScrollPos, {0, 0, area.width, contentHeight});
  // Applied only after the loop, so the highlight cannot change halfway through a pass.
  std::optional<Perk> tapped;
  for (std::size_t i = 0; i < available->size(); ++i) {
    const Perk& perk = (*available)[i];
    currentButtonStyle = selected && selected->id == perk.id ? buttonStyleSelected : buttonStyleNormal;
    const bool locked = UnlockManager::IsLockedPerk(perk.id, TotalGlory());
    GUI::color = locked ? kLockedGrey : platform::Color::white();
    // Ten heights make the full list width, so x comes to 0 and the button ends 16 short of the
    // right edge.
    const Rect button{area.width * 0.5f - 5 * h, h * static_cast<float>(i), 10 * h - 16, h};
    if (GUI::Button(button, GetLabel(perk), Style(currentButtonStyle))) tapped = perk;
    // GUI::color is shared state; without this reset the grey of a locked perk would tint whatever
    // is drawn next.
    GUI::color = platform::Color::white();
  }
  GUI::EndScrollView();
  if (tapped) selected = std::move(tapped);
}

void LevelupScreen::DrawSelected() {
  const auto character = Player::GetCharacterData();
  // A copy, because TakePerk receives it by reference and clears selected before it returns.
  const Perk perk = *selected;
  GUI::Label({0.52f * W(), 0.2f * H(), 0.47f * W(), 0.1f * H()}, perk.name, Style("title"));
  std::string text = perk.GetDescription(character.get()) + "\n\n" + Perk::GetEffectText(perk);
  if (perk.epicCost >= 1) text += "\n\nCost: \xE2\x82\xAC" + std::to_string(perk.epicCost);
  GUI::Label({0.52f * W(), 0.3f * H(), 0.47f * W(), 0.5f * H()}, text);

  const int price = GetPrice(perk);
  const int epic = EpicPoints();
  std::string caption = "Select";
  // With a price of 5 and 3 epic points the caption asks for the missing 2; with 5 points or more
  // it offers the unlock. A price of 0 keeps "Select".
  if (price > 0) {
    caption = epic >= price ? "Unlock Now\n \xE2\x82\xAC" + std::to_string(price)
                            : "Get More \xE2\x82\xAC\n(need \xE2\x82\xAC" + std::to_string(price - epic) + ")";
  }
  // The press is only noted here and handled at the end, so the lock text below is still drawn
  // with the values from before the purchase.
  const bool pressed = GUI::Button({W() - 0.2f * H(), 0.8f * H(), 0.2f * H(), 0.2f * H()}, caption, Style("buttonSquare"));
  const bool locked = UnlockManager::IsLockedPerk(perk.id, TotalGlory());
  if (locked) {
    GUI::Label({0.5f * W(), 0.8f * H(), 0.5f * W() - 0.2f * H(), 0.2f * H()},
               UnlockManager::GetPerkLockText(perk.id, TotalGlory()) + "\nYou have \xE2\x82\xAC" + std::to_string(epic),
               Style("centered"));
  }
  if (!pressed) return;
  // A free perk never reaches PayEpic. Otherwise the payment has to succeed before the perk is
  // taken, and a refused one leads to the store with the selection kept.
  if (price < 1 || Player::PayEpic(price)) {
    TakePerk(perk, price);
  } else {
    Store::Open(StoreInstanceManager::Page::EpicPoints, "levelup");
  }
}

void LevelupScreen::TakePerk(const Perk& perk, int price) {
  const auto character = Player::GetCharacterData();
  const auto career = Player::GetCareerData();
  if (!character || !career) return;
  const int level = character->level;
  // Read before anything changes: taking the perk unlocks it.
  const bool locked = UnlockManager::IsLockedPerk(perk.id, TotalGlory());

  GameStats::Log("levelup", {{"newlevel", std::to_string(level + 1)}, {"perkId", perk.id}});
  if (price > 0) GameStats::Log("use_epic", {{"amount", std::to_string(price)}, {"context", "levelup"}});
  SoundManager::PlaySound(SoundManager::SoundEffect::Click);

  // Charged at the level being left, which is why it was read first. Experience beyond the need
  // carries over: 130 with 100 needed leaves 30.
  career->experience -= Experience::GetExpForNextLevel(level, career->version);
  character->level = level + 1;

  // Asked after the raise, so it is the new level's tier. Its memory, such as "TIER_2", is added
  // only once, through the controller when there is one and straight to the career otherwise.
  const int tier = character->Tier();
  if (tier >= 2) {
    const std::string memory = "TIER_" + std::to_string(tier);
    if (!Player::HasMemory(memory)) {
      if (PlayerController* controller = PlayerController::Instance()) {
        controller->AddMemory(memory);
      } else {
        career->memories.push_back(memory);
      }
    }
  }
  if (locked) UnlockManager::UnlockPerk(perk.id);
  if (Player* player = Player::Instance(); player && player->totalStats) {
    // A high-water mark: a new character reaching level 5 does not lower a stored 9.
    player->totalStats->maxLevel = std::max(player->totalStats->maxLevel, character->level);
  }
  character->AddPerk(perk.id);
  // Holding the perk from an earlier level also counts, so the report repeats at later level-ups.
  if (perk.id == "flaming_passion" || Player::HasPerk("flaming_passion")) {
    SocialManager::ReportAchievement(SocialManager::Achievement::FlamingPassion, 100);
  }
  platform::Trace::Line("levelup: " + std::to_string(character->level) + " " + perk.id);
  // Level, experience and perk are all in place before the overlay moves on.
  if (AdventureManager* overlay = AdventureManager::Instance()) overlay->ContinueAfterLevelUp();
  selected.reset();
}

}  // namespace kelvard
