#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "presentation/CameraHighlightPosition.h"

namespace platform {
class Camera;
}

namespace kelvard {

// The title scene's camera tour: it shows each viewpoint for a while, then
// moves on, without end. The first viewpoint opens the tour (above the
// lowest quality level); later ones are placed at random from the cosmetic
// stream, so the tour never changes a seeded game.
class MainMenuCamera : public platform::Component {
 public:
  using Position = platform::Ref<CameraHighlightPosition>;

  std::vector<Position> positions;  // set in the scene
  Position firstPosition;
  bool randomize = true;
  int positionIndex = -1;
  float showTimer = 0.0f;
  Position current;

  // The tour of the title scene while its camera is enabled, or null.
  static MainMenuCamera* Instance() { return instance_.get(); }
  static void RegisterLocation(CameraHighlightPosition& position);

  // The tour as it stands (the viewpoints in their order).
  const std::vector<Position>& tour() const { return _positions; }

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void Register(CameraHighlightPosition& position);
  void StartPosition(CameraHighlightPosition& position);
  void ShowPosition(CameraHighlightPosition& position);
  void MoveOn();
  platform::Camera* OwnCamera() const;

  std::vector<Position> _positions;
  bool started_ = false;
  bool firstShown_ = false;
  static inline platform::Ref<MainMenuCamera> instance_;
};

}  // namespace kelvard
