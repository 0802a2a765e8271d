/*
 * Runs the game in an SDL window: it opens the window with an OpenGL context, turns SDL events
 * into engine input and pause, focus and quit notices, draws frames and paces them. BeginFrame
 * measures the time step and works through pending_; Render draws the scene, lays the GUI over it
 * through Dear ImGui, saves requested pictures and swaps; EndFrame waits out the rest of the
 * frame's time. Screenshot and capture requests are queued when made and served by a later Render,
 * which reads the back buffer before the swap. The renderers need the context, so they are made
 * after it and destroyed before it.
 */
#include "backend/desktop/DesktopBackend.h"

#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "backend/desktop/FontLibrary.h"
#include "backend/desktop/GlDriverScope.h"
#include "backend/desktop/GlHeaders.h"
#include "backend/desktop/GuiRenderer.h"
#include "backend/desktop/ImGuiGlRenderer.h"
#include "backend/desktop/SceneRenderer.h"
#include "backend/desktop/SdlMixerAudioDevice.h"
#include "backend/desktop/TextureCache.h"
#include "platform/audio/AudioDevice.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/ScreenCapture.h"
#include "platform/gui/GuiContext.h"
#include "platform/gui/InputField.h"
#include "platform/gui/UiQuery.h"

namespace platform {

namespace {

constexpr int kDefaultFrameRate = 60;


// A variable that is set but empty counts as no display.
bool HasDisplay() {
  const auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

bool DriverNamed() {
  const char* v = std::getenv("SDL_VIDEODRIVER");
  return v && *v;
}

// SDL picks its video driver when the video subsystem starts, so this has to run before
// SDL_InitSubSystem. A display or a named driver leaves SDL's own choice alone.
void ChooseDriver(bool allowOffscreen) {
  if (!DriverNamed() && !HasDisplay() && allowOffscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
}

void SetMultisample(int samples) {
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
}

// SDL reads these attributes when a window and its context are created, so they are set after
// video starts and before SDL_CreateWindow. Multisampling is reset to none here; OpenWindow raises
// it afterwards if the quality level asks for it.
void SetContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SetMultisample(0);
}

// Every pixel repeated factor x factor times: a capture at a multiple of the
// window's size.
FrameImage Enlarge(const FrameImage& image, int factor) {
  // A factor of 1, 0 or less gives the picture back at its own size.
  if (factor <= 1) return image;
  FrameImage out;
  out.width = image.width * factor;
  out.height = image.height * factor;
  out.rgba.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height) * 4);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Integer division sends each block of output pixels to one source pixel: at factor 2,
      // output (5, 3) reads source (2, 1).
      const size_t from = (static_cast<size_t>(y / factor) * static_cast<size_t>(image.width) + static_cast<size_t>(x / factor)) * 4;
      const size_t to = (static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)) * 4;
      std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(from), 4, out.rgba.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
  return out;
}

// Zero or a negative rate counts as unset, which also keeps the divisions by this value in
// BeginFrame and EndFrame valid.
int TargetFrameRate() { return Application::targetFrameRate > 0 ? Application::targetFrameRate : kDefaultFrameRate; }

// Decides who gets an event in BeginFrame: these types go to DesktopInput::Apply, which may put
// them off to the next frame, and the rest go to HandleWindowEvent, which takes them at once.
bool IsInputEvent(Uint32 type) {
  switch (type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT: return true;
    default: return false;
  }
}

}  // namespace

Color FrameImage::Pixel(int x, int y) const {
  // Anything outside the picture reads as clear, which also covers an empty image of 0 x 0.
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear();
  const size_t i = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  return {rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f, rgba[i + 3] / 255.0f};
}

// Tries the real thing with a hidden window and tears it down again. SDL counts subsystem starts,
// so the closing SDL_QuitSubSystem undoes only the start made here. Anti-aliasing is not part of
// the test, as OpenWindow can do without it.
bool DesktopBackend::Available(bool allowOffscreen) {
  if (!DriverNamed() && !HasDisplay() && !allowOffscreen) return false;
  ChooseDriver(allowOffscreen);
  GlDriverScope driver;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SetContextAttributes();
  bool ok = false;
  if (SDL_Window* w = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 64, 64,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN)) {
    if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
      ok = true;
      SDL_GL_DeleteContext(c);
    }
    SDL_DestroyWindow(w);
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

bool DesktopBackend::ShowMessage(const std::string& title, const std::string& text) {
  if (!DriverNamed() && !HasDisplay()) return false;
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

void DesktopBackend::OpenWindow() {
  GlDriverScope driver;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw DesktopError(std::string("no video: ") + SDL_GetError());
  SetContextAttributes();
  // The quality level in force at start decides the anti-aliasing; a driver
  // that cannot give it still gets a window without.
  const int samples = QualitySettings::antiAliasing();
  // Used up to twice, because the sample count is fixed when the window is created: falling back
  // to no anti-aliasing takes a new window, not just a new context.
  const auto create = [&] {
    return SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                            std::max(1, options_.width), std::max(1, options_.height),
                            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  };
  if (samples > 0) {
    SetMultisample(samples);
    window_ = create();
    if (window_) {
      context_ = SDL_GL_CreateContext(window_);
      if (context_) return;
      SDL_DestroyWindow(window_);
      window_ = nullptr;
    }
    Debug::LogWarning("No " + std::to_string(samples) + "x anti-aliasing here; the window is made without");
    SetMultisample(0);
  }
  window_ = create();
  if (!window_) {
    // The reason is copied before the clean-up, since later SDL calls may replace the text
    // SDL_GetError returns.
    const std::string reason = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw DesktopError("no window: " + reason);
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    const std::string reason = SDL_GetError();
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw DesktopError("no OpenGL 3.3 core context: " + reason);
  }
}

DesktopBackend::DesktopBackend(DesktopOptions options) : options_(std::move(options)) {
  ChooseDriver(options_.allowOffscreen);
  OpenWindow();
  SDL_GL_MakeCurrent(window_, context_);
  // Frames are paced here, so the swap never waits for the display.
  SDL_GL_SetSwapInterval(0);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.BackendRendererName = "kelvard-gl33";
  // Tells Dear ImGui that the renderer honours a vertex offset per draw command, so one draw list
  // can pass 65,536 vertices even with 16-bit indices.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;

  // A constructor that throws never gets its destructor run, so the catch block undoes everything
  // by hand. The renderers are reset there first, while the context they were made in still
  // exists; left to the members' own destruction they would go after it.
  try {
    fonts_ = std::make_unique<FontLibrary>();
    textures_ = std::make_unique<TextureCache>();
    scene_ = std::make_unique<SceneRenderer>(*fonts_, *textures_);
    gui_ = std::make_unique<GuiRenderer>(*fonts_, *textures_);
    imguiGl_ = std::make_unique<ImGuiGlRenderer>();
  } catch (const std::exception& e) {
    imguiGl_.reset();
    gui_.reset();
    scene_.reset();
    textures_.reset();
    fonts_.reset();
    ImGui::DestroyContext();
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw DesktopError(std::string("renderer: ") + e.what());
  }
  fonts_->Prepare();

  if (options_.audio) {
    audio_ = std::make_unique<SdlMixerAudioDevice>();
    // Sound is optional: if the device does not open, it is dropped and the game runs on without
    // it.
    if (audio_->open()) {
      AudioDevice::Install(audio_.get());
    } else {
      audio_.reset();
    }
  }
  RefreshSize();
  frameStart_ = SDL_GetPerformanceCounter();
  // The handler only queues the path and multiple, so its true means accepted, not written. The
  // file is made at the end of the next Render that draws, and a failure there shows up only in
  // the log.
  ScreenCapture::SetHandler([this](const std::string& path, int superSize) {
    captures_.push_back({path, superSize});
    return true;
  });
}

DesktopBackend::~DesktopBackend() {
  // The handler holds this object's pointer, so it goes first. The audio device is likewise
  // uninstalled before it is freed.
  ScreenCapture::SetHandler({});
  if (audio_) AudioDevice::Install(nullptr);
  audio_.reset();
  // Deleting the fence and the renderers' GL objects needs this context current. The scene and GUI
  // renderers were built on the fonts and textures, so they go before them.
  SDL_GL_MakeCurrent(window_, context_);
  if (previousFrameDrawn_) glDeleteSync(previousFrameDrawn_);
  imguiGl_.reset();
  gui_.reset();
  scene_.reset();
  textures_.reset();
  fonts_.reset();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void DesktopBackend::RefreshSize() {
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  // Falls back to the window's size when SDL reports no drawable area. If that is zero too, the
  // last good pixel size stays in force, so Screen and ReadFrame do not see an empty size once a
  // real one is known.
  if (pw <= 0 || ph <= 0) {
    pw = w;
    ph = h;
  }
  input_.SetWindowSize(w, h, pw, ph);
  if (pw > 0 && ph > 0) {
    pixelWidth_ = pw;
    pixelHeight_ = ph;
    Screen::SetSize(pw, ph);
  }
}

void DesktopBackend::RequestClose() {
  // Closing the last window makes SDL send both a window close and SDL_QUIT, so the second request
  // must do nothing. A window that is already minimised has had its pause, and none is sent again.
  if (closeRequested_) return;
  closeRequested_ = true;
  if (Engine::HasCurrent()) {
    // A normal quit is a pause first, as on a phone, so what the game saves
    // on pausing is saved and the next start knows it was left on purpose.
    if (!pausedByWindow_) Engine::Current().NotifyPause(true);
    pausedByWindow_ = true;
    Engine::Current().RequestQuit();
  }
}

void DesktopBackend::HandleWindowEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    RequestClose();
    return;
  }
  if (e.type != SDL_WINDOWEVENT) return;
  const bool engine = Engine::HasCurrent();
  switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (engine) Engine::Current().NotifyFocus(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (engine) Engine::Current().NotifyFocus(false);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      if (!pausedByWindow_ && engine) Engine::Current().NotifyPause(true);
      pausedByWindow_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN:
      // SHOWN and MAXIMIZED also arrive for windows that were never minimised, hence the test.
      // After a close request the game stays paused, so the pause sent before quitting is not
      // taken back.
      if (minimized_ && !closeRequested_) {
        minimized_ = false;
        if (pausedByWindow_ && engine) Engine::Current().NotifyPause(false);
        pausedByWindow_ = false;
      }
      break;
    case SDL_WINDOWEVENT_CLOSE: RequestClose(); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: RefreshSize(); break;
    default: break;
  }
}

float DesktopBackend::BeginFrame(InputState& input) {
  const std::uint64_t now = SDL_GetPerformanceCounter();
  const double elapsed = static_cast<double>(now - frameStart_) / static_cast<double>(SDL_GetPerformanceFrequency());
  frameStart_ = now;
  if (options_.fixedStep > 0.0f) {
    lastDelta_ = options_.fixedStep;
  } else {
    // Until a frame has been drawn, the step is one nominal frame (1/60 s at the default rate), so
    // loading time does not reach the game as one huge step. Frames that Render skips do not raise
    // renderedFrames_ and so keep the nominal step.
    lastDelta_ = renderedFrames_ == 0 ? 1.0f / static_cast<float>(TargetFrameRate()) : static_cast<float>(elapsed);
  }

  // The system's text input (an input method, a phone's keyboard) is up
  // only while a text field is being edited.
  const bool wantText = InputField::Focused() != nullptr;
  // SDL is called only when the state changes. DesktopInput::Apply checks the same SDL state to
  // decide whether Backspace counts as typed text, so this comes before the events are applied.
  if (wantText != (SDL_IsTextInputActive() == SDL_TRUE)) {
    if (wantText) {
      SDL_StartTextInput();
    } else {
      SDL_StopTextInput();
    }
  }
  SDL_Event event;
  while (SDL_PollEvent(&event)) pending_.push_back(event);
  // Sizes are refreshed before the events are applied, so mouse positions are scaled with the
  // window's current size.
  RefreshSize();
  while (!pending_.empty()) {
    const SDL_Event& e = pending_.front();
    if (IsInputEvent(e.type)) {
      // A refused event stays at the front and stops the loop, so everything behind it waits too
      // and the order is kept. If a press and its release arrive together, the press is applied
      // now and the release in the next frame.
      if (!input_.Apply(e, input)) break;
    } else {
      HandleWindowEvent(e);
    }
    pending_.pop_front();
  }
  input_.FinishFrame(input);
  return lastDelta_;
}

FrameImage DesktopBackend::ReadFrame() const {
  FrameImage image;
  image.width = pixelWidth_;
  image.height = pixelHeight_;
  image.rgba.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4);
  std::vector<std::uint8_t> bottomUp(image.rgba.size());
  // Rows are packed without padding, as the row arithmetic below expects. An alignment of 8 would
  // stretch a 3-pixel row from 12 bytes to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
  const size_t row = static_cast<size_t>(image.width) * 4;
  // OpenGL delivers the bottom row first, so rows are copied in reverse: with a height of 3,
  // output row 0 comes from row 2.
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(bottomUp.data() + static_cast<size_t>(image.height - 1 - y) * row, row,
                image.rgba.data() + static_cast<size_t>(y) * row);
  }
  // Blending can leave any alpha in the back buffer; full alpha keeps the saved picture from
  // turning see-through.
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
  return image;
}

bool DesktopBackend::WritePng(const std::string& path, const FrameImage& image, std::string* error) {
  if (image.width <= 0 || image.height <= 0) {
    if (error) *error = "nothing was rendered";
    return false;
  }
  // Written beside the target and then renamed, so a failed write leaves whatever was at the path
  // untouched. The message is built before the clean-up, which reuses ec.
  const std::string temporary = path + ".tmp";
  if (stbi_write_png(temporary.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4) == 0) {
    if (error) *error = "cannot write " + temporary;
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    if (error) *error = "cannot write " + path + ": " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

void DesktopBackend::RequestScreenshot(std::string path, int framesFromNow) {
  screenshotPath_ = std::move(path);
  // Zero or less counts as the next frame. A new request replaces one still waiting, and clearing
  // the old result stops CloseRequested from reporting the earlier shot.
  screenshotCountdown_ = std::max(1, framesFromNow);
  screenshotResult_.reset();
}

void DesktopBackend::Render(Engine& /*engine*/) {
  // The countdown reaches 1 on the frame to keep. Asked for 3 frames ahead, two Render calls lower
  // it to 2 and 1, and the third draws and writes.
  const bool shotDue = screenshotPath_ && screenshotCountdown_ == 1;
  // A screenshot run shows nobody the frames before the one it keeps: the
  // game runs them all, the renderer only draws the last.
  if (screenshotPath_ && !shotDue && !keepFrames_) {
    --screenshotCountdown_;
    return;
  }
  // Captures asked for while minimised stay queued until a frame is drawn again.
  if (minimized_ && !shotDue && !keepFrames_) return;
  if (options_.drawOnlyCaptures && captures_.empty() && !shotDue && !keepFrames_) return;
  SDL_GL_MakeCurrent(window_, context_);
  const int w = pixelWidth_;
  const int h = pixelHeight_;

  textures_->ForgetGoneMadePictures();
  const std::vector<ui::UiElement> elements = ui::CollectVisible();
  const std::vector<GuiDrawCommand>& commands = GuiContext::Current().Commands();
  // Both renderers announce the fonts they need before Prepare runs, and drawing starts only after
  // it. The same elements and commands are passed to Draw, so what was prepared matches what is
  // drawn.
  gui_->RequireFonts(elements, commands);
  scene_->RequireFonts();
  fonts_->Prepare();

  const Color filter = colorFilterProvider_ ? colorFilterProvider_() : colorFilter;
  scene_->Render(w, h, filter);

  ImGuiIO& io = ImGui::GetIO();
  // Dear ImGui works directly in drawable pixels, so its framebuffer scale stays 1 even on a
  // high-density display.
  io.DisplaySize = {static_cast<float>(w), static_cast<float>(h)};
  io.DisplayFramebufferScale = {1.0f, 1.0f};
  // Dear ImGui requires a time step above zero, and two frames could fall on almost the same
  // counter value.
  io.DeltaTime = std::max(1e-4f, lastDelta_);
  ImGui::NewFrame();
  gui_->Draw(*ImGui::GetBackgroundDrawList(), elements, commands);
  ImGui::Render();
  {
    GlDriverScope driver;
    imguiGl_->Render(*ImGui::GetDrawData(), w, h);
  }

  if (screenshotPath_ && --screenshotCountdown_ <= 0) {
    std::string error;
    const FrameImage image = ReadFrame();
    // An empty string means success. Success or failure, the result now holds a value, which is
    // what makes CloseRequested true.
    screenshotResult_ = WritePng(*screenshotPath_, image, &error) ? std::string() : error;
    if (!screenshotResult_->empty()) Debug::LogError("Screenshot: " + *screenshotResult_);
    screenshotPath_.reset();
    if (keepFrames_) lastFrame_ = image;
  } else if (keepFrames_) {
    lastFrame_ = ReadFrame();
  }
  if (!captures_.empty()) {
    // One read serves all queued captures, and it comes before the swap, after which the back
    // buffer's contents are undefined.
    const FrameImage image = ReadFrame();
    for (const auto& [path, superSize] : captures_) {
      std::string error;
      if (WritePng(path, Enlarge(image, superSize), &error)) {
        Debug::Log("Screenshot written to " + path);
      } else {
        Debug::LogError("Screenshot " + path + ": " + error);
      }
    }
    captures_.clear();
  }
  {
    GlDriverScope driver;
    SDL_GL_SwapWindow(window_);
    LimitFramesInFlight();
  }
  ++renderedFrames_;
}

// A window's swap chain holds the game back once a frame or two wait to be
// shown; the offscreen driver's swap does not, and a software rasteriser
// then falls ever further behind, keeping every queued frame's memory (over
// a gigabyte in a few seconds) and touching fresh pages for each. So a frame
// waits until the one before it is drawn: this frame's rasterising still
// overlaps the next frame's game work.
void DesktopBackend::LimitFramesInFlight() {
  const GLsync drawn = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // The wait below passes no flush flag, so without this flush the fence might never reach the
  // driver and could not be signalled.
  glFlush();
  if (previousFrameDrawn_) {
    constexpr GLuint64 kWaitLimitNs = 1'000'000'000;  // a lost driver never hangs the game
    const std::uint64_t waitStart = SDL_GetPerformanceCounter();
    // The result is not looked at: after the time limit the game simply goes on, and the old fence
    // is deleted either way.
    glClientWaitSync(previousFrameDrawn_, 0, kWaitLimitNs);
    drawWaitSeconds_ += static_cast<double>(SDL_GetPerformanceCounter() - waitStart) /
                        static_cast<double>(SDL_GetPerformanceFrequency());
    glDeleteSync(previousFrameDrawn_);
  }
  previousFrameDrawn_ = drawn;
}

void DesktopBackend::EndFrame() {
  if (!options_.pacing) return;
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  const auto budget = static_cast<std::uint64_t>(frequency / TargetFrameRate());
  // Counted from the start of this frame, so a late frame is not made up for by shorter ones after
  // it.
  const std::uint64_t due = frameStart_ + budget;
  // Sleep most of the wait, then spin the last millisecond for an even pace.
  for (std::uint64_t now = SDL_GetPerformanceCounter(); now < due; now = SDL_GetPerformanceCounter()) {
    const double left = static_cast<double>(due - now) / frequency;
    // With 10 ms left it sleeps 9 ms and spins the rest; at 2 ms or less it only spins, because
    // SDL_Delay may overshoot.
    if (left > 0.002) SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
  }
}

// A finished screenshot ends the run even when writing it failed; screenshotResult tells the two
// apart.
bool DesktopBackend::CloseRequested() const { return closeRequested_ || screenshotResult_.has_value(); }

}  // namespace platform
