// The window's side of the backend: screenshots, SDL's pointer reaching the
// engine and the GUI, the window's life as pause, focus and quit notices, and
// the screen size following the window.

#include <stb_image.h>

#include "DesktopTestSupport.h"
#include "platform/engine/Input.h"

namespace platform::desktoptest {

namespace {

// Records the application notices in the order they come.
class NoticeRecorder : public Component {
 public:
  // Tests compare the whole list, so a missing, doubled or misplaced notice fails alike.
  std::vector<std::string> notices;
  void OnApplicationPause(bool paused) override { notices.push_back(paused ? "pause" : "resume"); }
  void OnApplicationFocus(bool focus) override { notices.push_back(focus ? "focus" : "blur"); }
  void OnApplicationQuit() override { notices.push_back("quit"); }
};

// The button spans x 100 to 220 and y 50 to 90, counted from the top, so the click at (160, 70)
// falls on its centre.
class ClickCounter : public Component {
 public:
  int clicks = 0;
  void OnGUI() override {
    if (GUI::Button({100, 50, 120, 40}, "Fight")) ++clicks;
  }
};

// SDL copies the event into its queue, so the local may go; the backend sees it in the next frame
// that runs, not at once.
void PushWindowEvent(SDL_Window* window, SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  e.window.windowID = SDL_GetWindowID(window);
  SDL_PushEvent(&e);
}

void PushButton(SDL_Window* window, Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.windowID = SDL_GetWindowID(window);
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

}  // namespace

TEST_F(DesktopTest, AScreenshotIsAPngOfTheWindowsSizeAndEndsTheRun) {
  TempFolder folder;
  const auto file = folder.path() / "shot.png";
  AddCamera({0, 0, 0}).backgroundColor = {0.2f, 0.4f, 0.6f, 1};
  // The 2 asks for the second frame from here, which leaves one frame to show that nothing is
  // written early.
  backend_->RequestScreenshot(file.string(), 2);
  RunFrames(1);
  EXPECT_FALSE(std::filesystem::exists(file)) << "taken on the second frame, not the first";
  EXPECT_FALSE(backend_->CloseRequested());
  RunFrames(1);
  ASSERT_TRUE(backend_->screenshotResult().has_value());
  EXPECT_EQ(*backend_->screenshotResult(), "");
  int w = 0, h = 0, channels = 0;
  ASSERT_EQ(stbi_info(file.c_str(), &w, &h, &channels), 1) << "a PNG the decoder reads";
  EXPECT_EQ(w, Screen::width);
  EXPECT_EQ(h, Screen::height);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 360);
  // Asks the decoder for three channels whatever the file holds, so the first three bytes are the
  // red, green and blue of the top left pixel.
  stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 3);
  ASSERT_NE(pixels, nullptr);
  // The camera's background in bytes: 0.2, 0.4 and 0.6 of 255 are 51, 102 and 153, with 2 allowed
  // either way.
  EXPECT_NEAR(pixels[0], 51, 2);
  EXPECT_NEAR(pixels[1], 102, 2);
  EXPECT_NEAR(pixels[2], 153, 2);
  stbi_image_free(pixels);
  EXPECT_TRUE(backend_->CloseRequested()) << "--screenshot quits once the picture is written";
}

TEST_F(DesktopTest, AScreenshotThatCannotBeWrittenReportsWhyAndLeavesNothing) {
  TempFolder folder;
  const auto file = folder.path() / "missing-folder" / "shot.png";
  AddCamera({0, 0, 0});
  // The parent folder was never made, so the write must fail. No frame count is given, and the
  // result is there after a single frame.
  backend_->RequestScreenshot(file.string());
  RunFrames(1);
  ASSERT_TRUE(backend_->screenshotResult().has_value());
  EXPECT_NE(*backend_->screenshotResult(), "");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
}

TEST_F(DesktopTest, SdlsPointerReachesTheEngineFromTheBottomLeftAndTheGuiFromTheTop) {
  AddCamera({0, 0, 0});
  auto& counter = GameObject::Create("menu").AddComponent<ClickCounter>();
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.windowID = SDL_GetWindowID(backend_->window());
  move.motion.x = 150;
  move.motion.y = 60;
  SDL_PushEvent(&move);
  RunFrames(1);
  EXPECT_FLOAT_EQ(Input::mousePosition().x, 150);
  // SDL's 60 from the top becomes 300 from the bottom of the 360 high window; the GUI keeps SDL's
  // 60.
  EXPECT_FLOAT_EQ(Input::mousePosition().y, 360 - 60);
  EXPECT_FLOAT_EQ(GuiContext::Current().Input().pointer.x, 150);
  EXPECT_FLOAT_EQ(GuiContext::Current().Input().pointer.y, 60);

  // A click inside one frame still reads as a press, then a release: the
  // immediate GUI's button under it fires once.
  PushButton(backend_->window(), SDL_MOUSEBUTTONDOWN, 160, 70);
  // Both events are queued before a frame runs. The first frame takes the press and holds the
  // release back for the second, so the touch gets a Began of its own.
  PushButton(backend_->window(), SDL_MOUSEBUTTONUP, 160, 70);
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButton(0));
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  RunFrames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(counter.clicks, 1);
}

TEST_F(DesktopTest, ClosingTheWindowPausesThenQuits) {
  auto& recorder = GameObject::Create("recorder").AddComponent<NoticeRecorder>();
  AddCamera({0, 0, 0});
  RunFrames(1);
  PushWindowEvent(backend_->window(), SDL_WINDOWEVENT_CLOSE);
  const int frames = engine_->Run(50);
  EXPECT_EQ(frames, 1) << "the run ends after the frame that saw the close";
  EXPECT_TRUE(backend_->CloseRequested());
  EXPECT_TRUE(engine_->quitRequested());
  EXPECT_EQ(recorder.notices, (std::vector<std::string>{"pause"}));
  // The program's end sends the quit notice after the run.
  engine_->NotifyQuit();
  EXPECT_EQ(recorder.notices, (std::vector<std::string>{"pause", "quit"}));
}

TEST_F(DesktopTest, MinimisingPausesRestoringResumesAndFocusIsPassedOn) {
  auto& recorder = GameObject::Create("recorder").AddComponent<NoticeRecorder>();
  AddCamera({0, 0, 0});
  RunFrames(1);
  PushWindowEvent(backend_->window(), SDL_WINDOWEVENT_FOCUS_LOST);
  PushWindowEvent(backend_->window(), SDL_WINDOWEVENT_MINIMIZED);
  RunFrames(1);
  // Minimised again while already paused: the list below holds one pause, so the repeat sends
  // nothing.
  PushWindowEvent(backend_->window(), SDL_WINDOWEVENT_MINIMIZED);
  RunFrames(1);
  PushWindowEvent(backend_->window(), SDL_WINDOWEVENT_RESTORED);
  PushWindowEvent(backend_->window(), SDL_WINDOWEVENT_FOCUS_GAINED);
  RunFrames(1);
  // A restore without a minimise before it is not a resume.
  PushWindowEvent(backend_->window(), SDL_WINDOWEVENT_RESTORED);
  RunFrames(1);
  EXPECT_EQ(recorder.notices, (std::vector<std::string>{"blur", "pause", "resume", "focus"}));
  EXPECT_FALSE(engine_->quitRequested());
}

TEST_F(DesktopTest, TheScreenSizeFollowsTheWindow) {
  AddCamera({0, 0, 0});
  RunFrames(1);
  EXPECT_EQ(Screen::width, 640);
  EXPECT_EQ(Screen::height, 360);
  SDL_SetWindowSize(backend_->window(), 800, 450);
  RunFrames(1);
  int w = 0, h = 0;
  // The expected values come from the drawable, not from 800 by 450, since on a high-density
  // display pixels and window units differ.
  SDL_GL_GetDrawableSize(backend_->window(), &w, &h);
  EXPECT_EQ(Screen::width, w);
  EXPECT_EQ(Screen::height, h);
  EXPECT_EQ(frame().width, w);
  EXPECT_EQ(frame().height, h);
}

TEST_F(DesktopTest, AFixedStepCountsTheSameTimeEveryFrameAsTheHeadlessClock) {
  // The engine lets go of the backend before it is destroyed, as it was given a bare pointer; the
  // old backend is gone before the new one is made.
  engine_->SetBackend(nullptr);
  backend_.reset();
  DesktopOptions options;
  options.pacing = false;
  options.audio = false;
  options.allowOffscreen = true;
  options.fixedStep = 1.0f / 60.0f;
  backend_ = std::make_unique<DesktopBackend>(options);
  engine_->SetBackend(backend_.get());
  // 30 steps of 1/60 s make 0.5 s, however fast the unpaced frames really ran.
  RunFrames(30);
  EXPECT_FLOAT_EQ(Time::deltaTime, 1.0f / 60.0f);
  EXPECT_NEAR(Time::time, 0.5f, 1e-5);
}

namespace {
// Sets or clears an environment variable for a scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Copied into a string, since the text getenv points to may change once the variable is set.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Puts back what was there, or clears the variable if it was unset before; an empty old_ tells
  // that apart from a variable set to an empty text.
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Kept as a bare pointer, so the name must outlive the scope; the callers pass literals.
  const char* name_;
  std::optional<std::string> old_;
};
}  // namespace

TEST(DesktopAvailability, WithoutADisplayOnlyAnAllowedOrNamedOffscreenDriverCounts) {
  ScopedVariable display("DISPLAY", nullptr);
  ScopedVariable wayland("WAYLAND_DISPLAY", nullptr);
  {
    // The inner scope gives the driver variable back before WindowAvailable runs, so a driver
    // named from outside can still count there.
    ScopedVariable driver("SDL_VIDEODRIVER", nullptr);
    EXPECT_FALSE(DesktopBackend::Available(false)) << "no display: the program picks headless";
  }
  if (!WindowAvailable()) GTEST_SKIP() << "no offscreen GL here";
  ScopedVariable driver("SDL_VIDEODRIVER", "offscreen");
  EXPECT_TRUE(DesktopBackend::Available(false)) << "a driver named by the user is tried";
}

}  // namespace platform::desktoptest
