/*
 * Covers the screen with a picture and a title while a scene loads. SetLoading switches the static
 * loading flag and sets the text, OnGUI draws for as long as the flag is set, and the scene-loaded
 * event clears it. When the caller gives no text, DeriveText works one out from the player's saved
 * state.
 */
#include "presentation/LoadingScreen.h"

#include "platform/engine/Trace.h"

#include "career/AdventureManager.h"
#include "career/GenericOpponent.h"
#include "core/CharacterData.h"
#include "career/Region.h"
#include "core/CareerData.h"
#include "core/Player.h"
#include "core/PlayerData.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/SceneManager.h"
#include "platform/gui/GUI.h"
#include "presentation/ScreenManager.h"

namespace kelvard {

KELVARD_COMPONENT(LoadingScreen);

void LoadingScreen::SetLoading(bool doLoad, std::optional<std::string> withText) {
  loading = doLoad;
  // Also drops the title of the load before; left empty, it makes OnGUI derive a new one.
  text = std::move(withText);
  if (doLoad && platform::Trace::Enabled()) {
    // One trace line per load: a line break of the text is written \n.
    std::string line = "loading: ";
    // The derived text is used for the trace alone and not stored, so the screen still derives its
    // own at the first draw.
    for (char c : text ? *text : DeriveText()) {
      if (c == '\n') {
        line += "\\n";
      } else {
        line += c;
      }
    }
    platform::Trace::Line(line);
  }
}

namespace {

// "Name\nvs\nOpponent" for the fight being loaded, or none when no opponent can be named.
std::optional<std::string> FightText(const AdventureManager& overlay) {
  const auto choice = overlay.LastChoice();
  if (!choice) return std::nullopt;
  const auto opponent = AdventureManager::content().GetCharacter(choice->characterId);
  if (!opponent) return std::nullopt;
  const auto character = Player::GetCharacterData();
  const std::string player = character ? character->name : std::string();
  // A leading underscore marks an opponent whose shown name is generated for the current entry
  // point; the stored name is not displayed.
  if (!opponent->name.empty() && opponent->name.front() == '_') {
    const auto generated = GenericOpponent::GetOpponent(AdventureManager::currentEntryPointId, *opponent);
    if (!generated) return "Combat";
    return player + "\nvs\n" + generated->name;
  }
  return player + "\nvs\n" + opponent->name;
}

}  // namespace

std::string LoadingScreen::DeriveText() {
  const auto playerData = Player::GetPlayerData();
  if (!playerData) return "Loading";
  using State = PlayerData::State;
  switch (playerData->playerState) {
    case State::Home:
      return Region::GetRegionName(Region::current);
    case State::Adventure: {
      if (!AdventureManager::Instance()) return "Title Menu";
      const auto entry = AdventureManager::content().GetEntrypoint(AdventureManager::currentEntryPointId);
      return entry ? entry->adventureName : "Adventure";
    }
    case State::Aging:
      return "Aging";
    case State::CombatIntro:
    case State::Combat:
    case State::CombatOutro: {
      const AdventureManager* overlay = AdventureManager::Instance();
      // Both a missing AdventureManager and a fight without a known opponent end in "Loading".
      const auto fight = overlay ? FightText(*overlay) : std::nullopt;
      return fight ? *fight : "Loading";
    }
    case State::Funeral: {
      const auto career = Player::GetCareerData();
      return career && !career->title.title.empty() ? career->title.title : "Obituary";
    }
    case State::Levelup:
      return "Level Up";
    default:
      return "Title Menu";
  }
}

namespace {
std::shared_ptr<platform::GUISkin> LoadSkin(const std::string& name) {
  auto skin = platform::GUISkin::Load("GuiSkins/" + name);
  // The fallback may fail to load as well; OnGUI then draws with the current skin.
  return skin ? skin : platform::GUISkin::Load(std::string("GuiSkins/") + ScreenManager::kFallbackSkin);
}
}  // namespace

void LoadingScreen::Awake() {
  instance_ = platform::Ref<LoadingScreen>(*this);
  // A skin that the scene fields have already set is kept.
  if (!guiSkin) guiSkin = LoadSkin(kDefaultSkin);
}

void LoadingScreen::OnEnable() {
  // The handler touches static state only. It is subscribed just while the component is enabled,
  // so a scene that loads while it is disabled does not clear the flag through it.
  sceneLoaded_ = platform::EventSubscription<const platform::Scene&>(platform::SceneManager::sceneLoaded,
                                                                     [](const platform::Scene&) { loading = false; });
}

void LoadingScreen::OnDisable() { sceneLoaded_.Reset(); }

void LoadingScreen::OnGUI() {
  if (!ScreenManager::RenderOnGUI || !loading) return;
  // Derived once and then kept, so the title holds still even if the player's state changes during
  // the load.
  if (!text) text = DeriveText();

  using platform::GUI;
  const float w = static_cast<float>(platform::Screen::width);
  const float h = static_cast<float>(platform::Screen::height);
  platform::GUISkin& skin = guiSkin ? *guiSkin : GUI::CurrentSkin();
  platform::GUIStyle& title = skin.GetStyle("title");
  // The size follows the screen height: 60 at 1024, 45 at 768. It is written into the skin's own
  // style, so whatever else draws with that style gets it too.
  title.fontSize = platform::math::RoundToInt(h * 60.0f / 1024.0f);

  // Without a picture the screen is covered in a plain dark backdrop.
  const platform::Color saved = GUI::color;
  if (bg.empty()) GUI::color = kBackdrop;
  GUI::DrawTexture({0, 0, w, h}, bg);
  // The GUI colour is shared by all drawing, so the tint must be undone before the title, which
  // would otherwise come out in the dark backdrop colour.
  GUI::color = saved;
  // The band runs from 45% to 55% of the height: on a screen 1000 high it starts at 450 and is 100
  // tall.
  GUI::Label({0, 0.45f * h, w, 0.1f * h}, *text, title);
}

void LoadingScreen::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("bg", bg);
  std::string skinName;
  fields.Get("guiSkin", skinName);
  // An empty name leaves the skin alone, so that Awake can supply the default.
  if (!skinName.empty()) guiSkin = LoadSkin(skinName);
}

}  // namespace kelvard
