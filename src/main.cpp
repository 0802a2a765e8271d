// The composition root: reads the options and the settings of the
// installation, opens the user data folder, picks a backend and runs the game
// from its first scene.

#include <fcntl.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "backend/headless/HeadlessBackend.h"
#include "career/AdventureAutoPlay.h"
#include "combat/DeveloperOptions.h"
#include "core/SaveManager.h"
#include "online/DeveloperOpen.h"
#include "platform/engine/Application.h"
#include "platform/engine/CommandLine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/QualitySettings.h"
#include "platform/engine/Random.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/Trace.h"
#include "platform/engine/TraceShots.h"
#include "platform/gui/GuiLayer.h"
#include "platform/os/Config.h"
#include "platform/os/Dispatcher.h"
#include "platform/os/FolderLock.h"
#include "platform/os/OS.h"
#include "platform/os/Paths.h"
#include "platform/os/QuitSignals.h"
#include "platform/services/gameservices/GameServices.h"
#include "platform/storage/EncryptedSettings.h"
#include "platform/storage/PlayerSettings.h"
#include "platform/storage/StoreKeys.h"
#include "presentation/ScriptedInput.h"

#ifdef KELVARD_HAVE_DESKTOP
#include "backend/desktop/DesktopBackend.h"
#include "platform/engine/GameObject.h"
#include "presentation/PostProcessingController.h"
#endif

namespace {

int Fail(const std::string& reason) {
  std::fprintf(stderr, "kelvard: %s\n", reason.c_str());
  return 2;
}

// A settings database that is there but is a link, or cannot be written, is
// an unusable data folder: running on would keep nothing. Nothing is changed.
std::optional<std::string> CheckStoreFile(const std::filesystem::path& file) {
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return std::nullopt;  // made on first start
  if (S_ISLNK(info.st_mode)) return file.string() + " is a symbolic link; it is not followed";
  if (!S_ISREG(info.st_mode)) return file.string() + " is not a file";
  const int fd = ::open(file.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return "cannot write " + file.string() + ": " + std::strerror(errno);
  ::close(fd);
  return std::nullopt;
}

// The saved game is there but the keys in force do not read it: the player
// is told where to look before anything is written.
void ShowKeysRefusal([[maybe_unused]] const platform::CommandLine& options, [[maybe_unused]] const std::string& reason) {
#ifdef KELVARD_HAVE_DESKTOP
  constexpr const char* kTitle = "Your saved game is locked";
  if (!options.headless && platform::DesktopBackend::ShowMessage(kTitle, "Kelvard cannot open it: " + reason + ".")) {
    platform::Trace::Line(std::string("dialog: ") + kTitle);
  }
#endif
}

// Opens the settings, the user data folder (held by lock for the run) and the
// stores; a one-line reason when any of them cannot be used.
std::optional<std::string> OpenUserData(const platform::CommandLine& options, platform::FolderLock& lock) {
  try {
    std::optional<std::filesystem::path> file;
    if (options.configFile) file = *options.configFile;
    platform::Config::SetCurrent(platform::Config::Load(file));
  } catch (const platform::ConfigError& e) {
    return std::string(e.what());
  }
  if (options.dataDir) platform::Paths::SetDataDir(*options.dataDir);
  const auto dataDir = platform::Paths::DataDir();
  if (auto reason = platform::Paths::EnsureUsable(dataDir)) return *reason;
  std::string error;
  auto held = platform::FolderLock::Acquire(dataDir, &error);
  if (!held) return error;
  lock = std::move(*held);
  const auto store = dataDir / "settings.db";
  if (auto reason = CheckStoreFile(store)) return *reason;
  if (!platform::PlayerSettings::Open(store)) {
    return "cannot open the settings database in " + dataDir.string();
  }
  const std::vector<std::string_view> storedKeys = {kelvard::SaveManager::saveKeyLocal};
  if (auto reason = platform::StoreKeys::Adopt(dataDir, platform::Config::Current(), storedKeys)) {
    ShowKeysRefusal(options, *reason);
    return reason;
  }
  platform::Application::SetPersistentDataPath(dataDir.string());
  return std::nullopt;
}

bool UnpacedSwitch() {
  const char* unpaced = std::getenv("KELVARD_UNPACED");
  return unpaced && *unpaced == '1';
}

// A headless run that is not counting frames keeps to the game's frame rate
// instead of spinning a core, and tells the player once that it has no window.
void PaceHeadlessRun(platform::HeadlessBackend& headless, int frames) {
  if (frames > 0) return;
  std::fputs("Kelvard is running without a window; press Ctrl+C to stop it.\n", stderr);
  if (platform::HeadlessBackend::ShouldPace(frames, UnpacedSwitch())) headless.SetPacing(platform::FramePacer{});
}

#ifdef KELVARD_HAVE_DESKTOP
// A window when there is a display (or, for a screenshot, the offscreen
// driver); none, and so the headless run, otherwise.
std::unique_ptr<platform::DesktopBackend> OpenWindow(const platform::CommandLine& options, float headlessStep) {
  const bool shot = options.screenshot.has_value();
  if (options.headless || !platform::DesktopBackend::Available(shot)) return nullptr;
  platform::DesktopOptions desktopOptions;
  desktopOptions.allowOffscreen = shot;
  desktopOptions.drawOnlyCaptures = shot && !options.screenshotOn.empty();
  // Frames as fast as they render (tests and recordings), not at the game's frame rate.
  if (UnpacedSwitch()) desktopOptions.pacing = false;
  // A seeded run counts time exactly as the headless one does, so both play the same duel.
  if (options.seed || shot) desktopOptions.fixedStep = headlessStep;
  std::unique_ptr<platform::DesktopBackend> desktop;
  try {
    desktop = std::make_unique<platform::DesktopBackend>(desktopOptions);
  } catch (const platform::DesktopError& e) {
    platform::Debug::LogWarning(std::string("No window (") + e.what() + "); running headless");
    return nullptr;
  }
  desktop->SetColorFilterProvider([] {
    for (auto* p : platform::GameObject::FindObjectsOfType<kelvard::PostProcessingController>()) {
      if (p->isActiveAndEnabled() && p->colorGrading) return p->colorFilter;
    }
    return platform::Color::white();
  });
  // A series (--screenshot-on) takes its pictures as the trace asks for them, and the run goes on.
  if (shot && options.screenshotOn.empty()) desktop->RequestScreenshot(*options.screenshot, std::max(1, options.frames));
  return desktop;
}
#endif

// The developer's scripted input (debug builds), from --input, --press and --type;
// nullptr when there is none, and a reason in *error for a bad script.
std::unique_ptr<kelvard::ScriptedInput> LoadScript(const platform::CommandLine& options, std::string* error) {
  if (!kelvard::DeveloperOptions::Enabled() || (!options.inputFile && options.addedSteps.empty())) return nullptr;
  std::vector<kelvard::ScriptedInput::Step> steps;
  if (options.inputFile) {
    std::ifstream file(*options.inputFile, std::ios::binary);
    if (!file) {
      *error = "cannot read the input file " + *options.inputFile;
      return nullptr;
    }
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::string reason;
    auto parsed = kelvard::ScriptedInput::Parse(text, &reason);
    if (!parsed) {
      *error = *options.inputFile + ", " + reason;
      return nullptr;
    }
    steps = std::move(*parsed);
  }
  for (const auto& [verb, argument] : options.addedSteps) {
    steps.push_back(verb == "type" ? kelvard::ScriptedInput::TypeStep(argument) : kelvard::ScriptedInput::PressStep(argument));
  }
  return std::make_unique<kelvard::ScriptedInput>(std::move(steps));
}

// The saved game as stored (the encrypted store's, else the plain store's).
void PrintSave() {
  std::string text = platform::EncryptedSettings::GetString("GameStateLocal", "");
  if (text.empty()) text = platform::PlayerSettings::GetString("GameState", "");
  std::printf("%s\n", text.empty() ? "null" : text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = platform::CommandLine::Parse(args, &error);
  if (!options) return Fail(error);
  if (options->help) {
    std::fputs(platform::CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("Kelvard v%s\n", platform::Application::version().c_str());
    return 0;
  }
  platform::QuitSignals::Install();
  platform::Trace::SetEnabled(options->trace);
  platform::FolderLock dataFolderLock;
  if (auto reason = OpenUserData(*options, dataFolderLock)) return Fail(*reason);

  platform::Resources::SetRoot(platform::Paths::DataRoot());
  if (options->scene) {
    if (auto problem = kelvard::DeveloperOptions::StartSceneProblem(*options->scene)) {
      return Fail("--scene " + *options->scene + ": " + *problem);
    }
  }
  platform::Application::SetUrlOpener([](const std::string& url) { return platform::OS::OpenUrl(url); });
  platform::SystemInfo::deviceModelName = platform::OS::DeviceModel();
  // Both streams: a seeded run also repeats its cosmetic draws (sound variants, camera shake).
  if (options->seed) platform::Random::SeedAll(*options->seed);
  kelvard::DeveloperOptions::startScene = options->scene;
  kelvard::DeveloperOptions::aiBoth = options->aiBoth;
  if (options->newLife) {
    kelvard::DeveloperOptions::newLife = *options->newLife == "female" ? kelvard::Gender::Female : kelvard::Gender::Male;
  }
  kelvard::DeveloperOptions::startAdventure = options->adventure;
  kelvard::DeveloperOptions::autoChoose = options->autoChoose;
  kelvard::DeveloperOptions::lives = options->lives;

  // The stored quality level is in force from the start with its costly
  // parts (the window's anti-aliasing), which only a start can apply.
  if (platform::PlayerSettings::HasKey("quality_level")) {
    platform::QualitySettings::SetQualityLevel(platform::PlayerSettings::GetInt("quality_level"), true);
  }
  std::string scriptError;
  const auto script = LoadScript(*options, &scriptError);
  if (!scriptError.empty()) return Fail(scriptError);

  platform::Engine engine;
  platform::HeadlessBackend headless;
  engine.SetBackend(&headless);
#ifdef KELVARD_HAVE_DESKTOP
  auto desktop = OpenWindow(*options, headless.step());
  if (desktop) {
    engine.SetBackend(desktop.get());
  } else if (options->screenshot) {
    return Fail("--screenshot needs a window, and none could be opened here");
  }
#else
  if (options->screenshot) return Fail("--screenshot needs the desktop build");
#endif
  if (engine.backend() == &headless) PaceHeadlessRun(headless, options->frames);
  platform::GuiLayer::Install(engine);
  engine.AddPhaseHook(platform::Engine::Phase::AfterUpdate, [] { platform::MainThreadDispatcher::RunPending(); });

  if (script) script->Install(engine);
  std::unique_ptr<platform::TraceShots> shots;
  if (!options->screenshotOn.empty()) {
    std::vector<platform::TraceShots::Shot> series;
    for (const auto& spec : options->screenshotOn) {
      auto shot = platform::TraceShots::Parse(spec, *options->screenshot, static_cast<int>(series.size()) + 1, &error);
      if (!shot) return Fail(error);
      series.push_back(std::move(*shot));
    }
    shots = std::make_unique<platform::TraceShots>(std::move(series));
    shots->Install(engine);
  }

  if (options->killAtFrame && kelvard::DeveloperOptions::Enabled()) {
    // The frame ends, and the process with it, the way a phone ends an app it needs the memory of.
    engine.AddPhaseHook(platform::Engine::Phase::EndOfFrame, [frame = *options->killAtFrame] {
      if (platform::Time::frameCount < frame) return;
      std::fflush(stdout);
      std::raise(SIGKILL);
    });
  }
  const platform::Ref<kelvard::AdventureAutoPlay> autoPlay = kelvard::DeveloperOptions::InstallAdventureRun();
  if (options->open && kelvard::DeveloperOptions::Enabled()) kelvard::DeveloperOpen::Install(*options->open);
  platform::SceneManager::LoadScene("Splash");
  engine.Run(options->frames);
  // A normal end of the run goes to the background first, as a phone app
  // does, so the game saves and the next start knows it ended cleanly.
  bool pauseSent = false;
#ifdef KELVARD_HAVE_DESKTOP
  pauseSent = desktop && desktop->sentPause();
#endif
  if (!pauseSent) engine.NotifyPause(true);
  engine.NotifyQuit();
  // The game services' last reports are written before the run ends.
  platform::gameservices::GameServices::Shutdown();
  platform::PlayerSettings::Save();
  if (options->printSave && kelvard::DeveloperOptions::Enabled()) PrintSave();
  // A self-playing run that stopped moving has said why; the run failed.
  if (autoPlay && autoPlay->outcome() == kelvard::AdventureAutoPlay::Outcome::Stalled) return 3;
  if (script && !script->Done()) {
    for (const auto& line : script->Pending()) std::fprintf(stderr, "kelvard: input step never done: %s\n", line.c_str());
    return 1;
  }
  if (shots) {
    for (const auto& words : shots->Missing()) std::fprintf(stderr, "kelvard: no screenshot taken on '%s'\n", words.c_str());
    if (!shots->Missing().empty()) return 1;
  }
#ifdef KELVARD_HAVE_DESKTOP
  if (desktop && options->screenshot && !shots) {
    const auto& result = desktop->screenshotResult();
    if (!result) return Fail("the run ended before the screenshot was taken");
    if (!result->empty()) return Fail("screenshot: " + *result);
  }
#endif
  return 0;
}
