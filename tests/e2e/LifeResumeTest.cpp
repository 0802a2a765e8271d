// A self-playing road killed again and again: the real executable is killed
// at seeded random frames and started again with the same options on the same
// data folder, as a phone kills and restarts an app. After every kill the
// saved game must hold what the killed run had saved, the next start must go
// on with it (the region, the story, or the title with "Oops."), and the lives
// must still be played to their end.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/GameSaveState.h"
#include "core/Graveyard.h"
#include "core/PlayerData.h"
#include "core/TotalStats.h"
#include "e2e/KelvardProcess.h"
#include "e2e/LifeRoad.h"
#include "e2e/SavedGameMachine.h"
#include "platform/os/Paths.h"

namespace kelvard::test {
namespace {

namespace fs = std::filesystem;

constexpr int kKills = 10;
constexpr std::uint32_t kKillDraws = 20261228;
constexpr int kKilledStatus = 128 + SIGKILL;

// Seed 7 is a life that the kills cut into again and again before its first fights are over.
constexpr int kRoadSeed = 7;
constexpr int kRoadFrames = 400000;

// What a saved game keeps that a player would miss: the life, its memories,
// silver and glory, the epic points and the lifetime counts.
struct Kept {
  bool hasLife = false;
  int id = 0;
  std::string name;
  bool alive = false;
  int level = 0;
  std::vector<std::string> memories;
  int silver = 0;
  int glory = 0;
  int epicPoints = 0;
  int deaths = 0;
  int totalGlory = 0;
  bool operator==(const Kept&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Kept& k) {
  if (!k.hasLife) return out << "(no life)";
  out << k.name << " #" << k.id << (k.alive ? " alive" : " dead") << " level " << k.level << " silver " << k.silver
      << " glory " << k.glory << " epic " << k.epicPoints << " deaths " << k.deaths << " total glory " << k.totalGlory
      << " memories [";
  for (const auto& m : k.memories) out << m << ";";
  return out << "]";
}

Kept KeptOf(const GameSaveState& save) {
  Kept k;
  if (save.characterData && save.characterData->id != 0) {
    k.hasLife = true;
    k.id = save.characterData->id;
    k.name = save.characterData->name;
    k.alive = save.characterData->isAlive;
    k.level = save.characterData->level;
  }
  if (save.careerData) {
    k.memories = save.careerData->memories;
    k.silver = save.careerData->money;
    k.glory = save.careerData->glory;
  }
  if (save.playerData) k.epicPoints = save.playerData->epicPoints;
  if (save.totalStats) {
    k.deaths = save.totalStats->deaths;
    k.totalGlory = save.totalStats->totalGlory;
  }
  return k;
}

// The lives a data folder's graveyard holds, as "NAME #ID glory G".
std::vector<std::string> Buried(const fs::path& dataDir) {
  platform::Paths::SetDataDir(dataDir);
  const Graveyard graveyard;
  std::vector<std::string> lives;
  for (const auto& memory : graveyard.characters) {
    if (!memory.isValid || !memory.characterData) continue;
    lives.push_back(memory.characterData->name + " #" + std::to_string(memory.characterData->id) + " glory " +
                    std::to_string(memory.Glory));
  }
  std::sort(lives.begin(), lives.end());
  return lives;
}

bool Contains(const std::vector<std::string>& all, const std::vector<std::string>& part) {
  return std::includes(all.begin(), all.end(), part.begin(), part.end());
}

// The saved game a run printed last (--print-save), or null.
std::shared_ptr<GameSaveState> PrintedSave(const ProcessResult& run) {
  const auto lines = run.Lines();
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (!line->empty() && line->front() == '{') return GameSaveState::FromJson(*line);
  }
  return nullptr;
}

class LifeResume : public ::testing::Test {
 protected:
  ProcessResult Play(const std::vector<std::string>& extra) const {
    auto args = LifeRoad(kRoadSeed);
    args.insert(args.end(), extra.begin(), extra.end());
    return machine_.Run(kRoadFrames, args);
  }
  SavedGameMachine machine_;
};

// A copy of the folder started without playing: what the game resumes with
// once its loader has run, printed as it saves it again.
ProcessResult Resumed(const fs::path& copy, const fs::path& config) {
  return RunKelvard({"--headless", "--data-dir", copy.string(), "--config", config.string(), "--frames", "300",
                     "--trace", "--print-save"});
}

TEST_F(LifeResume, ARoadKilledTenTimesGoesOnWithWhatItSavedAndPlaysItsLivesToTheEnd) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--auto-choose and --kill-at-frame are developer options";
  std::mt19937 draws(kKillDraws);
  std::uniform_int_distribution<int> killFrame(300, 6000);
  struct Check {
    int kill;
    int frame;
    Kept saved;
    std::vector<std::string> buried;
    std::unique_ptr<TempDir> copy;
    std::future<ProcessResult> resumed;
  };
  std::vector<Check> checks;
  std::optional<Kept> previous;
  std::vector<std::string> previousBuried;
  for (int kill = 1; kill <= kKills; ++kill) {
    const int frame = killFrame(draws);
    SCOPED_TRACE("kill " + std::to_string(kill) + " at frame " + std::to_string(frame));
    const auto run = Play({"--kill-at-frame", std::to_string(frame)});
    ASSERT_TRUE(run.exitCode == kKilledStatus || run.exitCode == 0) << run.exitCode << "\n" << run.err << run.out;
    ASSERT_TRUE(run.LinesWith("stall: ").empty()) << run.out;

    const auto stored = machine_.StoredSave();
    if (!stored) {
      // Only a run that never saved leaves no saved game.
      ASSERT_FALSE(previous) << "the saved game was lost; it held " << *previous;
      continue;
    }
    const Kept saved = KeptOf(*stored);
    const auto buried = Buried(machine_.dataDir());
    if (previous) {
      // The lifetime counts and the graveyard only grow, whatever the kill cut short.
      EXPECT_GE(saved.deaths, previous->deaths) << saved << "\nwas " << *previous;
      EXPECT_GE(saved.totalGlory, previous->totalGlory) << saved << "\nwas " << *previous;
      std::vector<std::string> kept = previousBuried;
      EXPECT_TRUE(Contains(buried, kept)) << ::testing::PrintToString(buried) << "\nwas "
                                          << ::testing::PrintToString(previousBuried);
      if (previous->hasLife && previous->alive && saved.hasLife && saved.id == previous->id) {
        EXPECT_GE(saved.glory, previous->glory) << "the same life lost glory: " << saved << "\nwas " << *previous;
      }
    }
    previous = saved;
    previousBuried = buried;

    // What the next start resumes with, on a copy, while the road goes on in the folder itself.
    auto copy = std::make_unique<TempDir>();
    fs::copy(machine_.dataDir(), copy->path() / "data", fs::copy_options::recursive);
    const fs::path copyData = copy->path() / "data";
    auto resumed = std::async(std::launch::async, [copyData, config = machine_.configFile()] {
      return Resumed(copyData, config);
    });
    checks.push_back({kill, frame, saved, buried, std::move(copy), std::move(resumed)});
  }

  // Played on unkilled, the life comes to its end and the run with it.
  std::ostringstream road;
  for (const auto& check : checks) road << "kill " << check.kill << " at frame " << check.frame << ": " << check.saved << "\n";
  SCOPED_TRACE("what each kill left saved:\n" + road.str());
  const auto last = Play({});
  EXPECT_EQ(last.exitCode, 0) << last.err << last.out;
  EXPECT_TRUE(last.LinesWith("stall: ").empty()) << last.out;
  EXPECT_FALSE(last.LinesWith("life: end ").empty()) << last.out;
  const auto save = machine_.StoredSave();
  ASSERT_TRUE(save);
  EXPECT_GE(KeptOf(*save).deaths, 1) << KeptOf(*save);
  EXPECT_FALSE(Buried(machine_.dataDir()).empty()) << "the ended life lies in the graveyard";

  for (auto& check : checks) {
    SCOPED_TRACE("after kill " + std::to_string(check.kill) + " at frame " + std::to_string(check.frame));
    const auto resumed = check.resumed.get();
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err << resumed.out;
    const auto printed = PrintedSave(resumed);
    ASSERT_TRUE(printed) << resumed.out;
    EXPECT_EQ(KeptOf(*printed), check.saved) << resumed.out;
    EXPECT_TRUE(Contains(Buried(check.copy->path() / "data"), check.buried));
    if (check.saved.hasLife && check.saved.alive) {
      // The life goes on: the title owns up to the crash, or the region or story comes back.
      const auto lines = resumed.Lines();
      const bool resumedLife = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l == "loading: Oops." || l.rfind("resume: ", 0) == 0 || l.rfind("scene: Home", 0) == 0;
      });
      EXPECT_TRUE(resumedLife) << resumed.out;
    }
  }
}

}  // namespace
}  // namespace kelvard::test
