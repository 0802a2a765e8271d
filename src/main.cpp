// The composition root: reads the options and settings, picks a backend,
// sets up the engine and runs the game from its first scene.

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "backend/headless/HeadlessBackend.h"
#include "platform/engine/CommandLine.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Trace.h"

namespace {

std::filesystem::path FindDataRoot() {
  if (const char* env = std::getenv("KELVARD_DATA_ROOT"); env && *env) return env;
  return KELVARD_SOURCE_DATA_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = platform::CommandLine::Parse(args, &error);
  if (!options) {
    std::fprintf(stderr, "kelvard: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(platform::CommandLine::Usage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::printf("Kelvard v%s\n", KELVARD_VERSION);
    return 0;
  }
  platform::Trace::SetEnabled(options->trace);
  platform::Resources::SetRoot(FindDataRoot());

  platform::Engine engine;
  platform::HeadlessBackend headless;
  engine.SetBackend(&headless);
  platform::SceneManager::LoadScene("Splash");
  engine.Run(options->frames);
  return 0;
}
