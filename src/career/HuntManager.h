#pragma once

#include <optional>
#include <string>
#include <vector>

#include "career/ButtonSubscriptions.h"
#include "career/Hunt.h"
#include "career/HuntingEntryPoint.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/ObjectTemplate.h"
#include "platform/engine/Ref.h"
#include "platform/fx/ParticleSystem.h"
#include "platform/gui/TextMesh.h"
#include "platform/tween/Tween.h"
#include "presentation/GenericButton.h"

namespace kelvard {

// The hunt screen of a region scene: the spot's hunt as a column of outcome
// cards with their chances, what is still missing, and the buttons to hunt,
// unlock, get more currency or leave. A hunt pays, draws one outcome by
// weight, reveals the cards one by one up to the winner and removes the spot.
class HuntManager : public platform::Component {
 public:
  enum class HuntState : int { Undefined = 0, Main = 1, Hunting = 2, ShowRewards = 3 };

  static constexpr int kDescriptionLineLength = 32;
  static constexpr float kCardSpacing = 0.5f;

  // The scene's hunting spots; every spot of the scene when none are set
  // (a template cannot name the objects of the scene it is placed in).
  std::vector<platform::Ref<platform::GameObject>> entryPointObjects;
  std::vector<platform::Ref<HuntingEntryPoint>> entrypoints;
  platform::Ref<GenericButton> cancelButton, huntButton, okButton;
  platform::Ref<GenericButton> unlockButton, getMoreButton;  // optional
  platform::Ref<platform::TextMesh> titleText, descriptionText, availableTitle;
  platform::ObjectTemplate huntResultObjectPrefab;
  platform::Ref<platform::ParticleSystem> rewardParticles;
  bool isOpen = false;
  platform::Ref<platform::Camera> huntCamera;
  platform::Ref<platform::GameObject> rewardObjectsPosition;
  platform::Ref<platform::GameObject> okButtonPosition, okButtonRestPosition;
  platform::Ref<platform::GameObject> menuObject;
  HuntState state = HuntState::Undefined;
  platform::Ref<platform::Camera> previousCamera;
  std::vector<platform::Ref<platform::GameObject>> huntResultsObjects;
  std::optional<kelvard::Hunt> currentHunt;
  // Held weakly: a spot that was hunted is destroyed.
  platform::Ref<HuntingEntryPoint> currentEntryPoint;

  void Activate(HuntingEntryPoint& spot);
  void CreateHunt();
  void UpdateState();
  void SetCurrentActive();
  void CheckActivations();
  void Hunt();
  void Close();
  void Unlock();
  void OnStoreClosed();

  // The winning outcome for a draw r in [0, total]: the first whose running
  // sum of weights is greater than r; outcome 0 when none is.
  static int PickOutcome(const kelvard::Hunt& hunt, float r);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void ButtonPress(GenericButton& button);
  platform::Routine Reveal(int winner);
  void StopReveal();
  static void SetShown(const platform::Ref<GenericButton>& button, bool shown);
  static void SetShown(const platform::Ref<platform::TextMesh>& text, bool shown);
  static void SetCaption(const platform::Ref<GenericButton>& button, const std::string& caption);
  void PlaceOkButtonAtRest();

  ButtonSubscriptions buttons_;
  platform::EventSubscription<> storeClosed_;
  platform::RoutineHandle reveal_ = 0;
  bool revealing_ = false;
  platform::TweenHandle okButtonMove_;
};

}  // namespace kelvard
