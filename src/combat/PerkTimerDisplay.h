#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Tween.h"

namespace platform {
class TextMesh;
}

namespace kelvard {

class Perk;
class ScreenAnchor;
class Warrior;

// One timed perk of a fighter on the arena's screen: its effect text and a bar
// that shrinks as its time runs out; it slides in while the perk is active.
class PerkTimerDisplay : public platform::Component {
 public:
  static constexpr float kSlideSeconds = 0.35f;

  platform::Ref<platform::GameObject> fill;
  platform::Ref<platform::GameObject> root;
  platform::Ref<platform::TextMesh> text;
  platform::Vector3 hideOffset{-1.6f, 0.0f, 0.0f};
  platform::Ref<ScreenAnchor> anchor;
  platform::Ref<Warrior> warrior;
  // The perk shown, by id: the fighter holds one perk of each id.
  std::string perkId;
  platform::Vector3 showPos;
  platform::Vector3 hidePos;
  bool visible = false;

  void Init(Warrior& fighter, const Perk& shownPerk);
  void Reveal();
  void Hide();
  void HandlePerkActivationChanged(const Perk& changedPerk, const Warrior* owner);
  // The fighter's own perk object shown; none when the fighter is gone.
  const Perk* perk() const;
  // The bar's share for the perk at this moment; none for a condition without a clock.
  float FillFor(const Perk& shown) const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;
  ~PerkTimerDisplay() override;

 private:
  void MoveRoot(platform::Vector3 target, platform::Ease ease);
  int activationToken_ = 0;
  platform::TweenHandle move_;
};

}  // namespace kelvard
