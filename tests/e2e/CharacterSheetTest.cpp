// The character sheet in the real executable: the development scene shows the
// saved character, the tabs and Escape walk its sections, a purchase outlives
// a restart, and the picture shows the figure and the header.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/Screenshot.h"

#include "e2e/KelvardProcess.h"
#include "support/TestEngine.h"

namespace kelvard::test {
namespace {

const std::vector<std::string> kHeadless{"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", "KELVARD_UNPACED=1"};

class CharacterSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene and --new-life are developer options";
    // A first run begins a life at home and saves it.
    const auto first = Run({"--headless", "--new-life", "male", "--scene", "Home", "--frames", "300"});
    ASSERT_EQ(first.exitCode, 0) << first.err;
  }
  std::vector<std::string> Common() const {
    return {"--data-dir", (dir_.path() / "data").string(), "--config", (dir_.path() / "config.json").string()};
  }
  ProcessResult Run(std::vector<std::string> args) const {
    auto all = Common();
    all.insert(all.end(), args.begin(), args.end());
    return RunKelvard(all, kHeadless);
  }
  std::string Script(const std::string& name, const std::vector<std::string>& steps) const {
    const auto file = dir_.path() / name;
    std::ofstream out(file);
    for (const auto& step : steps) out << step << "\n";
    return file.string();
  }
  TempDir dir_;
};

TEST_F(CharacterSheetTest, TabsAndEscapeWalkTheSectionsThenClose) {
  const auto script = Script("walk.txt", {"press Perks", "wait 20", "press Equipment", "wait 20", "key Escape", "wait 20",
                                          "key Escape", "wait 20"});
  const auto run = Run({"--headless", "--scene", "CharacterViewBuilder", "--input", script, "--frames", "400", "--trace"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> lines = run.LinesWith("character: ");
  ASSERT_EQ(lines.size(), 5u) << run.out;
  const std::string prefix = "character: ";
  const std::string name = lines[0].substr(prefix.size(), lines[0].rfind(" Overview") - prefix.size());
  ASSERT_FALSE(name.empty() || name == " ") << lines[0];
  EXPECT_EQ(lines[0], "character: " + name + " Overview");
  EXPECT_EQ(lines[1], "character: " + name + " Perks");
  EXPECT_EQ(lines[2], "character: " + name + " Equipment");
  EXPECT_EQ(lines[3], "character: " + name + " Overview");
  EXPECT_EQ(lines[4], "character: closed");
}

TEST_F(CharacterSheetTest, ABoughtOutfitIsAnnouncedAndStillOwnedAfterARestart) {
  const auto script = Script("buy.txt", {"press Equipment", "wait 20", "press Plain Outfit", "wait 30", "press Change",
                                         "wait 30", "press Unkept Outfit", "wait 30", "press Buy $20", "wait 30",
                                         "key Escape", "wait 20", "key Escape", "wait 20"});
  const auto run = Run({"--headless", "--scene", "CharacterViewBuilder", "--input", script, "--frames", "600", "--trace"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
  const auto banners = run.LinesWith("banner: ");
  EXPECT_NE(std::find(banners.begin(), banners.end(), "banner: Unkept Outfit"), banners.end()) << run.out;
  EXPECT_FALSE(run.LinesWith("character: closed").empty());

  const auto restart = Run({"--headless", "--frames", "30", "--print-save"});
  ASSERT_EQ(restart.exitCode, 0) << restart.err;
  EXPECT_NE(restart.out.find(R"("availableSkins":["warrior_loner"])"), std::string::npos) << restart.out;
  EXPECT_NE(restart.out.find(R"("money":30)"), std::string::npos) << "50 silver less the outfit's 20";
}



// The figure camera's background for a character of the light clans, the header's band and its lettering.
constexpr Rgb kFigureBackground{255, 255, 255};
constexpr Rgb kHeaderBand{26, 18, 13};
constexpr Rgb kHeaderText{242, 230, 204};

TEST_F(CharacterSheetTest, ThePictureShowsTheFigureAndTheHeader) {
  const auto png = dir_.path() / "sheet.png";
  const auto run = Run({"--scene", "CharacterViewBuilder", "--frames", "200", "--screenshot", png.string()});
  if (run.exitCode != 0 && run.err.find("needs a window") != std::string::npos) GTEST_SKIP() << "no window here";
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto shot = Shot::Load(png);
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width, 1280);
  // The figure's own viewport: white around the figure, which stands in its middle.
  EXPECT_GT(shot->Count(0.03f, 0.26f, 0.10f, 0.40f, kFigureBackground, 30, true), 2000) << "the figure camera's background";
  EXPECT_GT(shot->Count(0.17f, 0.35f, 0.28f, 0.85f, kFigureBackground, 60, false), 3000) << "the posed figure";
  // The header band across the top with the name and level written on it.
  EXPECT_GT(shot->Count(0.30f, 0.01f, 0.45f, 0.18f, kHeaderBand, 40, true), 2000) << "the header band";
  EXPECT_GT(shot->Count(0.01f, 0.01f, 0.30f, 0.12f, kHeaderText, 80, true), 100) << "the character's name";
}

}  // namespace
}  // namespace kelvard::test
