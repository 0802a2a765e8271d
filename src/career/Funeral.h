#pragma once

#include <array>
#include <memory>
#include <string>

#include "career/Adventure.h"
#include "core/LifeTitle.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Tween.h"

namespace platform {
class Button;
class CanvasGroup;
class Text;
}  // namespace platform

namespace kelvard {

struct AdventureChoice;
class CareerData;
class CharacterData;
class CombatStats;
class PlayerData;
class Warrior;

// The funeral of a finished life: the dead character laid out with weapon and
// shield, the obituary, the life's statistics and the graveyard of past lives.
// Its button leads to the title scene, where the next life begins.
class Funeral : public platform::Component {
 public:
  enum class MenuState : int { Main = 0, Stats = 1, Character = 2, Screenshot = 3, Achievements = 4, Leaderboards = 5, Graveyard = 6 };

  static constexpr float kPageFadeSeconds = 0.75f;
  static constexpr float kHideButtonsSeconds = 0.35f;
  static constexpr float kShowButtonsSeconds = 0.25f;
  static constexpr float kLoadMainDelaySeconds = 0.1f;
  static constexpr float kHoldFigureSeconds = 0.1f;
  static constexpr int kStatsRows = 28;

  // The scene a dead character is taken to; every life ends in the same one.
  static std::string GetFuneralScene();
  // "Level N" and the clan and faith as the perks name them ("warrior" or "member" for the worldly);
  // perk places a record lacks are left out.
  static std::string LevelAndFaction(const CharacterData& character);

  // ---- scene data and state -------------------------------------------------------------------------------
  MenuState menuState = MenuState::Main;
  platform::Ref<platform::GameObject> mainCamPos;
  platform::Ref<platform::GameObject> characterCamPos;
  platform::Ref<Warrior> warrior;
  platform::Ref<platform::GameObject> warriorPos;
  platform::Ref<platform::GameObject> weaponPos;
  platform::Ref<platform::GameObject> weaponPosAlt;
  platform::Ref<platform::GameObject> shieldPos;
  platform::TweenHandle buttonsTween;
  platform::Ref<platform::Text> titleLabel;
  platform::Ref<platform::Text> gloryLabel;
  platform::Ref<platform::Text> deathScreenLabel;
  platform::Ref<platform::Text> statsScreenLabel;
  platform::Ref<platform::Text> statsScreenDataLabel;
  platform::Ref<platform::Text> graveyardNamesLabel;
  platform::Ref<platform::Text> graveyardGloriesLabel;
  platform::Ref<platform::Button> newGameButton;
  platform::Ref<platform::Button> graveyardButton;
  platform::Ref<platform::Button> statsButton;
  platform::Ref<platform::Button> backButton;
  platform::Ref<platform::Button> backgroundButton;
  platform::Ref<platform::Button> leaderboardsButton;
  platform::Ref<platform::Button> achievementsButton;
  platform::Ref<platform::CanvasGroup> deathScreenCanvasGroup;
  platform::Ref<platform::CanvasGroup> statsScreenCanvasGroup;
  platform::Ref<platform::CanvasGroup> graveyardScreenCanvasGroup;
  platform::Ref<platform::CanvasGroup> buttonsCanvasGroup;
  std::shared_ptr<CareerData> career;
  std::shared_ptr<PlayerData> player;
  std::shared_ptr<CharacterData> character;
  std::string statsTitlesString;
  std::string statsDataString;
  std::string graveyardNames;
  std::string graveyardGlories;
  LifeTitle lifeTitle;
  std::shared_ptr<CombatStats> combat;

  // ---- pages and buttons ----------------------------------------------------------------------------------
  void ShowDeathScreen();
  void ShowStatsScreen();
  void ShowGraveyardScreen();
  void ToggleButtonsVisibility();
  void ShowButtons();
  void HideButtons();
  void NewGame();
  void LoadMain();

  // ---- texts ----------------------------------------------------------------------------------------------
  // The obituary for the taken records and the flow's last choice (none: the
  // paragraph ends after the deeds).
  std::string CreateMainText(const AdventureChoice* lastChoice) const;
  std::string CreateMainText() const;
  static std::string CreateStatsTitles();
  std::string CreateStatsData() const;
  static std::string GetWealthTitle(int money);
  std::array<Adventure::Tag, 3> GetMostAcquiredTags() const;
  std::string GetFavoriteAttack() const;
  std::string GetMostHitBy() const;
  // The graveyard page's two columns, from the stored lives.
  void FillGraveyard();

  // ---- component hooks ------------------------------------------------------------------------------------
  void Start() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void BindButtons();
  void UnbindButtons();
  void TakeRecords();
  // "life: end NAME age AGES glory GLORY" once the ended life is saved.
  void TraceLifeEnd() const;
  void PoseCharacter();
  void ShowPage(const platform::Ref<platform::CanvasGroup>& page, bool isMainPage, MenuState state,
                const platform::Ref<platform::GameObject>& cameraPlace, platform::Color background);
  platform::Routine HoldFigure();

  std::array<int, 7> clickTokens_{};
  platform::TweenHandle pageTween_;
};

}  // namespace kelvard
