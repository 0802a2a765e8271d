#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "SaveEdgeTestSupport.h"

namespace kelvard::test {
namespace {

// A process that saves over and over is killed at a random moment; what it
// leaves must always be a whole record: the one before or the one it wrote.
class SaveCrashTest : public SaveEdgeTest {
 protected:
  static constexpr int kRuns = 120;
  static constexpr int kValuesPerRun = 1'000'000;

  // The child: saves the game and adds lives to the graveyard until it is killed.
  // It tells the parent through `saved` once its first save is whole, so every
  // kill lands among saves however loaded the machine is.
  [[noreturn]] static void SaveForever(Managers m, const std::filesystem::path& db, int run, int saved) {
    if (!platform::PlayerSettings::Open(db)) _exit(2);
    for (int i = 1;; ++i) {
      m.controller->careerData->money = run * kValuesPerRun + i;
      SaveManager::Save(false);
      if (i == 1) {
        const char one = 1;
        if (write(saved, &one, 1) != 1) _exit(3);
      }
      if (i % 2 == 0) {
        Graveyard graveyard;
        auto character = std::make_shared<CharacterData>();
        character->name = "life " + std::to_string(run) + "-" + std::to_string(i);
        auto career = std::make_shared<CareerData>();
        career->glory = i;
        graveyard.AddCharacter(character, career);
      }
    }
  }
};

TEST_F(SaveCrashTest, AKilledSaveLeavesThePreviousOrTheNewRecord) {
  auto m = StartRun();
  m.controller->careerData->money = 0;
  SaveManager::Save(false);
  {
    Graveyard graveyard;
    auto character = std::make_shared<CharacterData>();
    character->name = "the first";
    graveyard.AddCharacter(character, std::make_shared<CareerData>());
  }
  const auto db = dataDir() / "settings.db";
  std::mt19937 rng(20261227);
  std::uniform_int_distribution<int> delayMicros(0, 25000);

  int lastMoney = 0;
  int runsThatSaved = 0;
  std::size_t lastLives = 1;
  for (int run = 1; run <= kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    platform::PlayerSettings::Close();
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0) << "fork failed";
    if (child == 0) {
      close(pipeEnds[0]);
      SaveForever(m, db, run, pipeEnds[1]);
    }
    close(pipeEnds[1]);
    char firstSave = 0;
    const bool childSaved = read(pipeEnds[0], &firstSave, 1) == 1;
    close(pipeEnds[0]);
    ASSERT_TRUE(childSaved) << "the saving process ended before its first save";
    usleep(static_cast<useconds_t>(delayMicros(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself";

    ASSERT_TRUE(platform::PlayerSettings::Open(db));
    ASSERT_TRUE(platform::EncryptedSettings::Verify(SaveManager::saveKeyLocal)) << "the stored record is damaged";
    std::shared_ptr<GameSaveState> stored;
    ASSERT_NO_THROW(stored = GameSaveState::FromJson(StoredText()));
    ASSERT_TRUE(stored);
    const int money = stored->careerData->money;
    const bool previous = money == lastMoney;
    const bool written = money > run * kValuesPerRun && money < (run + 1) * kValuesPerRun;
    ASSERT_TRUE(previous || written) << "a record that was never whole: money " << money;
    if (written) ++runsThatSaved;
    lastMoney = money;

    const Graveyard graveyard;
    ASSERT_FALSE(graveyard.LoadFailed()) << "the graveyard file is damaged";
    ASSERT_GE(graveyard.characters.size(), lastLives);
    for (const auto& entry : graveyard.characters) ASSERT_TRUE(entry.isValid);
    lastLives = graveyard.characters.size();
  }
  // Every run was killed after a whole save of its own, so each must show one.
  EXPECT_EQ(runsThatSaved, kRuns);
  EXPECT_GT(lastLives, 1u);
}

}  // namespace
}  // namespace kelvard::test
