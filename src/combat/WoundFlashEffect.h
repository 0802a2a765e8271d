#pragma once

#include <cstdint>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Texture.h"

namespace kelvard {

class Warrior;

// A red glow along the screen edge of the fighter who was just wounded: the
// player's on the left, the opponent's on the right, fading in half a second.
class WoundFlashEffect : public platform::Component {
 public:
  static constexpr float flashDiminshSpeed = 2.0f;

  std::shared_ptr<const platform::Texture> textureOne;
  std::shared_ptr<const platform::Texture> textureTwo;
  float flashOne = 0.0f;
  float flashTwo = 0.0f;

  // A white picture whose alpha runs across its columns: opaque at the left
  // and clear at the right, or the other way round when inverse.
  static std::shared_ptr<const platform::Texture> MakeFadeTexture(int width, int height, bool inverse);

  void Combat_OnLoadCombat();

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnGUI() override;
  ~WoundFlashEffect() override;

 private:
  void StopFollowingFighters();
  int loadToken_ = 0;
  int woundTokenOne_ = 0;
  int woundTokenTwo_ = 0;
  platform::Ref<Warrior> one_;
  platform::Ref<Warrior> two_;
};

}  // namespace kelvard
