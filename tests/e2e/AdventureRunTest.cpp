// An adventure through the real executable: a new life opens the first
// adventure, a restart comes back to its screen, and a saved screen that the
// content no longer holds falls back to the region. The content is a small
// copy of the game's data with a two-screen adventure 45 of its own, so the
// run does not depend on which adventures the shipped data holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "career/AdventureFactory.h"
#include "e2e/KelvardProcess.h"
#include "platform/engine/Resources.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kEntryPoint = R"({"entrypoint": {"id": 45, "adventureName": "The Stranger at the Gate",
  "weight": 1, "screenId": 100, "giverId": 0, "repeatable": true}})";

// Screen 100 (or, with firstScreenId, another id) leads to 101.
std::string Adventure(int firstScreenId) {
  return R"({"screens": [
    {"id": )" + std::to_string(firstScreenId) + R"(, "title": "The Stranger at the Gate",
     "text": "A man in a wet cloak knocks at dusk.\nHe asks for a place by the fire.",
     "choices": [{"id": 100, "text": "Let him in", "nextScreenId": 101},
                 {"id": 101, "text": "Bar the door"}]},
    {"id": 101, "title": "By the Fire", "text": "He eats in silence and leaves a silver ring.",
     "choices": [{"id": 102, "text": "Keep the ring", "rewardMoney": 5}]}]})";
}

// The shipped data with adventure 45 written in; firstScreenId moves its first screen away.
void MakeContent(const fs::path& root, int firstScreenId = 100) {
  fs::copy(ShippedDataRoot(), root, fs::copy_options::recursive);
  fs::create_directories(root / "Adventures" / "Entrypoints");
  fs::create_directories(root / "Adventures" / "Adventures");
  std::ofstream(root / "Adventures" / "Entrypoints" / "Entrypoint_45.json") << kEntryPoint;
  std::ofstream(root / "Adventures" / "Adventures" / "Adventure_45.json") << Adventure(firstScreenId);
}

ProcessResult RunGame(const TempDir& dir, const fs::path& content, std::vector<std::string> extra) {
  std::vector<std::string> args{"--headless", "--data-dir", (dir.path() / "data").string(), "--config",
                                (dir.path() / "config.json").string(), "--trace"};
  args.insert(args.end(), extra.begin(), extra.end());
  return RunKelvard(args, {"KELVARD_DATA_ROOT=" + content.string()});
}

bool Has(const ProcessResult& r, const std::string& line) {
  const auto lines = r.Lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Whether this build's content loader finds the fixture's adventure (it reads none before it is built).
bool ContentLoaderReads(const fs::path& content) {
  platform::Resources::SetRoot(content);
  const bool found = AdventureFactory::GetEntrypoint(45).has_value();
  platform::Resources::SetRoot(ShippedDataRoot());
  return found;
}

const std::vector<std::string> kFirstRun{"--new-life", "male", "--adventure", "45", "--frames", "600"};

}  // namespace

TEST(AdventureRun, ANewLifeOpensTheAdventureAndARestartComesBackToItsScreen) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--new-life and --adventure are developer options";
  TempDir dir;
  TempDir content;
  MakeContent(content.path() / "data");
  if (!ContentLoaderReads(content.path() / "data")) GTEST_SKIP() << "this build reads no adventure content yet";
  const auto first = RunGame(dir, content.path() / "data", kFirstRun);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(Has(first, "adventure: 45 The Stranger at the Gate")) << first.out;
  EXPECT_TRUE(Has(first, "overlay: Adventure")) << first.out;
  EXPECT_TRUE(Has(first, "screen: 100 The Stranger at the Gate")) << first.out;

  const auto second = RunGame(dir, content.path() / "data", kFirstRun);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(Has(second, "resume: ok")) << second.out;
  EXPECT_TRUE(Has(second, "screen: 100 The Stranger at the Gate")) << second.out;
  EXPECT_TRUE(second.LinesWith("adventure: ").empty()) << "the resumed screen wins over --adventure\n" << second.out;
}

TEST(AdventureRun, ASavedScreenTheContentNoLongerHoldsFallsBackToTheRegion) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--new-life and --adventure are developer options";
  TempDir dir;
  TempDir content;
  TempDir changed;
  MakeContent(content.path() / "data");
  MakeContent(changed.path() / "data", 110);
  if (!ContentLoaderReads(content.path() / "data")) GTEST_SKIP() << "this build reads no adventure content yet";
  const auto first = RunGame(dir, content.path() / "data", kFirstRun);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_TRUE(Has(first, "screen: 100 The Stranger at the Gate")) << first.out;

  const auto second = RunGame(dir, changed.path() / "data", {"--frames", "300"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_TRUE(Has(second, "resume: 101-2")) << second.out;
  EXPECT_TRUE(Has(second, "loading: Error\\nerror\\ntrying to recover...")) << second.out;
  const auto scenes = second.LinesWith("scene: ");
  ASSERT_FALSE(scenes.empty());
  EXPECT_EQ(scenes.back(), "scene: Home") << second.out;
}

TEST(AdventureRun, ASeededLifePlaysItselfTheSameWayTwice) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--auto-choose is a developer option";
  const fs::path adventures = ShippedDataRoot() / "Adventures" / "Adventures";
  int count = 0;
  if (fs::is_directory(adventures)) {
    for (const auto& entry : fs::directory_iterator(adventures)) count += entry.path().extension() == ".json";
  }
  if (count < 48) GTEST_SKIP() << "the shipped data holds " << count << " adventures; a whole life needs the 48+";
  const std::vector<std::string> args{"--new-life", "female", "--adventure", "45", "--auto-choose", "--ai-both",
                                      "--seed", "3", "--frames", "200000"};
  TempDir a;
  TempDir b;
  const auto first = RunGame(a, ShippedDataRoot(), args);
  const auto second = RunGame(b, ShippedDataRoot(), args);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.out, second.out) << "the same seed plays the same life";
  EXPECT_FALSE(first.LinesWith("choice: ").empty());
  for (const auto& line : first.LinesWith("screen: ")) {
    EXPECT_EQ(line.find('['), std::string::npos) << "a token was left in " << line;
  }
  const auto scenes = first.LinesWith("scene: ");
  const bool arena = std::any_of(scenes.begin(), scenes.end(), [](const auto& l) { return l.rfind("scene: Arena", 0) == 0; });
  EXPECT_TRUE(arena) << "the life fought";
}

}  // namespace kelvard::test
