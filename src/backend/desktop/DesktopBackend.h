#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <SDL.h>

#include "backend/desktop/DesktopInput.h"
#include "backend/desktop/GlHeaders.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Math.h"

namespace platform {

class FontLibrary;
class GuiRenderer;
class ImGuiGlRenderer;
class SceneRenderer;
class SdlMixerAudioDevice;
class TextureCache;

struct DesktopError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct DesktopOptions {
  int width = 1280;
  int height = 720;
  std::string title = "Kelvard";
  // Sleep to the application's target frame rate (60 when unset).
  bool pacing = true;
  bool audio = true;
  // Use SDL's offscreen driver when there is no display (screenshots on a
  // machine without X); a driver named in SDL_VIDEODRIVER always wins.
  bool allowOffscreen = false;
  // Seconds every frame counts instead of the real time that passed (0: real
  // time). A run that must match a headless one frame for frame (a seeded
  // duel) sets the headless step, 1/60.
  float fixedStep = 0.0f;
  // Draw only the frames a capture (ScreenCapture) keeps: a recording run
  // plays all the others unseen, as a one-shot screenshot run does.
  bool drawOnlyCaptures = false;
};

// One rendered frame read back: RGBA bytes, the top row first.
struct FrameImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  // The colour at a pixel counted from the top left.
  Color Pixel(int x, int y) const;
};

// The backend of a player's desktop: an SDL2 window with an OpenGL 3.3 core
// context, the scene and GUI drawn each frame, SDL's events as the engine's
// input and the window's life as the application's pause, focus and quit,
// sound through SDL2_mixer. One at a time: Dear ImGui keeps one context.
class DesktopBackend final : public Backend {
 public:
  // Whether a window with a 3.3 core context can be opened here: a display
  // (or a driver named in SDL_VIDEODRIVER) and a working GL. With
  // allowOffscreen a machine without a display can still render offscreen.
  static bool Available(bool allowOffscreen = false);
  // A modal message box with one button, before or without a game window (a
  // data folder the game will not open). False when none could be shown.
  static bool ShowMessage(const std::string& title, const std::string& text);

  // Throws DesktopError when the window or its context cannot be made.
  explicit DesktopBackend(DesktopOptions options = {});
  ~DesktopBackend() override;
  DesktopBackend(const DesktopBackend&) = delete;
  DesktopBackend& operator=(const DesktopBackend&) = delete;

  float BeginFrame(InputState& input) override;
  void Render(Engine& engine) override;
  void EndFrame() override;
  bool CloseRequested() const override;
  const char* name() const override { return "desktop"; }

  // Writes the frame rendered `framesFromNow` frames on (1: the next one) as
  // PNG and then asks to close. screenshotResult tells how it went.
  void RequestScreenshot(std::string path, int framesFromNow = 1);
  // Empty before the shot is taken; then "" when written, else the reason.
  const std::optional<std::string>& screenshotResult() const { return screenshotResult_; }
  static bool WritePng(const std::string& path, const FrameImage& image, std::string* error = nullptr);

  // Keeps a copy of every rendered frame (tests read pixels from it).
  void SetKeepFrames(bool keep) { keepFrames_ = keep; }
  const FrameImage& lastFrame() const { return lastFrame_; }

  // The brightness filter the picture is multiplied by: the provider when
  // one is set (the game's post-processing controller), else colorFilter.
  static inline Color colorFilter = Color::white();
  void SetColorFilterProvider(std::function<Color()> provider) { colorFilterProvider_ = std::move(provider); }

  // Whether minimising or closing the window already sent the application
  // its pause notice (the end of the run then need not send another).
  bool sentPause() const { return pausedByWindow_; }

  SDL_Window* window() const { return window_; }
  int renderedFrames() const { return renderedFrames_; }
  // Seconds the game has spent, over all frames, waiting for the driver to
  // finish drawing the frame before (what the rasteriser adds to a frame).
  double drawWaitSeconds() const { return drawWaitSeconds_; }
  SceneRenderer& scene() { return *scene_; }

 private:
  void OpenWindow();
  void HandleWindowEvent(const SDL_Event& event);
  void RequestClose();
  void RefreshSize();
  FrameImage ReadFrame() const;
  void LimitFramesInFlight();

  DesktopOptions options_;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  GLsync previousFrameDrawn_ = nullptr;  // the fence of the last frame sent to the driver
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<GuiRenderer> gui_;
  std::unique_ptr<ImGuiGlRenderer> imguiGl_;
  std::unique_ptr<SdlMixerAudioDevice> audio_;
  DesktopInput input_;
  std::deque<SDL_Event> pending_;
  std::function<Color()> colorFilterProvider_;

  int pixelWidth_ = 0;
  int pixelHeight_ = 0;
  std::uint64_t frameStart_ = 0;
  float lastDelta_ = 1.0f / 60.0f;
  bool closeRequested_ = false;
  bool minimized_ = false;
  bool pausedByWindow_ = false;
  int renderedFrames_ = 0;
  double drawWaitSeconds_ = 0;

  std::vector<std::pair<std::string, int>> captures_;  // ScreenCapture requests: path, multiple
  std::optional<std::string> screenshotPath_;
  int screenshotCountdown_ = 0;
  std::optional<std::string> screenshotResult_;
  bool keepFrames_ = false;
  FrameImage lastFrame_;
};

}  // namespace platform
