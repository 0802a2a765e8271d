#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The options of the kelvard executable.
struct CommandLine {
  bool help = false;
  bool version = false;
  bool headless = false;
  bool trace = false;
  bool aiBoth = false;
  int frames = 0;  // 0: until the game quits
  std::optional<std::string> dataDir;
  std::optional<std::string> configFile;
  std::optional<std::string> scene;
  std::optional<std::string> screenshot;
  // With screenshot: a picture each, FILE-1.png, FILE-2.png..., once a trace
  // line beginning with its words has been printed ("WORDS@FRAMES": that long
  // after it); the run then goes on instead of ending at its shot.
  std::vector<std::string> screenshotOn;
  std::optional<std::uint64_t> seed;
  // Scripted input: a file of steps, then a "press" step per --press.
  std::optional<std::string> inputFile;
  std::vector<std::string> presses;
  bool printSave = false;
  // Ends the run at the end of this frame as a crash or a killed app does:
  // at once, with nothing saved or marked on the way out (tests of the resume).
  std::optional<int> killAtFrame;
  // The adventure developer options: a new life ("male" or "female") when none
  // lives, an adventure to open, and a life that chooses by itself.
  std::optional<std::string> newLife;
  std::optional<int> adventure;
  bool autoChoose = false;
  // With autoChoose: how many lives the run plays to their funerals before it ends.
  std::optional<int> lives;
  // A screen to open once loading has finished: Store[:PAGE], Achievements or Leaderboards.
  std::optional<std::string> open;

  // nullopt and a one-line reason in *error for a bad option. The developer
  // options (--scene, --ai-both, --seed) are refused unless developerBuild;
  // without it, they are allowed in debug builds only.
  static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string* error);
  static std::optional<CommandLine> Parse(const std::vector<std::string>& args, std::string* error,
                                          bool developerBuild);
  static std::string Usage();
};

}  // namespace platform
