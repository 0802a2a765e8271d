/*
 * Runs the validate-content tool as a separate process on a spoilt copy of the shipped data and
 * looks for its messages. Each test gets its own temporary copy, overwrites or removes a few files
 * in it, and then has ExpectFaults run the tool once over the whole tree. A run with faults must
 * end with exit code 1 and name the file and field of each fault. Where the tool has not been
 * built, the tests are skipped.
 */
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>

#include "RulesTestSupport.h"

namespace kelvard::test {
namespace {

namespace fs = std::filesystem;

fs::path Tool() { return fs::path(KELVARD_TEST_BINARY_DIR) / "tools" / "validate-content" / "validate-content"; }

struct ToolRun {
  // Stays at -1 when the tool could not be started or did not end by a normal exit, so it can't be
  // mistaken for a real exit code.
  int exitCode = -1;
  std::string output;
};

// The command goes through the shell: the single quotes keep paths with blanks in one piece, and
// 2>&1 joins the error stream to the output, so messages are found whichever stream they were
// written to.
ToolRun Validate(const fs::path& data) {
  const std::string command = "'" + Tool().string() + "' --data '" + data.string() + "' 2>&1";
  ToolRun run;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return run;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get())) run.output += buffer.data();
  // The exit status comes only from pclose, so the pipe is closed by hand. Releasing it first
  // keeps the smart pointer from closing it a second time; on the early return above there is no
  // pipe to close.
  const int status = pclose(pipe.release());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class HuntContentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at once, so nothing is copied and the test body does not run.
    if (!fs::exists(Tool())) GTEST_SKIP() << "build the validate-content target first";
    fs::copy(ShippedDataRoot(), data_.path(), fs::copy_options::recursive);
  }
  // The stream is a temporary and closes at the end of the statement, so the text is on disk
  // before the tool starts. An existing file is replaced whole, but a missing directory is not
  // created.
  void Write(const std::string& path, const std::string& text) { std::ofstream(data_.path() / path) << text; }
  // Each expected text must occur somewhere in the output. The order of the messages and further
  // messages beside them are not checked.
  void ExpectFaults(std::initializer_list<const char*> expected) {
    const ToolRun run = Validate(data_.path());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    for (const char* line : expected) EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  TempDir data_;
};

TEST_F(HuntContentTest, ASpotWithABadHuntIdIsNamedAndItsHuntCountsAsMissing) {
  // One wrong id gives two messages: Tier9 names no hunt, and since this was the spot for Tier1,
  // that hunt is left without one.
  Write("Regions/HuntingSpot_Tier1.json", R"({"name": "HuntingSpot_Tier1", "tag": "AdventureSource",
    "components": [{"type": "HuntingEntryPoint", "fields": {"id": "Tier9"}}, {"type": "BoxCollider"}]})");
  // Four faults in one file: an id that differs from the file name, an amount below 1, no tag, and
  // a collider that is a trigger and therefore not solid.
  Write("Regions/HuntingSpot_Stag.json", R"({"name": "HuntingSpot_Stag",
    "components": [{"type": "HuntingEntryPoint", "fields": {"id": "Bear", "maxAmount": 0}},
                   {"type": "BoxCollider", "fields": {"isTrigger": true}}]})");
  fs::remove(data_.path() / "trophies" / "elk.json");
  ExpectFaults({"Regions/HuntingSpot_Tier1.json:HuntingEntryPoint.id: names no hunt (\"Tier9\")",
                "Regions/HuntingSpot_Tier1.json: the hunt Tier1 has no hunting spot",
                "Regions/HuntingSpot_Stag.json:HuntingEntryPoint.id: is Bear but the file names Stag",
                "Regions/HuntingSpot_Stag.json:HuntingEntryPoint.maxAmount: must be a whole number of at least 1",
                "Regions/HuntingSpot_Stag.json:tag: a hunting spot must be tagged AdventureSource",
                "Regions/HuntingSpot_Stag.json:BoxCollider: a hunting spot needs a solid box collider on its root",
                "trophies/elk.json: the trophy elk is missing"});
}

TEST_F(HuntContentTest, ADecorationWithAShortListOrNoDefaultIsNamed) {
  // The lists have 3, 2 and 3 entries, yet the entries are still checked one by one, so the length
  // fault does not hide the others. Positions in the messages count from 0: Luck is
  // conditionTypes[2].
  Write("Regions/Decor_Spoilt.json", R"({"name": "Decor_Spoilt", "components": [{"type": "ConditionalSpawn", "fields": {
    "conditionTypes": ["Perk", "Memory", "Luck"], "conditionValues": ["elk_clan", "HOME_RAIDED"],
    "spawnOptions": ["Props/BannerElk", "Props/NoSuchProp", "Props/BannerBear"]}}]})");
  ExpectFaults({"Regions/Decor_Spoilt.json:Decor_Spoilt/ConditionalSpawn: conditionTypes, conditionValues and spawnOptions "
                "must be of the same length (3, 2, 3)",
                "Regions/Decor_Spoilt.json:Decor_Spoilt/ConditionalSpawn.defaultSpawn: must name a template",
                "Regions/Decor_Spoilt.json:Decor_Spoilt/ConditionalSpawn.conditionValues[1]: HOME_RAIDED is never recorded",
                "Regions/Decor_Spoilt.json:Decor_Spoilt/ConditionalSpawn.conditionTypes[2]: is no condition kind",
                "Regions/Decor_Spoilt.json:Decor_Spoilt/ConditionalSpawn.spawnOptions[1]: must name a template"});
}

TEST_F(HuntContentTest, MapsScreensAndPlacesAreChecked) {
  Write("Regions/RegionMap_Thickwood.json", R"({"name": "RegionMap", "components": [
    {"type": "RegionMap", "fields": {"mapObject": "Nowhere", "mapScale": 0}}]})");
  fs::remove(data_.path() / "Regions" / "HuntScreen.json");
  // The scene now holds nothing but a fishing spot, which gives two faults of its own: the hunt
  // belongs to another region, and the scene has no hunt screen. The removed template above is
  // reported separately.
  Write("Scenes/Thickwood.json", R"({"name": "Thickwood", "objects": [{"template": "Regions/HuntingSpot_Fishing"}]})");
  ExpectFaults({"Regions/RegionMap_Thickwood.json:RegionMap.mapObject: names no object \"Nowhere\" of the template",
                "Regions/RegionMap_Thickwood.json:RegionMap.treasureIcon: must be set",
                "Regions/RegionMap_Thickwood.json:RegionMap.adventureIconPrefab: must name an icon template",
                "Regions/RegionMap_Thickwood.json:RegionMap.mapScale: must be above 0",
                "Regions/RegionMap_Thickwood.json:ShowTreasure: needs its showMemory and dontShowMemory",
                "Regions/HuntScreen.json: the hunt screen template is missing",
                "Scenes/Thickwood.json:Regions/HuntingSpot_Fishing: the hunt Fishing belongs in Home",
                "Scenes/Thickwood.json: has hunting spots but no Regions/HuntScreen"});
}

}  // namespace
}  // namespace kelvard::test
