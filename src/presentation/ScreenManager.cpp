/*
 * Gives immediate-mode screens a common skin, font size and brightness tint, and hides the 3D
 * world or scrolls lists for them. Awake publishes the instance and reads the saved font scale and
 * brightness. SetGUISkin then loads the skin when its name differs from the wanted one and passes
 * the scale on to its styles through SetFontScale. The scrolling helper relies on the pointer
 * state that the routine started in OnEnable records at the end of each frame. The hidden camera
 * and its far plane are static, so they do not depend on one manager.
 */
#include "presentation/ScreenManager.h"

#include <charconv>
#include <cmath>

#include "core/Game.h"
#include "core/GameVersion.h"
#include "platform/engine/Application.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/gui/GUI.h"
#include "platform/storage/PlayerSettings.h"
#include "presentation/PostProcessingController.h"

namespace kelvard {

KELVARD_COMPONENT(ScreenManager);

ScreenManager::RenderLock ScreenManager::RenderOnGUI;

namespace {

// Shortest text that reads back as the same float ("1000", "0.4").
std::string FormatNumber(float value) {
  // The shortest form of a float fits well within 32 characters. to_chars writes no terminator, so
  // the string ends at result.ptr.
  char buf[32];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

// Named styles that take the common font size besides label and button; one the skin does not have
// is skipped.
constexpr const char* kStyleNames[] = {"adventureText", "title", "btn_8x1", "button8x1black_selected",
                                       "button10x1black"};

}  // namespace

// Writing false raises the count to 1 and stops drawing, a second false returns early, and one
// true brings the count back to 0 and drawing back on.
ScreenManager::RenderLock& ScreenManager::RenderLock::operator=(bool render) {
  if (render == render_) return *this;
  if (render) {
    lockCount_ = lockCount_ - 1 < 0 ? 0 : lockCount_ - 1;
  } else {
    ++lockCount_;
  }
  render_ = lockCount_ == 0;
  return *this;
}

float ScreenManager::DefaultFontScale() {
  if (platform::Application::platformName() == "iOS") {
    return platform::SystemInfo::deviceModel().find("iPad") != std::string::npos ? defaultFontScaleiPad
                                                                                  : defaultFontScaleiPhone;
  }
  return defaultFontScale;
}

void ScreenManager::Awake() {
  instance_ = platform::Ref<ScreenManager>(*this);
  // The lock is static, so one still held from before is released here.
  RenderOnGUI = true;
  currentFontScale = platform::PlayerSettings::GetFloat(fontScaleSaveKey, DefaultFontScale());
  // The GUI starts from the saved brightness, as the world's filter does, so
  // both agree after a restart.
  brightnessTint = PostProcessingController::CurrentBrightnessTint(platform::PlayerSettings::GetFloat(
      PostProcessingController::brightnessKey, PostProcessingController::kDefaultBrightness));
}

void ScreenManager::Start() {
  using platform::Screen;
  using platform::ScreenOrientation;
  Screen::autorotateToPortrait = false;
  Screen::autorotateToPortraitUpsideDown = false;
  Screen::autorotateToLandscapeLeft = true;
  Screen::autorotateToLandscapeRight = true;
  // The flags above only govern later turns of the device; a screen that is upright now has to be
  // turned explicitly.
  if (Screen::orientation == ScreenOrientation::Portrait || Screen::orientation == ScreenOrientation::PortraitUpsideDown) {
    Screen::orientation = ScreenOrientation::LandscapeLeft;
  }
  platform::Application::targetFrameRate = targetFrameRate;
}

void ScreenManager::OnEnable() {
  brightness_ = platform::EventSubscription<float>(PostProcessingController::OnBrightnessChanged, [this](float b) {
    brightnessTint = PostProcessingController::CurrentBrightnessTint(b);
  });
  // OnDisable leaves the routine's handle in place, so a routine from an earlier enabling is
  // stopped first and only one records the pointer.
  if (pointerRoutine_ != 0) StopRoutine(pointerRoutine_);
  pointerRoutine_ = StartRoutine(TrackPointer());
}

void ScreenManager::OnDisable() { brightness_.Reset(); }

platform::Routine ScreenManager::TrackPointer() {
  // After the GUI pass, so that a drag measured while drawing compares this
  // frame's pointer with the last frame's.
  while (true) {
    co_await platform::EndOfFrame();
    if (platform::Input::GetMouseButton(0)) {
      lastMousePos = platform::Input::mousePosition();
      wasMouseDownLastFrame = true;
    } else {
      wasMouseDownLastFrame = false;
    }
  }
}

void ScreenManager::SetGUISkin() {
  if (ScreenManager* sm = Instance()) {
    sm->SetSkin();
    return;
  }
  if (platform::Debug::isDebugBuild()) {
    platform::Debug::Log("Null ScreenManager instance at " + std::string(ToString(Game::Instance()->State())));
  }
}

// While the skin has the wanted name this only assigns it, so a new lookupSkin takes effect at the
// next call. When neither the wanted skin nor the fallback loads, the skin held before stays in
// use.
void ScreenManager::SetSkin() {
  if (guiSkin && guiSkin->name == lookupSkin) {
    platform::GUI::skin = guiSkin;
    return;
  }
  if (platform::Debug::isDebugBuild()) platform::Debug::Log("Setting gui skin to " + lookupSkin);
  auto loaded = platform::GUISkin::Load("GuiSkins/" + lookupSkin);
  if (!loaded) {
    platform::Debug::Log("Could not find guiskin " + lookupSkin + ", using default");
    loaded = platform::GUISkin::Load(std::string("GuiSkins/") + kFallbackSkin);
  }
  if (loaded) {
    guiSkin = std::move(loaded);
    // A newly loaded skin has its own font sizes, so the current scale has to be applied to it
    // again.
    SetFontScale(currentFontScale);
  }
  platform::GUI::skin = guiSkin;
}

// Clamps and stores the scale, then works out the size in pixels, rounded up: 0.03 on a screen 768
// high is 23.04 and gives 24. The size follows a change of screen height only when this is called
// again.
void ScreenManager::SetFontScale(float scale) {
  currentFontScale = platform::math::Clamp(scale, minFontScale, maxFontScale);
  platform::PlayerSettings::SetFloat(fontScaleSaveKey, currentFontScale);
  // The scale is a float: 0.025 x 1080 must give 27, not 28.
  const double pixels = static_cast<double>(currentFontScale) * platform::Screen::height;
  fontSize = static_cast<int>(std::ceil(pixels - 1e-4));
  if (GameVersion::ShouldDebug()) platform::Debug::Log("ScreenManager fontsize: " + std::to_string(fontSize));
  // Without a skin the scale is still kept and saved; SetSkin applies it once one is loaded.
  if (!guiSkin) return;
  guiSkin->label.fontSize = fontSize;
  guiSkin->button.fontSize = fontSize;
  for (const char* name : kStyleNames) {
    if (platform::GUIStyle* style = guiSkin->FindStyle(name)) style->fontSize = fontSize;
  }
}

void ScreenManager::IncreaseFontScale() { SetFontScale(currentFontScale + fontScaleStep); }

void ScreenManager::DecreaseFontScale() { SetFontScale(currentFontScale - fontScaleStep); }

platform::Color ScreenManager::GuiColor(platform::Color color) const { return color * brightnessTint; }

void ScreenManager::HideWorld() {
  platform::Camera* cam = platform::Camera::main();
  if (!cam) {
    if (platform::Debug::isDebugBuild()) platform::Debug::LogWarning("No main camera to hide!");
    return;
  }
  // A second call for the same camera must stop here, or the shortened far plane would be stored
  // as the one to restore.
  if (hiddenCam_ == cam) return;
  platform::Debug::Log("Hide world from cam " + cam->gameObject().name + " " + FormatNumber(cam->farClipPlane));
  hiddenCam_ = platform::Ref<platform::Camera>(*cam);
  hiddenFarClipPlane_ = cam->farClipPlane;
  // The camera keeps drawing, but only a slice 0.1 deep in front of its near plane, which leaves
  // the world out.
  cam->farClipPlane = cam->nearClipPlane + 0.1f;
}

void ScreenManager::ShowWorld() {
  if (!hiddenCam_) {
    if (GameVersion::ShouldDebug()) platform::Debug::LogWarning("No main camera to show!");
    return;
  }
  if (GameVersion::ShouldDebug()) {
    platform::Debug::Log("Show world with cam " + hiddenCam_->gameObject().name + " " + FormatNumber(hiddenFarClipPlane_));
  }
  hiddenCam_->farClipPlane = hiddenFarClipPlane_;
  // Emptying the reference makes IsWorldHidden false and lets HideWorld work on this camera again.
  hiddenCam_ = nullptr;
}

// Returns the scroll position after this frame's drag, changing y alone. Without a held button, or
// with the pointer outside the area, the old position comes back unclamped.
platform::Vector2 ScreenManager::GetScrollPos(platform::Vector2 oldScrollPos, platform::Rect area,
                                              platform::Vector2 /*oldMousePos*/, float contentHeight) {
  if (!platform::Input::GetMouseButton(0)) return oldScrollPos;
  const platform::Vector3 pointer = platform::Input::mousePosition();
  // The pointer's y counts from the bottom and the area's from the top: on a screen 1080 high, a
  // pointer at 1000 is at 80 in the GUI.
  const float guiY = static_cast<float>(platform::Screen::height) - pointer.y;
  const bool inside = area.x < pointer.x && pointer.x < area.x + area.width && area.y < guiY && guiY < area.y + area.height;
  if (!inside) return oldScrollPos;

  float y = oldScrollPos.y;
  const ScreenManager* sm = Instance();
  // On the first frame of a press the last position belongs to an earlier touch and would make the
  // list jump. After that, moving the pointer up from 300 to 320 scrolls 20 further down the
  // content.
  if (sm && sm->wasMouseDownLastFrame) y += pointer.y - sm->lastMousePos.y;
  // The lower bound is tested first: content shorter than the area gives the
  // negative difference whenever y >= 0.
  if (y < 0) {
    y = 0;
  } else if (y > contentHeight - area.height) {
    // The furthest position shows the end of the content: 1000 of content in an area 400 high
    // stops at 600.
    y = contentHeight - area.height;
  }
  return {oldScrollPos.x, y};
}

// Projects two opposite corners of the box and spans the rectangle between them, with y counted
// from the bottom as for screen points. Without a main camera the rectangle is empty.
platform::Rect ScreenManager::BoundsToScreenRect(const platform::Bounds& bounds) {
  const platform::Camera* cam = platform::Camera::main();
  if (!cam) return {};
  const platform::Vector3 a = cam->WorldToScreenPoint(bounds.center - bounds.extents);
  const platform::Vector3 b = cam->WorldToScreenPoint(bounds.center + bounds.extents);
  if (platform::Debug::isDebugBuild()) platform::Debug::Log(a.ToString() + " " + b.ToString());
  return {a.x, a.y, b.x - a.x, b.y - a.y};
}

void ScreenManager::ApplyFields(const platform::SceneFields& fields) {
  fields.Get("targetFrameRate", targetFrameRate);
  // This size lasts only until SetFontScale works out its own from the scale.
  fields.Get("fontSize", fontSize);
  fields.Get("lookupSkin", lookupSkin);
  fields.Get("brightnessTint", brightnessTint);
}

}  // namespace kelvard
