/*
 * Draws the screen shown before a fight: both characters, a bar comparing their strength, the text
 * on glory, and the Back and Fight buttons. Init has to run first, since it stores the characters,
 * the layout rectangles and the text that each Draw then reads. The comparison is worked out anew
 * on each drawing of the preview. A button press goes to the onBack or onFight callback when one
 * is set, and otherwise to the AdventureManager.
 */
#include "combat/CombatPreview.h"

#include <cmath>
#include <functional>

#include "career/AdventureManager.h"
#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/Clan.h"
#include "core/Player.h"
#include "core/Religion.h"
#include "menus/CharacterMenu.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/engine/Trace.h"
#include "platform/gui/GUI.h"
#include "presentation/ScreenManager.h"
#include "presentation/SoundManager.h"
#include "rules/Aging.h"
#include "rules/AutomaticPerkManager.h"
#include "rules/Glory.h"
#include "rules/Perk.h"

namespace kelvard {
namespace {

float W() { return static_cast<float>(platform::Screen::width); }
float H() { return static_cast<float>(platform::Screen::height); }

// Null stands for "no tags". The pointer leads into the optional itself, so it must not outlive
// it.
const TagList* TagsPointer(const CombatPreview::Tags& tags) { return tags ? &*tags : nullptr; }

platform::Color Tinted(platform::Color color) {
  const ScreenManager* screens = ScreenManager::Instance();
  return screens ? screens->GuiColor(color) : color;
}

// Nearest whole number, halves to the even one.
long RoundHalfEven(float value) { return std::lrint(value); }

// What one perk adds to the strength estimate: nothing unless it has a combat effect and counts as
// active before the fight, otherwise its tier, doubled for dominance. Tier 3 gives 6 for a
// dominance perk and 3 for another combat perk.
float PerkRating(const Perk& perk, const CharacterData& target, const CharacterData& opponent,
                 const CombatPreview::Tags& tags) {
  if (!Perk::IsCombatEffect(perk.effectType) || !Perk::IsActiveBeforeCombat(perk, target, &opponent, TagsPointer(tags))) {
    return 0.0f;
  }
  const float tier = static_cast<float>(perk.tier);
  return perk.effectType == Perk::EffectType::Dominance ? 2.0f * tier : tier;
}

// The overlay comes back when the sheet opened from a panel closes.
void ShowOverlayAgain() {
  if (AdventureManager* overlay = AdventureManager::Instance()) overlay->SetEnabled(true);
}

}  // namespace

// Rebuilds the whole preview for a pair of fighters. Either may be null: the glory lines are then
// left out and DrawPreview returns without drawing.
void CombatPreview::Init(std::shared_ptr<CharacterData> playerOneData, std::shared_ptr<CharacterData> playerTwoData,
                         const Tags& tags) {
  areaWidth = W() * 0.5f;
  areaHeight = H() * 0.8f;
  // Both displays hold the same two characters crossed over, so each can pass its opponent on to
  // the character sheet. Only the player has a real career; the other side gets an empty one.
  playerOne = CharacterDisplay{Player::GetCareerData(), playerOneData, playerTwoData, true, {}};
  playerTwo = CharacterDisplay{std::make_shared<CareerData>(), playerTwoData, playerOneData, false, {}};
  playerOne.area = playerTwo.area = platform::Rect{0, 0, areaWidth, areaHeight};
  // On a 1600 by 1000 screen the character area is 800 high, the buttons are 200 square, and the
  // text between them is 1200 wide and 170 high.
  buttonSize = H() - areaHeight;
  descArea = platform::Rect{buttonSize, areaHeight, W() - 2.0f * buttonSize, H() - areaHeight - 30.0f};
  decorationArea = platform::Rect{W() * 0.5f - H() * 0.15f, H() * 0.1f, H() * 0.3f, H() * 0.6f};
  state = State::Preview;

  // The parts below are appended, so text from an earlier Init has to go first.
  opponentGloryString.clear();
  const AdventureManager* overlay = AdventureManager::Instance();
  const auto lastChoice = overlay ? overlay->LastChoice() : nullptr;
  if (lastChoice) {
    if (auto cause = AutomaticPerkManager::GetCauseString(lastChoice->tags)) opponentGloryString = *cause;
  }
  if (playerOneData && playerTwoData) {
    // The factor is the bonus share alone. A factor of 0.25 enters the glory sum as 1.25 and is
    // printed as "+25%"; a factor of 0 or less prints no bonus line.
    const float factor = Glory::GetPerkGloryFactor(*playerOneData, playerTwoData.get(), true, false, TagsPointer(tags));
    const int glory = Glory::GetCombatGlory(*playerOneData, *playerTwoData, 1.0f + factor, true);
    opponentGloryString += "\nGlory from winning: " + std::to_string(glory) + "+";
    if (factor > 0.0f) {
      opponentGloryString += "\n(incl. +" + std::to_string(RoundHalfEven(factor * 100.0f)) + "% from bonuses)";
    }
  }
  if (lastChoice && lastChoice->isGlorious) opponentGloryString += "\nGlorious Death";
  if (platform::Debug::isDebugBuild()) platform::Debug::Log("Initializing combat preview");
  if (platform::Trace::Enabled() && playerOneData && playerTwoData) {
    platform::Trace::Line("prefight: " + playerOneData->name + " vs " + playerTwoData->name);
  }
}

void CombatPreview::Draw(const Tags& tags) {
  using platform::GUI;
  const AdventureManager* overlay = AdventureManager::Instance();
  if (overlay) {
    GUI::DrawTexture(platform::Rect{0, 0, W(), H()}, overlay->background);
    GUI::DrawTexture(decorationArea, overlay->previewImage);
  }
  if (state == State::Preview || state == State::Ready) DrawPreview(tags);
  const platform::Vector3 pointer = platform::Input::mousePosition();
  // Stored after drawing, so the scrolling in DrawPreview works with the pointer position of the
  // previous Draw.
  lastMousePos = platform::Vector2{pointer.x, pointer.y};
}

void CombatPreview::DrawPreview(const Tags& tags) {
  using platform::GUI;
  using platform::Rect;
  if (!playerOne.characterData || !playerTwo.characterData) return;
  // CharacterDisplay::Draw lays itself out from a corner at 0, 0, and the group is what moves it
  // to its half of the screen.
  GUI::BeginGroup(Rect{W() * 0.5f - areaWidth, H() * 0.1f, areaWidth, areaHeight});
  playerOne.Draw();
  GUI::EndGroup();
  GUI::BeginGroup(Rect{areaWidth, H() * 0.1f, areaWidth, areaHeight});
  playerTwo.Draw();
  GUI::EndGroup();

  const float e1 = CalculateCharacterCombatEffectiveness(*playerOne.characterData, *playerTwo.characterData, tags);
  const float e2 = CalculateCharacterCombatEffectiveness(*playerTwo.characterData, *playerOne.characterData, tags);
  // Each estimate is at least 1, so the divisor is never 0. With 6 against 2 the share is 0.75,
  // and on a screen 1000 wide the red part takes 150 of the bar's 200 and the white part the other
  // 50.
  const float s = e1 / (e1 + e2);
  const std::string white = AdventureManager::Instance() ? AdventureManager::Instance()->whiteImage : std::string();
  GUI::color = Tinted(ScreenManager::red);
  GUI::DrawTexture(Rect{W() * 0.4f, H() * 0.03f, s * W() * 0.2f, H() * 0.02f}, white);
  // Colours the second part of the bar and also stops the red from tinting the text and buttons
  // drawn after it.
  GUI::color = Tinted(ScreenManager::white);
  GUI::DrawTexture(Rect{W() * 0.4f + s * W() * 0.2f, H() * 0.03f, e2 / (e1 + e2) * W() * 0.2f, H() * 0.02f}, white);

  platform::GUISkin& skin = GUI::CurrentSkin();
  const platform::GUIStyle& centered = skin.GetStyle("centered");
  // Measured at the width of the visible area, so the scroll view knows how tall the wrapped text
  // is.
  const float contentHeight = centered.CalcHeight(opponentGloryString, descArea.width);
  descScroll = ScreenManager::GetScrollPos(descScroll, descArea, lastMousePos, contentHeight);
  descScroll = GUI::BeginScrollView(descArea, descScroll, Rect{0, 0, descArea.width, contentHeight});
  GUI::Label(Rect{0, 0, descArea.width, contentHeight}, opponentGloryString, centered);
  GUI::EndScrollView();

  const platform::GUIStyle& square = skin.GetStyle("buttonSquare");
  if (GUI::Button(Rect{0, areaHeight, buttonSize, buttonSize}, "Back", square)) {
    SoundManager::PlaySound(SoundManager::SoundEffect::Click);
    // A callback replaces the manager's own handling, so the two never both act on one press.
    if (onBack) {
      onBack();
    } else if (AdventureManager* manager = AdventureManager::Instance()) {
      manager->CancelCombatPreview();
    }
  }
  if (GUI::Button(Rect{W() - buttonSize, areaHeight, buttonSize, buttonSize}, "Fight", square)) {
    SoundManager::PlaySound(SoundManager::SoundEffect::ClickBig);
    if (onFight) {
      onFight();
    } else if (AdventureManager* manager = AdventureManager::Instance()) {
      manager->StartCombat();
    }
  }
}

void CombatPreview::CharacterDisplay::Draw() const {
  using platform::GUI;
  using platform::Rect;
  if (!characterData) return;
  const float w = area.width;
  const float h = area.height;
  platform::GUISkin& skin = GUI::CurrentSkin();
  GUI::Label(Rect{0, h * 0.05f, w, h * 0.12f}, characterData->name + (isPlayer ? " (You)" : ""), skin.GetStyle("title"));

  AdventureManager* overlay = AdventureManager::Instance();
  // The overlay chooses the look of the level button; without one the skin's plain button serves.
  const platform::GUIStyle& levelStyle = overlay ? skin.GetStyle(overlay->characterButtonStyle) : skin.button;
  if (GUI::Button(Rect{w * 0.25f, h * 0.19f, w * 0.5f, w * 0.5f}, std::to_string(characterData->level), levelStyle)) {
    // Tags matter only in relation to an opponent, so a display without one opens the sheet with
    // none.
    const auto tags = other ? AdventureManager::GetCurrentTags() : std::nullopt;
    // The overlay hides only when the sheet really opened; otherwise nothing changes.
    const bool opened = CharacterMenu::Open(careerData.get(), characterData.get(), ShowOverlayAgain, !isPlayer,
                                            other.get(), tags);
    if (opened && overlay) overlay->SetEnabled(false);
  }
  std::string clan(ToString(characterData->clan));
  if (characterData->religion != Religion::None) clan += ", " + std::string(ToString(characterData->religion));
  // Starts exactly where the square level button ends: its top at 0.19 of the height plus its side
  // of half the width.
  GUI::Label(Rect{0, h * 0.19f + w * 0.5f, w, h * 0.12f}, clan, skin.GetStyle("smaller"));
}

// Estimates one fighter's strength against a given opponent by adding the ratings of learned
// perks, equipment perks and home upgrades, then the effects of age. The opponent matters because
// it is part of deciding whether a perk is active.
float CombatPreview::CalculateCharacterCombatEffectiveness(const CharacterData& target, const CharacterData& opponent,
                                                           const Tags& tags) {
  float sum = 0.0f;
  for (const std::string& id : target.perks) {
    if (id.empty()) continue;
    // An id that yields no perk adds nothing.
    if (const auto perk = Perk::Get(id)) sum += PerkRating(*perk, target, opponent, tags);
  }
  for (const Perk& perk : target.equipmentPerks) sum += PerkRating(perk, target, opponent, tags);
  for (const Perk& perk : target.homeUpgrades) sum += PerkRating(perk, target, opponent, tags);
  if (target.aging >= 1) {
    sum += static_cast<float>(Aging::GetAgeEffectLevel(target.aging, Perk::EffectType::Speed));
    sum += static_cast<float>(Aging::GetAgeEffectLevel(target.aging, Perk::EffectType::Stamina));
  }
  // The floor gives a fighter without active perks a share of the bar: two such fighters split it
  // evenly, and DrawPreview can divide by the sum.
  return std::max(sum, 1.0f);
}

}  // namespace kelvard
