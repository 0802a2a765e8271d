/*
 * Takes numbered screenshots when a key is released, or at intervals that the key turns on and
 * off. Start reads the stored counter, Update decides when to shoot, and TakeScreenshot builds the
 * path, makes the folder and captures. The counter moves on and is saved only after a capture that
 * succeeded, so a failed one leaves its number for the next try.
 */
#include "presentation/ScreenshotUtility.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "core/GameVersion.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Log.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/engine/Time.h"
#include "platform/os/Config.h"
#include "platform/storage/PlayerSettings.h"

namespace kelvard {

KELVARD_COMPONENT(ScreenshotUtility);

namespace {

// A name from a scene must not reach outside the folder: only plain characters stay.
std::string SafeBaseName(const std::string& name) {
  std::string out;
  for (const char c : name) {
    // The cast matters because isalnum is undefined for the negative values a plain char may have.
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') out.push_back(c);
  }
  return out.empty() ? ScreenshotUtility::kDefaultBaseName : out;
}

}  // namespace

std::filesystem::path ScreenshotUtility::Folder() {
  std::string setting = platform::Config::Current().Get(kFolderSetting);
  const std::filesystem::path userData = platform::Application::persistentDataPath();
  if (setting.empty()) return userData / kDefaultFolder;
  const std::filesystem::path folder(setting);
  // A relative setting is a folder inside the user data folder.
  return folder.is_absolute() ? folder : userData / folder;
}

std::filesystem::path ScreenshotUtility::NextFile() const {
  return Folder() / (SafeBaseName(fileBaseName) + "_" + std::to_string(counter) + ".png");
}

void ScreenshotUtility::TakeScreenshot() {
  const std::filesystem::path file = NextFile();
  if (GameVersion::ShouldDebug()) platform::Debug::Log("Attempting to save " + file.string());
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  // The error code is tested rather than the return value, which is also false when the folder
  // already exists.
  if (error) {
    platform::Debug::LogError("Cannot make the screenshot folder " + file.parent_path().string() + ": " +
                              error.message());
    return;
  }
  // A supersize of 0 or less from the scene counts as 1.
  if (!platform::ScreenCapture::CaptureScreenshot(file.string(), std::max(1, supersize))) {
    platform::Debug::LogError("The screenshot " + file.filename().string() + " could not be taken");
    return;
  }
  ++counter;
  // Saved at once, so that the next run does not start again at a number already used.
  platform::PlayerSettings::SetInt(kCountKey, counter);
}

void ScreenshotUtility::Start() { counter = platform::PlayerSettings::GetInt(kCountKey, 0); }

void ScreenshotUtility::Update() {
  if (platform::Input::GetKeyUp(screenshotKey)) {
    if (repeat) {
      // In repeat mode the key takes no picture itself; it only starts or pauses the series.
      isRepeating = !isRepeating;
    } else {
      TakeScreenshot();
    }
  }
  if (repeat && isRepeating) {
    // The first picture comes after a full interval, not at the key. The timer keeps its value
    // during a pause: stopped at 3 of 5 seconds, the series needs about 2 more when it resumes.
    timer += platform::Time::deltaTime;
    if (timer > repeatInterval) {
      TakeScreenshot();
      timer = 0.0f;
    }
  }
}

void ScreenshotUtility::ApplyFields(const platform::SceneFields& fields) {
  fields.GetEnum("screenshotKey", screenshotKey);
  fields.Get("fileBaseName", fileBaseName);
  fields.Get("supersize", supersize);
  fields.Get("repeat", repeat);
  fields.Get("repeatInterval", repeatInterval);
}

}  // namespace kelvard
