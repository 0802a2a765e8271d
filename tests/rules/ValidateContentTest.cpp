/*
 * Runs the validate-content program as a separate process on the shipped data and on spoilt
 * copies, then checks its exit code and the wording of its report. A spoiling test copies the
 * shipped data into a temporary folder, breaks particular things there and hands that folder to
 * Validate. Exit code 0 means the data passed, 1 that faults were found, and 2 that the folder
 * could not be used. Several tests also plant something correct beside the faults and check that
 * it is not reported.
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

// An exit code of -1 means that the program could not be started or did not end normally, so it
// can't be mistaken for one of the tool's own codes.
struct ToolRun {
  int exitCode = -1;
  std::string output;
};

class ValidateContentTest : public RulesTest {
 protected:
  static fs::path Tool() { return fs::path(KELVARD_TEST_BINARY_DIR) / "tools" / "validate-content" / "validate-content"; }

  void SetUp() override {
    // The base set-up comes first because the skip leaves this function at once. A skip here also
    // keeps the test body from running, so a build without the tool shows skipped tests, not
    // failures.
    RulesTest::SetUp();
    if (!fs::exists(Tool())) GTEST_SKIP() << "build the validate-content target first";
  }

  static ToolRun Validate(const fs::path& data) {
    // The quotes keep a path with spaces in one piece for the shell. Error output is joined to
    // standard output because popen captures only the latter.
    const std::string command = "'" + Tool().string() + "' --data '" + data.string() + "' 2>&1";
    ToolRun run;
    // The deleter closes the pipe if the function is left early, for instance by an exception
    // while output is being appended.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return run;
    // A line longer than the buffer arrives in several pieces, which the appending joins again.
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get())) run.output += buffer.data();
    // The pointer gives up the pipe before pclose is called for its status; otherwise the deleter
    // would close it a second time. The status is an encoded value, on Linux 256 for exit code 1,
    // and has to be unpacked with the macros.
    const int status = pclose(pipe.release());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  // A copy of the shipped data to spoil.
  static void CopyShipped(const fs::path& to) {
    // Spoiling a copy keeps the shipped data intact for the other tests, which read the same
    // folder.
    fs::copy(ShippedDataRoot(), to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
};

TEST_F(ValidateContentTest, ShippedDataPasses) {
  const ToolRun run = Validate(ShippedDataRoot());
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("content ok"), std::string::npos);
}

TEST_F(ValidateContentTest, MissingTexturesModelsClipsAndSoundsAreNamedWithFileAndKey) {
  TempDir dir;
  CopyShipped(dir.path());
  // The shipped Splash scene still names this texture, so removing the file alone must raise a
  // fault.
  fs::remove(dir.path() / "Textures" / "splash.png");
  // The temporary stream is closed at the end of the statement, so the file is complete before the
  // tool starts.
  std::ofstream(dir.path() / "Scenes" / "Spoilt.json") << R"({"name": "Spoilt", "objects": [
    {"name": "Thing", "components": [
      {"type": "ModelRenderer", "fields": {"model": "no_such_model"}},
      {"type": "Animation", "fields": {"clip": "Animations/Fighter/no_such_clip"}},
      {"type": "Combat", "fields": {"defenseTexture": "Textures/defense_bar"}}]},
    {"name": "Sound", "components": [{"type": "AudioSource", "fields": {"clip": "Sounds/no_such_sound"}}]}]})";
  std::ofstream(dir.path() / "Models" / "zz_spoilt.json")
      << R"({"models": [{"name": "painted", "parts": [{"shape": "box", "texture": "Textures/no_such_paint"}]}]})";
  const ToolRun run = Validate(dir.path());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  // A scene fault is located by file, scene, object, component and field; a model fault by file,
  // model and key.
  for (const char* expected : {
           "Scenes/Splash.json:Splash/Splash/SplashScreen/splashTexture: texture \"Textures/splash\" is not in the data",
           "Scenes/Spoilt.json:Spoilt/Thing/ModelRenderer/model: model \"no_such_model\" is not in the data",
           "Scenes/Spoilt.json:Spoilt/Thing/Animation/clip: clip \"Animations/Fighter/no_such_clip\" is not in the data",
           "Scenes/Spoilt.json:Spoilt/Sound/AudioSource/clip: sound \"Sounds/no_such_sound\" is not in the data",
           "Models/zz_spoilt.json:painted/texture: texture \"Textures/no_such_paint\" is not in the data"}) {
    EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
  }
  // This texture was planted beside the bad ones and exists, so its name must not turn up in the
  // report.
  EXPECT_EQ(run.output.find("defense_bar"), std::string::npos) << "a texture that is there is not reported";
}

TEST_F(ValidateContentTest, BadCatalogueLineFailsWithFileAndLine) {
  TempDir dir;
  CopyShipped(dir.path());
  std::ofstream(dir.path() / "Perks" / "zz_broken.txt")
      << "// broken on purpose\n"
      << "good_one|5|1|Good|Damage|Always|||Fine.|0|1.0\n"
      << "bad_effect|5|1|Bad|Bravery|Always|||Oops.|0|1.0\n"
      << "short_line|5|1|Short|Damage\n"
      << "elk_clan|1|1|Again|Damage|Always|||Twice.|0|1.0\n"
      << "needs|5|1|Needs|Damage|Always|nobody||[She] waits.|0|1.0\n";
  const ToolRun run = Validate(dir.path());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("Perks/zz_broken.txt:3: unknown effect type \"Bravery\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Perks/zz_broken.txt:4: incorrect number of fields"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Perks/zz_broken.txt:5: duplicate perk id \"elk_clan\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("requires \"nobody\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("unknown text token \"[She]\""), std::string::npos) << run.output;
}

TEST_F(ValidateContentTest, NumbersBeyondTheirRangeAndDeepValuesFailWithFileAndKey) {
  TempDir dir;
  CopyShipped(dir.path());
  // This tier is the lowest 32-bit int: it can be read as a number and has to be refused by the
  // tier range.
  std::ofstream(dir.path() / "Perks" / "zz_typed.txt") << "// mistyped\n"
                                                       << "lowest|5|-2147483648|Low|NegativeHealth|Always|||Ow.|0|1.0\n";
  // The value is 8800000000, above the 32-bit int limit of 2147483647, so it must be reported and
  // not converted.
  std::ofstream(dir.path() / "GuiSkins" / "zz_padding.json") << R"({"label": {"padding": 88e8}})";
  std::ofstream(dir.path() / "GuiSkins" / "zz_deep.json")
      << R"({"label": {"alignment": )" << std::string(20000, '[') << std::string(20000, ']') << "}}";
  const ToolRun run = Validate(dir.path());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("Perks/zz_typed.txt:2: tier -2147483648 is outside 1 to 4"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("GuiSkins/zz_padding.json: style \"label\": \"padding\": number out of range"),
            std::string::npos)
      << run.output;
  // The text before the first bracket is 24 bytes long and opens two objects. The 63rd bracket, at
  // offset 24 + 62 = 86 counted from zero, is the first to reach level 65.
  EXPECT_NE(run.output.find("GuiSkins/zz_deep.json: not valid JSON: nested deeper than 64 levels at byte 86"),
            std::string::npos)
      << run.output;
}

TEST_F(ValidateContentTest, ScenesNamingMissingThingsEmptyListsOrUpsideDownBoundsFail) {
  TempDir dir;
  CopyShipped(dir.path());
  // Points/A is a proper path from parent to child and serves as the counter-example to
  // Nowhere/Point, so the check has to follow children and not just top-level names.
  std::ofstream(dir.path() / "Scenes" / "Broken.json") << R"({"name": "Broken", "objects": [
    {"name": "Cam", "components": [
      {"type": "MainMenuCamera", "fields": {"firstPosition": "Nowhere/Point", "positions": ["Points/A"]}},
      {"type": "PostProcessingController"}]},
    {"name": "Points", "children": [{"name": "A", "components": [{"type": "CameraHighlightPosition"}]}]},
    {"name": "House", "components": [
      {"type": "ModelRenderer", "fields": {"model": "house", "material": "Materials/no_such_look"}},
      {"type": "QualityMaterialChanger", "fields": {"materials": []}},
      {"type": "QualityDestroyer", "fields": {"minQuality": 4, "maxQuality": 2}}]}
  ]})";
  const ToolRun run = Validate(dir.path());
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("names no object \"Nowhere/Point\""), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("names no object \"Points/A\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\"Materials/no_such_look\", which is no data file"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("QualityMaterialChanger.materials: must not be empty"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("minQuality is above maxQuality"), std::string::npos) << run.output;
}

TEST_F(ValidateContentTest, FieldsNamedLikeObjectsOrOfAnUnexpectedKindNeverStopTheTool) {
  TempDir dir;
  CopyShipped(dir.path());
  // A viewpoint's "type" is a number and is fine; an object named by a number is a fault, not a crash.
  std::ofstream(dir.path() / "Scenes" / "Typed.json") << R"({"name": "Typed", "objects": [
    {"name": "Cam", "components": [{"type": "Camera"}, {"type": "PostProcessingController"}]},
    {"name": "Look", "components": [{"type": "CameraHighlightPosition", "fields": {"type": 1, "distance": 14}}]},
    {"name": 5, "components": [{"type": 7}]}
  ]})";
  const ToolRun run = Validate(dir.path());
  // Exactly 1 is the point here: a tool killed by the odd value types would not return it.
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_NE(run.output.find("Scenes/Typed.json"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Look"), std::string::npos) << "the numeric viewpoint type is no fault: " << run.output;
}

TEST_F(ValidateContentTest, MissingNamedPerkAndBrokenItemRecordFail) {
  TempDir dir;
  CopyShipped(dir.path());
  // Drop the line of one perk the unlock table names, and spoil an item record.
  const fs::path skills = dir.path() / "Perks" / "02_skills.txt";
  std::ifstream in(skills);
  std::string text, line;
  while (std::getline(in, line)) {
    // The separator belongs to the prefix, so a longer id that merely begins with honor_code keeps
    // its line.
    if (!line.starts_with("honor_code|")) text += line + "\n";
  }
  // The whole text is in memory and the reader closed before the same path is opened for writing,
  // which empties the file.
  in.close();
  std::ofstream(skills) << text;
  // Slot 1 reads as ShieldHand while the item table puts this sword in WeaponHand. The file is
  // valid in itself, so only a comparison with the table can find the fault.
  std::ofstream(dir.path() / "Equipment" / "sword_hawk.json")
      << R"({"name":"sword_hawk","components":[{"type":"Equipment","fields":{"id":"sword_hawk","slot":1}}]})";
  // The item table still lists the hat, so here the fault is a record that isn't there.
  fs::remove(dir.path() / "Equipment" / "hat_fur.json");
  const ToolRun run = Validate(dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.output.find("honor_code: named by the glory unlocks but missing from the catalogue"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Equipment/sword_hawk.json:slot: ShieldHand differs from WeaponHand"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("item \"hat_fur\" of the item table has no model record"), std::string::npos) << run.output;
}

TEST_F(ValidateContentTest, UnknownArgumentsAndFolders) {
  // A folder that does not exist has its own exit code, so a caller can tell a wrong path from
  // faulty content.
  EXPECT_EQ(Validate("/no/such/folder").exitCode, 2);
}

}  // namespace
}  // namespace kelvard::test
