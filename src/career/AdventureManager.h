#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "career/Adventure.h"
#include "career/AdventureChoice.h"
#include "career/AdventureEntryPoint.h"
#include "career/AdventureScreen.h"
#include "career/LevelupScreen.h"
#include "combat/CombatPreview.h"
#include "core/EnumName.h"
#include "core/PlayerData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace kelvard {

class CharacterData;
class Warrior;

// The adventure flow and its overlay: it opens an adventure on its first
// screen, goes from screen to screen as choices are taken, hands a fight to
// the pre-fight screen and the arena, picks up afterwards (second part of the
// choice, ageing, level-up, sauna) and leaves to the region or the funeral.
// It lives for the whole run on an object of its own that survives scene
// loads; the component is enabled exactly while the overlay is open.
class AdventureManager : public platform::Component {
 public:
  enum class State : int { Closed = 0, Adventure = 1, CombatPreview = 2, Levelup = 3, Aging = 4, Healing = 5 };

  // Where the flow finds its content and asks a choice's rules. The game uses
  // the adventure factory and the choices themselves; a test may hand in its own.
  class Content {
   public:
    virtual ~Content() = default;
    virtual std::shared_ptr<AdventureScreen> GetScreen(int screenId, int entryPointId);
    virtual std::shared_ptr<AdventureChoice> GetChoice(int adventureId, int screenId, int choiceId);
    virtual std::shared_ptr<CharacterData> GetCharacter(int characterId);
    virtual std::optional<AdventureEntryPoint> GetEntrypoint(int entryPointId);
    virtual bool RequirementsMet(const AdventureChoice& choice);
    virtual bool CanAfford(const AdventureChoice& choice);
    virtual void ApplyPartOne(const AdventureChoice& choice);
    virtual void ApplyPartTwo(const AdventureChoice& choice);
  };
  // nullptr goes back to the game's own content.
  static void SetContent(std::unique_ptr<Content> content);
  static Content& content();

  static constexpr int kReturnHomeChoiceId = -2;
  static constexpr int kCancelChoiceId = -1;
  static constexpr int kTournamentScreenId = 122;
  static constexpr float kLoadDelaySeconds = 0.1f;
  static constexpr float kExitDelaySeconds = 0.05f;
  static constexpr const char* kEmptyScene = "Empty";

  static platform::Event<State> StateChanged;

  // The entry point of the adventure in progress; -1 after Clear.
  static inline int currentEntryPointId = 0;

  // The one overlay of the run; none before start-up made it.
  static AdventureManager* Instance() { return instance_.get(); }
  // The overlay, made on its own persistent object when start-up did not make one.
  static AdventureManager& EnsureInstance();

  // ---- scene data -----------------------------------------------------------------------------------------
  std::string background = "Overlay/background";
  std::string previewImage = "Overlay/previewImage";
  std::string topOrnament = "Overlay/topOrnament";
  std::string fightSymbol = "Overlay/fightSymbol";
  std::string whiteImage = "Overlay/whiteImage";
  std::string agingScreenImage = "Overlay/agingScreenImage";
  // The skin style of the character-sheet button (also used by the pre-fight screen and the sauna).
  std::string characterButtonStyle = "characterButton";

  // ---- run-time state -------------------------------------------------------------------------------------
  std::shared_ptr<AdventureScreen> currentScreen;
  platform::Rect imageRect;
  platform::Rect titleRect;
  platform::Rect textRect;
  platform::Rect textBounds;
  platform::Rect choicesRect;
  platform::Vector3 campos;
  std::string nextLevel = "arena";
  int pathCount = 0;
  std::shared_ptr<AdventureChoice> defaultReturnHomeChoice;
  std::shared_ptr<AdventureChoice> defaultCancelChoice;
  CombatPreview combatPreview;
  platform::Vector2 scrollPosAdventure;
  platform::Vector2 lastMousePos;
  LevelupScreen levelUpScreen;
  bool visitedSauna = false;
  bool isOpenForStatPurposes = false;
  bool wasOpenForStatPurposes = false;
  platform::Color mainTextTint = platform::Color::white();
  platform::Color imageTint = platform::Color::white();
  bool isLoadWithDelayRunning = false;
  bool isExit2WithDelayRunning = false;

  // ---- state ----------------------------------------------------------------------------------------------
  State AdventureState() const { return adventureState_; }
  void SetAdventureState(State state);

  // The choice last taken, or none.
  std::shared_ptr<AdventureChoice> LastChoice() const { return lastChoice_; }
  // Also stores its id (-10 for none) as the saved last choice.
  void LastChoice(std::shared_ptr<AdventureChoice> choice);

  // ---- the flow -------------------------------------------------------------------------------------------
  void Init();
  void StartAdventure(int entryPointId, std::shared_ptr<AdventureScreen> screen);
  void LoadScreen(std::shared_ptr<AdventureScreen> screen);
  void NextScreen(std::shared_ptr<AdventureScreen> screen);
  void NextScreen();
  void TakeChoice(const AdventureChoice& choice);
  void ChooseReturnHome();
  void ChooseCancel();
  void StartCombatPreview();
  void CancelCombatPreview();
  void StartCombat() { StartCombat(true); }
  void StartCombat(bool apply);
  void ContinueAfterCombat();
  void ContinueAfterAging();
  void ContinueAfterHealing() { ContinueAfterAging(); }
  void ContinueAfterLevelUp();
  void StartLevelUp();
  void OpenHealing();
  void OnSaunaOpen(bool isOpen);
  void Exit();
  void ExitImmediate();
  void Exit2();
  void LoadLevel(const std::string& sceneName);
  // Extra text under the screen text (reward texts, "Not enough $"); empty for none.
  const std::string& message() const { return message_; }
  void SetMessage(const std::string& text);
  void ClearMessage() { message_.clear(); }
  void Clear();
  void OnPlayerKilled(Warrior& fighter);
  void DrawBackground() const;

  // The last choice's tags, or none.
  static std::optional<std::vector<Adventure::Tag>> GetCurrentTags();
  // The arena scene of a fight choice's tags; the random key is the choice id
  // XOR the saved lifetime victories.
  static std::string GetCombatScene(const std::vector<Adventure::Tag>& tags, int randomKey);

  // ---- saved state and resume -----------------------------------------------------------------------------
  // Stores where the player is; the caller saves the game afterwards.
  static void SaveState(PlayerData::State state);
  // Takes the choice with that id on the saved screen as the last choice.
  static void SetLastChoice(int choiceId);
  // Restores the saved adventure flow; none when it did, else an error code.
  static std::optional<std::string> LoadFromSave(int adventureId, int screenId, int choiceId);

  // ---- component hooks ------------------------------------------------------------------------------------
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnGUI() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::Routine LoadWithDelay(float seconds);
  platform::Routine Exit2WithDelay(float seconds);
  void Load();
  void ComputeImageRect();
  // Each returns true when a press ended the pass.
  bool DrawAdventure();
  // The action of the button pressed in this pass, or none.
  std::function<void()> DrawChoices(float h);
  bool DrawCharacterButton();
  void GoToFuneral(const char* why);
  void GoToRegion();
  bool PlayerIsAlive() const;
  void LogStat(const std::string& event, bool withChoice, const AdventureChoice* choice) const;
  void StartScreenStat();
  void EndScreenStat();
  void UnsubscribePlayerKilled();
  void SaveSaunaResume();
  void CancelPendingLoad();

  State adventureState_ = State::Closed;
  std::string message_;
  std::shared_ptr<AdventureChoice> lastChoice_;
  std::string shownImageId_;
  bool hasShownScreen_ = false;
  bool initialised_ = false;
  bool screenStatRunning_ = false;
  platform::RoutineHandle loadRoutine_ = 0;
  platform::RoutineHandle exitRoutine_ = 0;
  platform::EventSubscription<bool> saunaOpen_;
  platform::Ref<Warrior> followedFighter_;
  int followedDeathToken_ = 0;

  static inline platform::Ref<AdventureManager> instance_;
  static inline std::unique_ptr<Content> content_;
};

inline constexpr std::string_view ToString(AdventureManager::State value) {
  constexpr std::array<std::string_view, 6> kNames{"Closed", "Adventure", "CombatPreview", "Levelup", "Aging", "Healing"};
  return detail::EnumName(kNames, static_cast<int>(value));
}

}  // namespace kelvard
