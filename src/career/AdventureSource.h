#pragma once

#include <memory>

#include "career/AdventureEntryPoint.h"
#include "career/AdventureScreen.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace platform {
class TextMesh;
}

namespace kelvard {

// The marker of an offered adventure on a map slot: its label names the
// adventure, and the avatar's arrival or a tap on it starts it.
class AdventureSource : public platform::Component {
 public:
  // The label child the templates name this way.
  static constexpr const char* kLabelName = "Label";
  static constexpr const char* kTag = "AdventureSource";

  std::shared_ptr<AdventureScreen> screen;
  AdventureEntryPoint entryPoint;
  platform::Ref<platform::TextMesh> textObject;

  // Takes the offer: the label shows its name, turned to the camera, with a
  // collider so that taps on the words reach the marker.
  void Init(const AdventureEntryPoint& offer, std::shared_ptr<AdventureScreen> firstScreen);
  void OnPlayerActivate();

  void Awake() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  platform::TextMesh* Label();
};

}  // namespace kelvard
