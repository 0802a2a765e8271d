#pragma once

#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"

namespace kelvard {

class CareerData;
class CharacterData;

// The root of every region scene. Its start loads the adventures and places
// the offer, switches the game to play, raises OnLoadHome (on which the rest
// of the scene sets itself up), records the region as the resume point,
// opens a pending level-up or a new character's introduction, sets the view
// distance and saves. While the scene runs it notes the first touch and puts
// a fallen avatar back on its spawn point.
class Home : public platform::Component {
 public:
  // The adventure that introduces a new character to the game.
  static constexpr int kIntroductionEntryPoint = 45;
  // How far below the avatar ground must lie, and where the ray starts above it.
  static constexpr float kFallRayLength = 20.0f;
  static constexpr float kFallRayLift = 1.0f;
  static constexpr float kGameStartedDelay = 3.0f;  // game time

  // The screen the root opens at its start (at most one).
  enum class StartScreen { None, LevelUp, Introduction };

  // Raised once per region scene start, after the offer is placed.
  static inline platform::Event<> OnLoadHome;

  // The avatar's spawn point; the remembered position in a region is an offset from it.
  platform::Ref<platform::GameObject> playerSpawnPos;
  // False when the scene starts; true from the first frame with a key or touch down.
  bool screenTapped = false;
  // The avatar; empty until SetGameStarted has run (the fall check waits for it).
  platform::Ref<platform::GameObject> playerTransform;

  static Home* Instance() { return instance_.get(); }

  // The view distance of the main camera at a graphics quality level.
  static float FarClipForQuality(int qualityLevel);
  // A character that has made no choice, has no experience and is level 1 has not begun its life.
  static bool IsNewCharacter(const CareerData& career, const CharacterData& character);
  // Layers 3 to 30 hold the walkable world.
  static int FallCheckMask();
  // Whether solid ground lies within reach below the avatar (its own colliders do not count).
  static bool HasGroundBelow(const platform::GameObject& avatar);

  // What the start opens on top of the region; the display opens nothing of its own then.
  StartScreen startScreen() const { return startScreen_; }
  bool OpensStartScreen() const { return startScreen_ != StartScreen::None; }

  void SetGameStarted();
  // Whether SetGameStarted has run in this scene (the region is set up and the avatar placed).
  bool hasGameStarted() const { return gameStarted_; }

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  StartScreen ChooseStartScreen() const;
  void OpenStartScreen();
  void FallCheck();

  StartScreen startScreen_ = StartScreen::None;
  bool gameStarted_ = false;
  // Where the figure last stood on ground: a figure that has not moved since
  // stands on the same ground, and the ray is not cast again.
  struct Footing {
    const platform::GameObject* figure = nullptr;
    platform::Vector3 position;
    platform::Quaternion rotation;
    bool operator==(const Footing&) const = default;
  };
  std::optional<Footing> grounded_;
  static inline platform::Ref<Home> instance_;
};

}  // namespace kelvard
