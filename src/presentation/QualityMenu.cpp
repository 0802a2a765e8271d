/*
 * Lets the player step the quality level up or down or have it chosen from the device's figures.
 * Three values take part: the level in force, the level stored in the player settings, and
 * targetQuality, the one the menu shows. A step goes through ChangeTo, which either applies the
 * target at once or only stores it for the next start. The restart notice stands for a stored
 * level that differs from the one in force. Other components learn of a change through
 * OnQualityChange.
 */
#include "presentation/QualityMenu.h"

#include <algorithm>
#include <array>

#include "core/GameVersion.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Trace.h"
#include "platform/gui/TextMesh.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/GenericButton.h"
#include "presentation/ModalDialogManager.h"

namespace kelvard {

KELVARD_COMPONENT(QualityMenu);

platform::Event<> QualityMenu::OnQualityChange;

namespace {

const char* Bool(bool v) { return v ? "True" : "False"; }

// Each threshold is (at most, level): the first bound the value does not
// exceed caps the level.
template <std::size_t N>
int Cap(int level, int value, const std::array<std::pair<int, int>, N>& bounds) {
  // A figure of 0 or less caps nothing, so a value the device does not report cannot lower the
  // level.
  if (value <= 0) return level;
  // The bounds must ascend, as the first match ends the search: a system memory of 1200 passes
  // 1024, meets 1300 and caps the level at 3.
  for (const auto& [bound, cap] : bounds) {
    if (value <= bound) return std::min(level, cap);
  }
  return level;
}

void TraceLevel(int level, const char* suffix = "") {
  if (!platform::Trace::Enabled()) return;
  platform::Trace::Line("quality: " + std::to_string(level) + " " + platform::QualitySettings::Name(level) + suffix);
}

}  // namespace

QualityMenu::DeviceCapabilities QualityMenu::DeviceCapabilities::Current() {
  DeviceCapabilities d;
  d.systemMemorySize = platform::SystemInfo::systemMemorySize();
  d.graphicsMemorySize = platform::SystemInfo::graphicsMemorySize();
  d.maxTextureSize = platform::SystemInfo::maxTextureSize();
  d.processorCount = platform::SystemInfo::processorCount();
  d.processorFrequency = platform::SystemInfo::processorFrequency();
  // The desktop renderer always draws shadows and renders on its own thread.
  d.graphicsMultiThreaded = true;
  d.supportsShadows = true;
  return d;
}

int QualityMenu::AutoQualityFor(const DeviceCapabilities& d) {
  // Starts from the highest automatic level and only ever goes down, so the weakest figure decides
  // and the order of the checks does not matter. A device beyond all bounds but with two
  // processors ends at 3.
  int level = 4;
  level = Cap<5>(level, d.systemMemorySize, {{{386, 0}, {512, 1}, {1024, 2}, {1300, 3}, {1600, 4}}});
  level = Cap<4>(level, d.graphicsMemorySize, {{{128, 0}, {255, 1}, {385, 2}, {511, 3}}});
  if (!d.graphicsMultiThreaded) level = std::min(level, 3);
  level = Cap<3>(level, d.maxTextureSize, {{{2048, 0}, {4096, 2}, {8192, 3}}});
  if (d.processorCount == 1) {
    level = std::min(level, 1);
  } else if (d.processorCount == 2 || d.processorCount == 3) {
    level = std::min(level, 3);
  }
  level = Cap<5>(level, d.processorFrequency, {{{900, 0}, {1100, 1}, {1300, 2}, {1500, 3}, {1800, 4}}});
  if (!d.supportsShadows) level = std::min(level, 1);
  return level;
}

int QualityMenu::GetAutoQuality() {
  const DeviceCapabilities d = DeviceCapabilities::Current();
  const int level = AutoQualityFor(d);
  if (GameVersion::ShouldDebug()) {
    platform::Debug::Log("Autodetected quality: " + std::to_string(level) +
                         " systemMemorySize: " + std::to_string(d.systemMemorySize) +
                         " graphicsMemorySize: " + std::to_string(d.graphicsMemorySize) +
                         " graphicsMultiThreaded: " + Bool(d.graphicsMultiThreaded) +
                         " maxTextureSize: " + std::to_string(d.maxTextureSize) +
                         " processorCount: " + std::to_string(d.processorCount) +
                         " processorFrequency: " + std::to_string(d.processorFrequency) +
                         " supportsShadows: " + Bool(d.supportsShadows));
  }
  return level;
}

int QualityMenu::QualityLevel() { return platform::QualitySettings::GetQualityLevel(); }

int QualityMenu::QualityLevelCount() { return platform::QualitySettings::levelCount(); }

std::string QualityMenu::QualityLevelName(int level) { return platform::QualitySettings::Name(level); }

// Gives -1 when nothing is stored, which is no level. A stored number outside the existing levels
// is clamped to one of them.
int QualityMenu::StoredLevel() {
  if (!platform::PlayerSettings::HasKey(kQualityLevelKey)) return -1;
  return platform::QualitySettings::Clamp(platform::PlayerSettings::GetInt(kQualityLevelKey));
}

void QualityMenu::SetQuality(int level) {
  level = platform::QualitySettings::Clamp(level);
  // Returns without storing or announcing anything when the level is in force already, which is
  // why ChangeTo and AutoDetect write the key themselves.
  if (level == QualityLevel()) return;
  platform::QualitySettings::SetQualityLevel(level, false);
  platform::PlayerSettings::SetInt(kQualityLevelKey, QualityLevel());
  TraceLevel(QualityLevel());
  // Raised last, so listeners that read the level, such as the material changer, find the new one.
  OnQualityChange.Raise();
}

// Above the limit each change needs a restart, even a step down; at or below it only a target
// beyond the limit does. Leaving the first level past the limit therefore needs one in either
// direction, while moves among the lower levels apply at once.
bool QualityMenu::NeedsRestart(int inForce, int target) {
  if (inForce > kLastLevelWithoutRestart) return inForce != target;
  return target > kLastLevelWithoutRestart;
}

void QualityMenu::Start() {
  ShowNotice(false);
  // Must come before the text and button updates, which both read targetQuality.
  targetQuality = QualityLevel();
  UpdateText();
  UpdateButtons();
}

void QualityMenu::OnEnable() {
  for (const auto& button : {minusButton, plusButton, autoButton, closeButton}) {
    if (!button) continue;
    const int token = button->OnButtonPress.Add([this](GenericButton& sender) { ButtonPress(sender); });
    // The token is kept with its button so that OnDisable can remove exactly this handler, which
    // captures this and must not be called after the menu is gone.
    subscriptions_.emplace_back(button, token);
  }
  // The automatic choice is offered on phones (the Android branch is ours).
  if (autoButton) autoButton->gameObject().SetActive(true);
}

void QualityMenu::OnDisable() {
  for (auto& [button, token] : subscriptions_) {
    // The button may have been destroyed before the menu is disabled, hence the check.
    if (button) button->OnButtonPress.Remove(token);
  }
  subscriptions_.clear();
}

void QualityMenu::ButtonPress(GenericButton& button) {
  // All buttons share this handler, so the sender is told apart by its address.
  if (plusButton.get() == &button) {
    Higher();
  } else if (minusButton.get() == &button) {
    Lower();
  } else if (autoButton.get() == &button) {
    AutoDetect();
    UpdateButtons();
  } else if (closeButton.get() == &button) {
    Close();
  }
}

void QualityMenu::Higher() {
  // Steps count from the target, not from the level in force, so repeated presses move on even
  // while a restart is pending.
  if (targetQuality >= QualityLevelCount() - 1) {
    UpdateButtons();
    return;
  }
  ChangeTo(targetQuality + 1);
}

void QualityMenu::Lower() {
  if (targetQuality <= 0) {
    UpdateButtons();
    return;
  }
  ChangeTo(targetQuality - 1);
}

void QualityMenu::Close() {
  if (auto* dialogs = ModalDialogManager::Instance()) {
    dialogs->ShowPopup("QUIT", "Are you sure you want to quit?", "QUIT", [] { platform::Application::Quit(); }, "Cancel",
                       {});
  }
  UpdateButtons();
}

void QualityMenu::ChangeTo(int target) {
  targetQuality = platform::QualitySettings::Clamp(target);
  if (NeedsRestart(QualityLevel(), targetQuality)) {
    // Only the stored level changes here. It then differs from the level in force, so
    // UpdateButtons below leaves the notice showing.
    platform::PlayerSettings::SetInt(kQualityLevelKey, targetQuality);
    ShowNotice(true);
    TraceLevel(targetQuality, " after restart");
  } else {
    ShowNotice(false);
    SetQuality(targetQuality);
    // Also when it was in force already: a target chosen and taken back
    // leaves the stored level equal to the one shown.
    platform::PlayerSettings::SetInt(kQualityLevelKey, targetQuality);
  }
  UpdateText();
  UpdateButtons();
}

void QualityMenu::AutoDetect() {
  SetQuality(GetAutoQuality());
  platform::PlayerSettings::SetInt(kQualityLevelKey, QualityLevel());
  targetQuality = QualityLevel();
  UpdateText();
  // SetQuality raises the event only for a real change; this call also covers a detected level
  // that was in force already. After a real change listeners run twice, so they must bear a
  // repeat.
  OnQualityChange.Raise();
}

void QualityMenu::UpdateButtons() {
  // The buttons follow the target, so minus disappears at 0 and plus at the last level of several,
  // even before a restart brings that level into force.
  if (minusButton) minusButton->gameObject().SetActive(targetQuality > 0);
  if (plusButton) plusButton->gameObject().SetActive(targetQuality == 0 || targetQuality != QualityLevelCount() - 1);
  // Nothing waits for a restart once the level in force is the stored one.
  if (StoredLevel() == QualityLevel()) ShowNotice(false);
}

void QualityMenu::UpdateText() {
  // Names the chosen target, which may still be waiting for a restart.
  if (currentText) currentText->text = "Quality: " + QualityLevelName(targetQuality);
}

void QualityMenu::ShowNotice(bool shown) {
  if (notification) notification->SetActive(shown);
}

void QualityMenu::ApplyFields(const platform::SceneFields& fields) {
  if (auto* b = fields.ComponentRef<GenericButton>("minusButton")) minusButton = b;
  if (auto* b = fields.ComponentRef<GenericButton>("plusButton")) plusButton = b;
  if (auto* b = fields.ComponentRef<GenericButton>("autoButton")) autoButton = b;
  if (auto* b = fields.ComponentRef<GenericButton>("closeButton")) closeButton = b;
  if (auto* o = fields.ObjectRef("notification")) notification = o;
  if (auto* t = fields.ComponentRef<platform::TextMesh>("currentText")) currentText = t;
}

}  // namespace kelvard
