#pragma once

#include <functional>

#include "core/Gamestate.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace kelvard {

// The game-wide pause flag and game state, on the persistent "GameManager".
class Game : public platform::Component {
 public:
  using GamestateHandler = std::function<void(Gamestate)>;

  static platform::Event<bool> OnPauseGame;
  static platform::Event<Gamestate> OnStateChange;

  // Whether pausing also pauses all audio.
  bool pauseSounds = true;

  // The recorded instance; found or made on demand.
  static Game* Instance();
  static bool IsPaused() { return isPaused; }
  static void SetIsPaused(bool paused);

  void SetPause(bool doPause);
  Gamestate State() const { return state; }
  void SetState(Gamestate value);

  void Awake() override;
  void OnEnable() override;
  void OnApplicationQuit() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  Gamestate state = Gamestate::Undefined;

  static inline platform::Ref<Game> instance_;
  static inline bool isPaused = false;
};

}  // namespace kelvard
