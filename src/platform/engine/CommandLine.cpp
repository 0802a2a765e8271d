#include "platform/engine/CommandLine.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <charconv>
#include <iterator>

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
  return Parse(args, error, Debug::isDebugBuild());
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string* error,
                                              bool developerBuild) {
  CommandLine cl;
  std::string reason;
  auto fail = [&](std::string why) -> std::optional<CommandLine> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The option's value, or nullptr (and why in reason) when none follows.
    // Another option is never taken as a value: "--data-dir --headless"
    // means a folder was forgotten, not a folder named "--headless".
    auto value = [&](const char* what) -> const std::string* {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        reason = a + " needs " + what;
      } else if (args[i + 1].rfind("--", 0) == 0) {
        reason = a + " needs " + what + ", not the option " + args[i + 1];
      } else {
        return &args[++i];
      }
      return nullptr;
    };
    if (a == "--help" || a == "-h") {
      cl.help = true;
    } else if (a == "--version") {
      cl.version = true;
    } else if (a == "--headless") {
      cl.headless = true;
    } else if (a == "--trace") {
      cl.trace = true;
    } else if ((a == "--ai-both" || a == "--scene" || a == "--seed" || a == "--input" || a == "--press" || a == "--type" ||
                a == "--print-save" || a == "--new-life" || a == "--adventure" || a == "--auto-choose" || a == "--open") &&
               !developerBuild) {
      return fail(a + " is a developer option and needs a debug build");
    } else if (a == "--ai-both") {
      cl.aiBoth = true;
    } else if (a == "--frames") {
      const std::string* v = value("a number of frames");
      if (!v) return fail(reason);
      int n = 0;
      if (!ParseNumber(*v, n) || n < 1) return fail("--frames needs a whole number of frames, 1 or more (not " + *v + ")");
      cl.frames = n;
    } else if (a == "--seed") {
      const std::string* v = value("a number");
      if (!v) return fail(reason);
      std::uint64_t n = 0;
      if (!ParseNumber(*v, n)) return fail("--seed needs a whole number, 0 or more (not " + *v + ")");
      cl.seed = n;
    } else if (a == "--data-dir") {
      const std::string* v = value("a folder");
      if (!v) return fail(reason);
      cl.dataDir = *v;
    } else if (a == "--config") {
      const std::string* v = value("a file");
      if (!v) return fail(reason);
      cl.configFile = *v;
    } else if (a == "--scene") {
      const std::string* v = value("a scene name");
      if (!v) return fail(reason);
      cl.scene = *v;
    } else if (a == "--screenshot") {
      const std::string* v = value("a file");
      if (!v) return fail(reason);
      cl.screenshot = *v;
    } else if (a == "--input") {
      const std::string* v = value("a file of steps");
      if (!v) return fail(reason);
      cl.inputFile = *v;
    } else if (a == "--press") {
      const std::string* v = value("a button caption");
      if (!v) return fail(reason);
      cl.presses.push_back(*v);
      cl.addedSteps.emplace_back("press", *v);
    } else if (a == "--type") {
      const std::string* v = value("FIELD=TEXT");
      if (!v) return fail(reason);
      if (v->find('=') == std::string::npos || v->front() == '=') {
        return fail("--type needs FIELD=TEXT, a field's object name and the text (not " + *v + ")");
      }
      cl.addedSteps.emplace_back("type", *v);
    } else if (a == "--print-save") {
      cl.printSave = true;
    } else if (a == "--new-life") {
      const std::string* v = value("male or female");
      if (!v) return fail(reason);
      if (*v != "male" && *v != "female") return fail("--new-life needs male or female (not " + *v + ")");
      cl.newLife = *v;
    } else if (a == "--adventure") {
      const std::string* v = value("an adventure id");
      if (!v) return fail(reason);
      int n = 0;
      if (!ParseNumber(*v, n) || n < 1) return fail("--adventure needs an adventure id, 1 or more (not " + *v + ")");
      cl.adventure = n;
    } else if (a == "--auto-choose") {
      cl.autoChoose = true;
    } else if (a == "--open") {
      const std::string* v = value("a screen");
      if (!v) return fail(reason);
      static const char* const kScreens[] = {"Store", "Store:Main", "Store:EpicPoints", "Store:SilverCoins",
                                             "Store:EpicPointsToSilverCoins", "Achievements", "Leaderboards",
                                             "SignIn"};
      if (std::find(std::begin(kScreens), std::end(kScreens), *v) == std::end(kScreens)) {
        return fail("--open needs Store, Store:PAGE (Main, EpicPoints, SilverCoins, EpicPointsToSilverCoins), "
                    "Achievements, Leaderboards or SignIn (not " + *v + ")");
      }
      cl.open = *v;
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
         "  --frames N          quit after N frames (1 or more)\n"
         "  --trace             print scene loads, dialogs, the busy spinner, fight ends, camera modes,\n"
         "                      activations and scripted steps\n"
         "  --screenshot FILE   with --frames N: write the last frame as PNG (desktop)\n"
         "Developer options (debug builds):\n"
         "  --scene NAME        start in the named scene once loading has finished\n"
         "  --ai-both           let the computer fight for the player too\n"
         "  --seed N            seed the gameplay random streams\n"
         "  --input FILE        play the steps of FILE, one a line, each once its target can take it:\n"
         "                      press CAPTION, key NAME, activate OBJECT, type FIELD=TEXT, wait FRAMES\n"
         "                      (a step never done makes the exit status 1)\n"
         "  --press CAPTION     add a step 'press CAPTION' (repeatable; after those of --input)\n"
         "  --type FIELD=TEXT   add a step 'type FIELD=TEXT': tap the text field of that object name and\n"
         "                      type TEXT (repeatable; in order with --press)\n"
         "  --print-save        print the stored saved game's JSON at the end of the run\n"
         "  --new-life male|female  begin a level-1 life when none lives\n"
         "  --adventure ID      open that adventure once the game has started (unless a resumed one is open)\n"
         "  --open SCREEN       open Store[:PAGE], Achievements, Leaderboards or SignIn once loading has finished\n"
         "  --auto-choose       press one button of each page by a --seed draw; in a region, start an offered\n"
         "                      adventure or travel; with --ai-both a life plays itself\n";
}

}  // namespace platform
