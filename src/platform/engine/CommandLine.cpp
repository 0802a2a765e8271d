#include "platform/engine/CommandLine.h"

#include <charconv>

namespace platform {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string* error) {
  CommandLine cl;
  auto fail = [&](std::string reason) -> std::optional<CommandLine> {
    if (error) *error = std::move(reason);
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size() || args[i + 1].empty()) return nullptr;
      (void)what;
      return &args[++i];
    };
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--trace") {
      cl.trace = true;
    } else if (a == "--ai-both") {
      cl.aiBoth = true;
    } else if (a == "--frames") {
      const std::string* v = value("N");
      int n = 0;
      if (!v || !ParseNumber(*v, n) || n < 0) return fail("--frames needs a whole number of frames (0 or more)");
      cl.frames = n;
    } else if (a == "--seed") {
      const std::string* v = value("N");
      std::uint64_t n = 0;
      if (!v || !ParseNumber(*v, n)) return fail("--seed needs a whole number");
      cl.seed = n;
    } else if (a == "--data-dir") {
      const std::string* v = value("DIR");
      if (!v) return fail("--data-dir needs a folder");
      cl.dataDir = *v;
    } else if (a == "--config") {
      const std::string* v = value("FILE");
      if (!v) return fail("--config needs a file");
      cl.configFile = *v;
    } else if (a == "--scene") {
      const std::string* v = value("NAME");
      if (!v) return fail("--scene needs a scene name");
      cl.scene = *v;
    } else if (a == "--screenshot") {
      const std::string* v = value("FILE");
      if (!v) return fail("--screenshot needs a file");
      cl.screenshot = *v;
    } else if (a == "--input") {
      const std::string* v = value("FILE");
      if (!v) return fail("--input needs a file of steps");
      cl.inputFile = *v;
    } else if (a == "--press") {
      const std::string* v = value("CAPTION");
      if (!v) return fail("--press needs a button caption");
      cl.presses.push_back(*v);
    } else if (a == "--print-save") {
      cl.printSave = true;
    } else {
      return fail("unknown option '" + a + "' (see --help)");
    }
  }
  return cl;
}

std::string CommandLine::Usage() {
  return "Usage: kelvard [options]\n"
         "  --help              show this help and exit\n"
         "  --version           print the version and exit\n"
         "  --headless          run without a window (also chosen when there is no display)\n"
         "  --data-dir DIR      keep the saved game and settings in DIR\n"
         "  --config FILE       read the settings of the installation from FILE\n"
         "  --frames N          quit after N frames\n"
         "  --trace             print scene loads, dialogs, the busy spinner, fight ends, camera modes,\n"
         "                      activations and scripted steps\n"
         "  --screenshot FILE   with --frames N: write the last frame as PNG (desktop)\n"
         "Developer options (debug builds):\n"
         "  --scene NAME        start in the named scene once loading has finished\n"
         "  --ai-both           let the computer fight for the player too\n"
         "  --seed N            seed the gameplay random streams\n"
         "  --input FILE        play the steps of FILE, one a line, each once its target can take it:\n"
         "                      press CAPTION, key NAME, activate OBJECT, wait FRAMES\n"
         "                      (a step never done makes the exit status 1)\n"
         "  --press CAPTION     add a step 'press CAPTION' (repeatable; after those of --input)\n"
         "  --print-save        print the stored saved game's JSON at the end of the run\n";
}

}  // namespace platform
