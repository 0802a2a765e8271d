#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"

namespace platform {
class TextMesh;
}

namespace kelvard {

class GenericButton;

// Graphics quality: the automatic choice from the device's capabilities,
// applying a level to the engine, and the quality board of the title screen
// (lower, higher, automatic and close buttons, the level's name and the
// restart notice).
class QualityMenu : public platform::Component {
 public:
  // What the automatic level is chosen from; a value of 0 or less is unknown
  // and lowers nothing.
  struct DeviceCapabilities {
    int systemMemorySize = 0;    // MB
    int graphicsMemorySize = 0;  // MB
    bool graphicsMultiThreaded = true;
    int maxTextureSize = 0;
    int processorCount = 0;
    int processorFrequency = 0;  // MHz
    bool supportsShadows = true;

    static DeviceCapabilities Current();
  };

  static constexpr const char* kQualityLevelKey = "quality_level";
  // Levels above this one carry the costly changes a restart applies.
  static constexpr int kLastLevelWithoutRestart = 3;

  // Raised after the level in force changed.
  static platform::Event<> OnQualityChange;

  platform::Ref<GenericButton> minusButton;
  platform::Ref<GenericButton> plusButton;
  platform::Ref<GenericButton> autoButton;
  platform::Ref<GenericButton> closeButton;
  platform::Ref<platform::GameObject> notification;  // the restart notice
  platform::Ref<platform::TextMesh> currentText;
  int targetQuality = 0;

  // 0 … 4 for this device.
  static int GetAutoQuality();
  static int AutoQualityFor(const DeviceCapabilities& device);
  // Applies a level now without the costly changes (kept within the levels
  // there are), stores it and raises OnQualityChange; the level in force
  // changes nothing.
  static void SetQuality(int level);
  // Whether going from the level in force to the target waits for a restart.
  static bool NeedsRestart(int inForce, int target);

  // The engine's quality levels, lowest first.
  static int QualityLevel();
  static int QualityLevelCount();
  static std::string QualityLevelName(int level);
  // The level stored for the next start (clamped), or -1 when none is.
  static int StoredLevel();

  void AutoDetect();
  void ButtonPress(GenericButton& button);

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void ApplyFields(const platform::SceneFields& fields) override;

 private:
  void Lower();
  void Higher();
  void Close();
  void ChangeTo(int target);
  void UpdateButtons();
  void UpdateText();
  void ShowNotice(bool shown);

  std::vector<std::pair<platform::Ref<GenericButton>, int>> subscriptions_;
};

}  // namespace kelvard
