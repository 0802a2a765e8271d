/*
 * Turns the argument list into a CommandLine, or into one line saying why it was refused. A single
 * pass compares each argument with the known options; those that need a value take the next
 * argument, which moves the loop's index on. The first bad option ends the parse, so a caller gets
 * a complete result or none. Rules that join several options are checked after the pass, because
 * options may come in any order. Usage() is written by hand and must be kept in step with the
 * branches.
 */
#include "platform/engine/CommandLine.h"

#include "platform/engine/Log.h"

#include <algorithm>
#include <charconv>
#include <iterator>

namespace platform {
namespace {

// True only when the whole text is one number that fits T. from_chars skips no blanks and takes no
// plus sign, and it takes a minus only for signed types. "12x" stops at the x, so ptr is not end
// and the text is refused; an empty or overflowing text fails through ec.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end;
}

}  // namespace

// Debug::isDebugBuild() decides here whether developer options are allowed; the other overload
// lets the caller decide.
std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string* error) {
  return Parse(args, error, Debug::isDebugBuild());
}

std::optional<CommandLine> CommandLine::Parse(const std::vector<std::string>& args, std::string* error,
                                              bool developerBuild) {
  CommandLine cl;
  std::string reason;
  // error may be null when the caller does not want the reason. It is written only on failure, so
  // after a success it keeps its old text.
  auto fail = [&](std::string why) -> std::optional<CommandLine> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  // A repeated option with a single value keeps the last one given, while --screenshot-on and
  // --press collect theirs in order. --help does not end the pass, so "--help --bogus" still
  // fails.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // The option's value, or nullptr (and why in reason) when none follows.
    // Another option is never taken as a value: "--data-dir --headless"
    // means a folder was forgotten, not a folder named "--headless".
    auto value = [&](const char* what) -> const std::string* {
      // An empty argument counts as missing.
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        reason = a + " needs " + what;
      } else if (args[i + 1].rfind("--", 0) == 0) {
        // Only a double dash marks an option here. "--frames -5" therefore gets past this test and
        // is refused by the range check, and "--data-dir -h" names a folder "-h".
        reason = a + " needs " + what + ", not the option " + args[i + 1];
      } else {
        // Moving i past the value keeps the loop from reading it as an option next. The reference
        // a still names the option, so later messages stay right.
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
      // This test must stand above the branches of the options it lists: without a developer build
      // it refuses them before their values are read, and with one it is false and they fall
      // through to their own branches. A new developer option needs its name here as well as a
      // branch, or it would work in every build.
      cl.trace = true;
    } else if ((a == "--ai-both" || a == "--scene" || a == "--seed" || a == "--input" || a == "--press" ||
                a == "--print-save" || a == "--kill-at-frame" || a == "--new-life" || a == "--adventure" ||
                a == "--auto-choose" || a == "--lives" || a == "--open") &&
               !developerBuild) {
      return fail(a + " is a developer option and needs a debug build");
    } else if (a == "--ai-both") {
      cl.aiBoth = true;
    } else if (a == "--frames") {
      const std::string* v = value("a number of frames");
      if (!v) return fail(reason);
      int n = 0;
      // 0 is refused because frames uses it for a run without a limit.
      if (!ParseNumber(*v, n) || n < 1) return fail("--frames needs a whole number of frames, 1 or more (not " + *v + ")");
      cl.frames = n;
    } else if (a == "--seed") {
      const std::string* v = value("a number");
      if (!v) return fail(reason);
      std::uint64_t n = 0;
      // n is unsigned, so "-1" already fails in ParseNumber and no range check is needed; 0 is a
      // valid seed.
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
    } else if (a == "--screenshot-on") {
      const std::string* v = value("the words of a trace line");
      if (!v) return fail(reason);
      // Stored whole, with any "@N" still attached; the suffix is not checked here.
      cl.screenshotOn.push_back(*v);
    } else if (a == "--input") {
      const std::string* v = value("a file of steps");
      if (!v) return fail(reason);
      cl.inputFile = *v;
    } else if (a == "--press") {
      const std::string* v = value("a button caption");
      if (!v) return fail(reason);
      // Kept apart from inputFile, so the order of --press and --input on the command line is not
      // recorded.
      cl.presses.push_back(*v);
    } else if (a == "--print-save") {
      cl.printSave = true;
    } else if (a == "--kill-at-frame") {
      const std::string* v = value("a frame number");
      if (!v) return fail(reason);
      int n = 0;
      if (!ParseNumber(*v, n) || n < 1) return fail("--kill-at-frame needs a frame number, 1 or more (not " + *v + ")");
      cl.killAtFrame = n;
    } else if (a == "--new-life") {
      const std::string* v = value("male or female");
      if (!v) return fail(reason);
      // The words are matched exactly, so "Male" is refused.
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
    } else if (a == "--lives") {
      const std::string* v = value("a number of lives");
      if (!v) return fail(reason);
      int n = 0;
      if (!ParseNumber(*v, n) || n < 1) return fail("--lives needs a whole number of lives, 1 or more (not " + *v + ")");
      cl.lives = n;
    } else if (a == "--open") {
      const std::string* v = value("a screen");
      if (!v) return fail(reason);
      // The whole value must equal an entry, case included: "Store:Main" passes, "store" and
      // "Store:" do not. The message below spells out the same names and must change with this
      // table.
      static const char* const kScreens[] = {"Store", "Store:Main", "Store:EpicPoints", "Store:SilverCoins",
                                             "Store:EpicPointsToSilverCoins", "Achievements", "Leaderboards"};
      if (std::find(std::begin(kScreens), std::end(kScreens), *v) == std::end(kScreens)) {
        return fail("--open needs Store, Store:PAGE (Main, EpicPoints, SilverCoins, EpicPointsToSilverCoins), "
                    "Achievements or Leaderboards (not " + *v + ")");
      }
      cl.open = *v;
    } else {
      return fail("unknown option '" + a + "' (see --help)");
    }
  }
  // Checked once all options are read, so "--screenshot-on WORDS --trace --screenshot FILE" is
  // accepted although the options it depends on come later.
  if (!cl.screenshotOn.empty() && (!cl.screenshot || !cl.trace)) {
    return fail("--screenshot-on needs --screenshot FILE to name its pictures and --trace to hear its lines");
  }
  return cl;
}

// The adjacent literals join into one string, so each line needs its own \n.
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
         "  --screenshot-on WORDS[@N]  with --screenshot and --trace (repeatable): write FILE-1.png,\n"
         "                      FILE-2.png... N frames (60 unless given) after the first trace line that\n"
         "                      begins with the 1st, 2nd... WORDS, and run on\n"
         "Developer options (debug builds):\n"
         "  --scene NAME        start in the named scene once loading has finished\n"
         "  --ai-both           let the computer fight for the player too\n"
         "  --seed N            seed the gameplay random streams\n"
         "  --input FILE        play the steps of FILE, one a line, each once its target can take it:\n"
         "                      press CAPTION, key NAME, activate OBJECT, wait FRAMES\n"
         "                      (a step never done makes the exit status 1)\n"
         "  --press CAPTION     add a step 'press CAPTION' (repeatable; after those of --input)\n"
         "  --print-save        print the stored saved game's JSON at the end of the run\n"
         "  --kill-at-frame N   end the run at frame N as a crash would: killed, nothing saved on the way out\n"
         "  --new-life male|female  begin a level-1 life when none lives\n"
         "  --adventure ID      open that adventure once the game has started (unless a resumed one is open)\n"
         "  --open SCREEN       open Store[:PAGE], Achievements or Leaderboards once loading has finished\n"
         "  --auto-choose       play every screen from the title on by --seed draws, through the screens' own\n"
         "                      buttons; with --ai-both a life plays itself (a stall of 20000 frames ends the\n"
         "                      run with status 3)\n"
         "  --lives K           with --auto-choose: end the run once the K-th life has ended and its funeral\n"
         "                      has been shown\n";
}

}  // namespace platform
