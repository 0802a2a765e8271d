#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/CombatHitDisplay.h"
#include "combat/CombatHitResolver.h"
#include "core/Gamestate.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "rules/Perk.h"

namespace platform {
class Collider;
class Text;
class TextMesh;
}  // namespace platform

namespace kelvard {

class AIWarrior;
class CharacterData;
class CombatCamera;
class CombatLocation;
class CombatSceneNameRenderer;
class CombatStats;
class CombatStatusDisplayText;
class CombatTutorial;
class HealthDisplay;
class Warrior;

// What the fight knows of the adventure behind it: the last choice's glory
// factor, glorious death, id and tags, and the open screen. Without an
// adventure overlay there is none of it.
struct CombatAdventureContext {
  bool hasOverlay = false;
  bool hasLastChoice = false;
  int choiceId = 0;
  float gloryCombat = 1.0f;
  bool isGlorious = false;
  TagList tags;
  // The open adventure screen's id; 0 when none.
  int screenId = 0;
};

// The fight controller of an arena scene: it stands both fighters up, runs the
// intro, steps both fighters (the player's first) and tests hits in every frame
// of play, ends the fight once and hands the game back to the adventure flow.
class Combat : public platform::Component {
 public:
  using AttackResult = CombatHitResolver::AttackResult;

  static constexpr const char* kTestArenaScene = "CombatProto";
  static constexpr float kContinueAfterSeconds = 20.0f;

  // ---- statics -------------------------------------------------------------------
  static Combat* Instance() { return instance_.get(); }
  // The opponent of the next or current fight; set by the adventure flow before the arena loads.
  static inline std::shared_ptr<CharacterData> opponent;
  // The fight's own state: Uninteractive before the first fight of the run, then Intro, Play, Over.
  static inline Gamestate state = Gamestate::Uninteractive;
  // Raised during set-up once the opponent stands; its subscriber builds the player's fighter.
  static platform::Event<> OnLoadCombat;

  // "Null the Test Opponent", who fights when no adventure has named an opponent.
  static std::shared_ptr<CharacterData> MakeTestOpponentData();

  // ---- links set on the scene object ----------------------------------------------
  platform::Ref<CombatCamera> combatCamera;
  platform::Ref<platform::Camera> guiCamera;
  platform::Ref<platform::GameObject> playerOnePos;
  platform::Ref<platform::GameObject> playerTwoPos;
  platform::Ref<platform::GameObject> gameOverOverlay;
  platform::Ref<platform::Text> statusTextObject;
  platform::Ref<platform::GameObject> touchToMouse;
  platform::Ref<platform::TextMesh> nameTextPlayerOne;
  platform::Ref<platform::TextMesh> nameTextPlayerTwo;
  platform::Ref<HealthDisplay> healthDisplayOne;
  platform::Ref<HealthDisplay> healthDisplayTwo;
  platform::Ref<CombatStatusDisplayText> statusDisplayText;
  platform::Ref<CombatHitDisplay> combatHitDisplay;
  platform::Ref<platform::GameObject> shieldSymbolOne;
  platform::Ref<platform::GameObject> shieldSymbolTwo;
  std::string defenseTexture;

  // ---- run-time state ----------------------------------------------------------------
  platform::Ref<Warrior> warriorOne;  // the player's fighter
  platform::Ref<Warrior> warriorTwo;  // the opponent's fighter
  std::vector<platform::Ref<CombatLocation>> locations;
  platform::Ref<CombatLocation> currentLocation;
  std::shared_ptr<CombatStats> stats;
  platform::Vector3 playerLastPos;
  float playerMovement = 0.0f;
  // Seconds of play.
  float combatTime = 0.0f;
  // Game time at which the fight ended; 0 from "Fight" until then.
  float combatEndedTime = 0.0f;
  platform::Rect startButtonPos;
  platform::Rect tipsButtonPos;
  // The arena title, made from the resource "SceneNameRender" at set-up.
  platform::Ref<CombatSceneNameRenderer> sceneNameRenderer;
  // The help pictures while "Help" shows them.
  platform::Ref<CombatTutorial> tutorialScreen;
  bool isQuitting = false;
  // Stands in for the adventure overlay (tests, developer scenes).
  std::optional<CombatAdventureContext> adventureOverride;
  // The text the status display shows after the fight ("Victory!", ...).
  std::string statusText;
  // The kind of the last deadly fall ("cliff", "platform", ...), for the status text.
  std::string lastFall;
  // The last exchange, as the hit display shows it.
  struct Exchange {
    CombatHitDisplay::HitResultType resultType = CombatHitDisplay::HitResultType::None;
    CombatHitDisplay::Winner winner = CombatHitDisplay::Winner::None;
    AttackType attackOne = AttackType::None;
    AttackType attackTwo = AttackType::None;
    float dominanceOne = 0.0f;
    float dominanceTwo = 0.0f;
  };
  Exchange lastExchange;
  // Landed blows of each fighter in this fight.
  int hitsByPlayer = 0;
  int hitsByOpponent = 0;

  // ---- operations ----------------------------------------------------------------------
  void StartCombat();
  void Quit();
  void OnWarriorDeath(Warrior& warrior);
  // The player's fighter, given by the player's controller; its death ends the fight too.
  void SetPlayerFighter(Warrior& fighter);
  Warrior* GetOther(const Warrior& warrior) const;
  static platform::Vector3 GetPositionAtTerrainLevel(platform::Vector3 position);
  static void Log(const std::string& text);
  // The adventure behind this fight: the override when set, else the adventure overlay's.
  CombatAdventureContext GetAdventureContext() const;
  static CombatAdventureContext ReadAdventureOverlay();

  // Hit detection and resolution.
  // Both fighters' reach tests of one frame of play, the player's first.
  void DetectHits();
  // A fighter fallen this far below the lower spawn point has fallen to its death.
  static constexpr float kFallDepth = 25.0f;
  void CatchFalls();
  void DetectHit(Warrior* attacker, Warrior* target, float distanceSquared);
  void Hit(const platform::Collider& collider);
  void ResolveHit(Warrior& killer, Warrior& victim);
  static AttackResult GetHitResult(const Warrior& killer, const Warrior& victim);
  static bool IsAutoDomination(AttackType attackerType, AttackType defenderType) {
    return CombatHitResolver::IsAutoDomination(attackerType, defenderType);
  }
  void RegisterHit(const Warrior& attacker, const Warrior& receiver, bool isDominance, float domDiff);
  void RegisterHit(const Warrior& attacker, const Warrior& receiver, const AttackResult& result) {
    RegisterHit(attacker, receiver, result.resultType == CombatHitDisplay::HitResultType::Dominance,
                result.dominationDifference);
  }

  // The end of the fight and its write-back.
  void EndCombat();
  int GetTotalCombatGlory() const;
  void ReportDeathAnalytics() const;
  void RegisterCollisionDeath(platform::GameObject& victim, const std::string& message);

  // The computer opponents of this fight (the player's too with the developer option).
  AIWarrior* opponentAI() const { return opponentAI_.get(); }
  AIWarrior* playerAI() const { return playerAI_.get(); }
  // The pause menu's debug switch of the computer opponent.
  void ToggleAI(bool isOn);
  // Lets a computer opponent's decisions drive the player's fighter too (the developer switch).
  void AddPlayerAI();

  ~Combat() override;

  // ---- component hooks -----------------------------------------------------------------
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnGUI() override;
  void OnApplicationPause(bool paused) override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void SetUp();
  void MakeArenaTitle();
  void FollowFightersOnDisplays();
  bool HelpCoversIntro() const;
  void ShowHelp();
  void MakeTestOpponent();
  void SetPlayerPositions();
  void PlaceOpponent();
  void ApplyPlaceCamera(const CombatLocation& place);
  void ContinueAfterCombat();
  void StepFighters();
  void StepPlay();
  void UpdateShieldSymbols();
  void DrawIntroGui();
  void DrawPlayGui();
  void DrawOverGui();
  void OnWoundPlayer();
  void OnWoundOpponent();
  void OnStartAttack(AttackType type);
  void UnsubscribeStatistics();
  void WriteBack(bool isVictory);
  void TraceOutcome(bool isVictory) const;
  static void CountAt(std::vector<int>& counts, int index);

  bool setUpDone_ = false;
  bool fightersStarted_ = false;
  int framesSinceSetUp_ = 0;
  platform::Ref<AIWarrior> opponentAI_;
  platform::Ref<AIWarrior> playerAI_;
  // Subscription tokens on the fighters' events (0: none).
  int deathTokenOne_ = 0;
  int deathTokenTwo_ = 0;
  int woundTokenOne_ = 0;
  int woundTokenTwo_ = 0;
  int attackTokenOne_ = 0;

  static inline platform::Ref<Combat> instance_;
};

}  // namespace kelvard
