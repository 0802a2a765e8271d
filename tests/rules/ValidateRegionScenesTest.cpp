// The content validator on spoilt copies of the region scenes: each fault a
// player would meet (an avatar that cannot be placed or rescued, an offer
// with nowhere to stand, a tap that walks nowhere) is named with its file.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>

#include "RulesTestSupport.h"
#include "platform/json/Json.h"

namespace kelvard::test {
namespace {

namespace fs = std::filesystem;
using platform::Json;

// SetUp skips the test when nothing exists at this path, so the validator has to be built into the
// same binary directory as the tests.
fs::path Tool() { return fs::path(KELVARD_TEST_BINARY_DIR) / "tools" / "validate-content" / "validate-content"; }

// Runs the validator in a shell and returns its standard output and error output as one text. When
// the pipe cannot be opened, exitCode is left untouched, so the caller must set it to a failing
// value beforehand.
std::string Validate(const fs::path& data, int* exitCode) {
  // The single quotes keep a path with spaces together as one argument. The closing 2>&1 folds
  // error output into the pipe, since popen reads standard output alone.
  const std::string command = "'" + Tool().string() + "' --data '" + data.string() + "' 2>&1";
  std::string output;
  // The deleter closes the pipe if appending to the output throws.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return output;
  // fgets takes at most 511 characters at a time. A longer message arrives in pieces and is joined
  // again in output, so searching for it later still works.
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get())) output += buffer.data();
  // Closed by hand because the deleter would throw the exit status away. release() gives up
  // ownership first, so the pipe is not closed a second time.
  const int status = pclose(pipe.release());
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

Json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return platform::json::Parse(text.str());
}

// Missing folders are created, so a case may add a file where the data had no folder yet. The
// stream is a temporary that closes at the end of the statement, so the text is on disk before the
// validator starts.
void WriteJson(const fs::path& file, const Json& json) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << json.dump(1);
}

// Changes one region scene's root objects.
void EditScene(const fs::path& data, const std::string& scene, const std::function<void(Json& objects)>& edit) {
  const fs::path file = data / "Scenes" / (scene + ".json");
  Json json = ReadJson(file);
  edit(json["objects"]);
  WriteJson(file, json);
}

// Searches the top level only, not the children, and returns the first match. The cases
// dereference the result directly, so the name they ask for must be a root object of the shipped
// scene. The pointer leads into the array and should not be kept across a push or an erase.
Json* Root(Json& objects, const std::string& name) {
  for (auto& object : objects) {
    if (object.value("name", std::string()) == name) return &object;
  }
  return nullptr;
}

// The id is used for both the file name and the id field, so the two cannot disagree: 301 gives
// Entrypoint_301.json with id 301. Only giverId is left for a case to get wrong.
void WriteEntryPoint(const fs::path& data, int id, int giverId) {
  WriteJson(data / "Adventures" / "Entrypoints" / ("Entrypoint_" + std::to_string(id) + ".json"),
            Json{{"entrypoint", {{"id", id}, {"giverId", giverId}, {"adventureName", "Spoilt"}}}});
}

// One fault: what labels a failed check, spoil changes the data folder, and expected is a fragment
// that must occur somewhere in the validator's output.
struct Spoilt {
  const char* what;
  std::function<void(const fs::path& data)> spoil;
  const char* expected;
};

class ValidateRegionScenesTest : public RulesTest {
 protected:
  void SetUp() override {
    RulesTest::SetUp();
    // A skip raised in SetUp keeps the test body from running, so a missing tool is not reported
    // as a failure.
    if (!fs::exists(Tool())) GTEST_SKIP() << "build the validate-content target first";
  }
};

// All faults go into a single copy of the data and the validator runs once. A new case must
// therefore leave the objects that other cases rely on in place, above all in Home, which several
// of them edit.
TEST_F(ValidateRegionScenesTest, SpoiltRegionScenesAndEntryPointsAreNamedWithFileAndPlace) {
  // Entries with a bracketed name and an empty spoil step look for a further message caused by the
  // nearest earlier case that changes something.
  const std::vector<Spoilt> cases{
      {"a scene without a spawn point",
       [](const fs::path& data) {
         EditScene(data, "Thickwood", [](Json& objects) {
           objects.erase(std::remove_if(objects.begin(), objects.end(),
                                        [](const Json& o) { return o.value("name", std::string()) == "PlayerSpawn"; }),
                         objects.end());
         });
       },
       "Scenes/Thickwood.json:Home/playerSpawnPos: has no spawn point: no object \"PlayerSpawn\""},
      {"a giverId outside its region's slots",
       [](const fs::path& data) { WriteEntryPoint(data, 301, 312); },
       "Adventures/Entrypoints/Entrypoint_301.json:entrypoint/giverId: giverId 312 names no adventure slot of Thickwood "
       "(its slots are 300 to 309)"},
      {"a giverId of another region",
       [](const fs::path& data) { WriteEntryPoint(data, 250, 5); },
       "Entrypoint_250.json:entrypoint/giverId: giverId 5 names no adventure slot of ForeignStronghold (its slots are 200 "
       "to 209)"},
      {"a giverId without a marker",
       [](const fs::path& data) {
         fs::remove(data / "EntryPoints" / "entrypoint_203.json");
         // 203 lies within the slots 200 to 209 of ForeignStronghold, so the removed marker is the
         // only thing wrong with this offer.
         WriteEntryPoint(data, 203, 203);
       },
       "Entrypoint_203.json:entrypoint/giverId: giverId 203 has no marker template \"EntryPoints/entrypoint_203\""},
      {"a slot over the fjord",
       [](const fs::path& data) {
         // Only the slot at index 3 is moved. Its neighbour at index 2 stays put and serves as the
         // counterexample at the end of the test.
         EditScene(data, "Home", [](Json& objects) {
           (*Root(objects, "AdventureEntryPointSlots"))["children"][3]["position"] = Json::array({0, 0, 60});
         });
       },
       "Scenes/Home.json:AdventureEntryPointSlots/array[3]: slot 3 (AdventureEntryPointSlots/Slot3) has no walkable ground "
       "under it"},
      {"nine slots",
       [](const fs::path& data) {
         // Erasing index 9 drops the tenth entry and leaves 0 to 8, which is the count of nine in
         // the expected message.
         EditScene(data, "RuinedVillage", [](Json& objects) {
           (*Root(objects, "AdventureEntryPointSlots"))["components"][0]["fields"]["array"].erase(9);
         });
       },
       "Scenes/RuinedVillage.json:AdventureEntryPointSlots: holds 9 adventure slots, not 10"},
      {"two region roots",
       [](const fs::path& data) {
         EditScene(data, "ForeignStronghold", [](Json& objects) {
           objects.push_back({{"name", "SecondRoot"}, {"components", Json::array({{{"type", "Home"}}})}});
         });
       },
       "Scenes/ForeignStronghold.json:Home: needs exactly one region root (an object with a Home component), found 2"},
      {"a hunt in the wrong region and a portal that does not answer a tap",
       [](const fs::path& data) {
         EditScene(data, "Home", [](Json& objects) {
           // StraySpot has the tag and a collider that is not a trigger, so it differs from a
           // proper spot in its region alone.
           objects.push_back({{"name", "StraySpot"},
                              {"tag", "AdventureSource"},
                              {"components", Json::array({{{"type", "HuntingEntryPoint"}, {"fields", {{"id", "ThickwoodTier1"}}}},
                                                          {{"type", "BoxCollider"}}})}});
           // MutePortal carries two faults at once, no tag and a collider that is only a trigger.
           // The two cases after this one each look for one of them.
           objects.push_back({{"name", "MutePortal"},
                              {"position", Json::array({0, 0, 2})},
                              {"components", Json::array({{{"type", "RegionEntry"}, {"fields", {{"region", "Thickwood"}}}},
                                                          {{"type", "BoxCollider"}, {"fields", {{"isTrigger", true}}}}})}});
         });
       },
       "Scenes/Home.json:StraySpot/HuntingEntryPoint: the hunt ThickwoodTier1 belongs in Thickwood"},
      {"(the same portal)", [](const fs::path&) {},
       "Scenes/Home.json:MutePortal: a place the avatar walks to (RegionEntry) must be tagged \"AdventureSource\""},
      {"(the same portal's collider)", [](const fs::path&) {},
       "Scenes/Home.json:MutePortal: a place the avatar walks to (RegionEntry) needs a solid collider"},
      {"a building without its model",
       [](const fs::path& data) { fs::remove(data / "Buildings" / "home_gate_1.json"); },
       "Scenes/Home.json:Farm/HomeUpgrade: the building \"home_gate_1\" has no model \"Buildings/home_gate_1\""},
      {"a building slot without its anchor",
       [](const fs::path& data) {
         EditScene(data, "Home", [](Json& objects) {
           (*Root(objects, "Farm"))["components"][0]["fields"]["anchorWorship"] = "Farm/Anchors/NoSuchAnchor";
         });
       },
       "Scenes/Home.json:Farm/HomeUpgrade/anchorWorship: names no anchor object \"Farm/Anchors/NoSuchAnchor\""},
      {"a decoration with uneven arrays, no default and a memory nobody records",
       [](const fs::path& data) {
         EditScene(data, "Thickwood", [](Json& objects) {
           // Four faults in one object: the arrays hold 2, 1 and 2 entries, defaultSpawn is
           // absent, the prop at index 1 does not exist, and the Memory condition at index 0 waits
           // for HOME_RAIDED.
           objects.push_back({{"name", "Uneven"},
                              {"components", Json::array({{{"type", "ConditionalSpawn"},
                                                           {"fields",
                                                            {{"conditionTypes", Json::array({"Memory", "Perk"})},
                                                             {"conditionValues", Json::array({"HOME_RAIDED"})},
                                                             {"spawnOptions", Json::array({"Props/Firewood", "Props/NoSuchProp"})}}}}})}});
         });
       },
       "Scenes/Thickwood.json:Uneven/ConditionalSpawn: conditionTypes, conditionValues and spawnOptions differ in length "
       "(2, 1, 2)"},
      {"(its default)", [](const fs::path&) {}, "Uneven/ConditionalSpawn: needs a defaultSpawn"},
      {"(its missing option)", [](const fs::path&) {}, "Uneven/ConditionalSpawn: spawnOptions[1] \"Props/NoSuchProp\" is not in the data"},
      {"(its memory)", [](const fs::path&) {}, "Uneven/ConditionalSpawn: waits for the memory \"HOME_RAIDED\", which no adventure records"},
  };

  TempDir dir;
  // The faults are written into this copy, so the shipped data stays as it is.
  fs::copy(ShippedDataRoot(), dir.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // A well-placed offer is not reported.
  WriteEntryPoint(dir.path(), 104, 104);
  // Offer 104 gets the marker template that the case for 203 takes away.
  WriteJson(dir.path() / "EntryPoints" / "entrypoint_104.json", Json{{"name", "Marker"}});
  for (const Spoilt& c : cases) c.spoil(dir.path());

  // Validate also gives -1 when the tool did not exit normally, so neither a crash nor a failed
  // start can pass for the expected 1.
  int exitCode = -1;
  const std::string output = Validate(dir.path(), &exitCode);
  EXPECT_EQ(exitCode, 1) << output;
  for (const Spoilt& c : cases) {
    EXPECT_NE(output.find(c.expected), std::string::npos) << c.what << ": " << c.expected << "\n" << output;
  }
  EXPECT_EQ(output.find("Entrypoint_104.json:entrypoint.giverId"), std::string::npos) << output;
  EXPECT_EQ(output.find("Scenes/Home.json:AdventureEntryPointSlots/array[2]"), std::string::npos)
      << "a slot on the farm's ground is not reported\n" << output;
}

}  // namespace
}  // namespace kelvard::test
