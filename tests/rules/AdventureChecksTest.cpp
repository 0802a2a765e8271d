/*
 * Runs the validate-content program as a separate process over a temporary copy of the shipped
 * data whose stories are replaced by the fixture's, and judges it by exit code and printed text.
 * SetUp builds that copy, Spoil or a file removal damages it, and Validate runs the program and
 * collects what it says. The directory is shared state within a test, so the table of faults has
 * to put the data back before it makes the next change.
 */
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "RulesTestSupport.h"

namespace kelvard::test {
namespace {

namespace fs = std::filesystem;

// The content check over the shipped data with the small fixture stories, spoilt one way at a time.
class AdventureChecksTest : public RulesTest {
 protected:
  static fs::path Tool() { return fs::path(KELVARD_TEST_BINARY_DIR) / "tools" / "validate-content" / "validate-content"; }
  static fs::path Stories() { return fs::path(KELVARD_TEST_DATA_DIR) / "adventures"; }

  // Lays the data down in layers, so the order matters: shipped data first, then the shipped
  // stories removed, then the fixture stories, and last the one shipped file that has to win over
  // the fixture's copy.
  void SetUp() override {
    RulesTest::SetUp();
    // A skip here leaves SetUp at once and the test body does not run, so a build without the tool
    // reports skipped tests instead of failures.
    if (!fs::exists(Tool())) GTEST_SKIP() << "build the validate-content target first";
    fs::copy(ShippedDataRoot(), dir_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Copying over the top would only overwrite files of the same name; the remaining shipped
    // stories would still be validated beside the fixture's.
    fs::remove_all(dir_.path() / "Adventures");
    // The fixture folder is laid out like the data root, so its Adventures folder lands where the
    // shipped one was.
    fs::copy(Stories(), dir_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The stories fight the shipped templates; the fixture's one template stands for them elsewhere.
    fs::copy_file(ShippedDataRoot() / "Adventures" / "Characters" / "GenericCharacters.json",
                  dir_.path() / "Adventures" / "Characters" / "GenericCharacters.json",
                  fs::copy_options::overwrite_existing);
  }

  // Returns the exit code and the combined output. The code is -1 when the process could not be
  // started or did not exit normally, for instance when a signal ended it, so a crash cannot pass
  // for a reported fault.
  std::pair<int, std::string> Validate() const {
    // The quotes keep paths with spaces in one piece, and 2>&1 brings error messages into the
    // pipe, which otherwise carries standard output alone.
    const std::string command = "'" + Tool().string() + "' --data '" + dir_.path().string() + "' 2>&1";
    std::string output;
    // The deleter closes the pipe if appending to the output throws.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return {-1, ""};
    // A read takes at most 511 characters plus the terminator; a longer line arrives in pieces
    // that are joined again in the output.
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get())) output += buffer.data();
    // The exit status is only available from pclose, so ownership is released first; otherwise the
    // deleter would close the same pipe a second time.
    const int status = pclose(pipe.release());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
  }

  TempDir dir_;

 public:
  // Replaces the first occurrence of `from` in the data file.
  void Spoil(const std::string& file, const std::string& from, const std::string& to) const {
    const fs::path path = dir_.path() / file;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string content = text.str();
    const auto at = content.find(from);
    // Stops a case whose text no longer occurs in the fixture from running on unspoilt data
    // unnoticed. A file that cannot be read gives empty content and fails here too. The assertion
    // leaves only this method, so the calling test carries on with the file unchanged.
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    content.replace(at, from.size(), to);
    std::ofstream(path, std::ios::trunc) << content;
  }
  // Public, as Spoil is, because the lambdas in the test body reach the fixture through a
  // reference to this base class, and C++ does not let the derived test class use protected
  // members that way.
  const fs::path& root() const { return dir_.path(); }
};

TEST_F(AdventureChecksTest, TheFixtureStoriesPass) {
  const auto [code, output] = Validate();
  // On a mismatch the tool's own output becomes the failure message, so the complaint can be read
  // there.
  EXPECT_EQ(code, 0) << output;
}

TEST_F(AdventureChecksTest, EachFaultIsNamedWithItsFileAndKey) {
  struct Case {
    const char* name;
    std::function<void(const AdventureChecksTest&)> spoil;
    const char* expected;
  };
  // The expected text is searched for as a part of the output, so a change may cause further
  // complaints without failing its case. Some values are chosen to exist elsewhere: screen 410
  // belongs to adventure 301, so pointing adventure 1 at it shows that a next screen must lie in
  // the same adventure.
  const std::vector<Case> cases{
      {"duplicate screen id",
       [](const auto& t) { t.Spoil("Adventures/Adventures/Adventure_301.json", "\"id\": 410", "\"id\": 200"); },
       "Adventures/Adventures/Adventure_301.json:screens[0].id: screen id 200 is already used in "
       "Adventures/Adventures/Adventure_100.json at screens[0]"},
      {"dangling next screen",
       [](const auto& t) { t.Spoil("Adventures/Adventures/Adventure_1.json", "\"nextScreenId\": 111", "\"nextScreenId\": 410"); },
       "Adventures/Adventures/Adventure_1.json:screens[0].choices[0].nextScreenId: screen 410 is not in adventure 1"},
      {"unknown opponent",
       [](const auto& t) { t.Spoil("Adventures/Adventures/Adventure_1.json", "\"characterId\": 9101", "\"characterId\": 9555"); },
       "Adventures/Adventures/Adventure_1.json:screens[0].choices[2].characterId: opponent 9555 is neither a generic "
       "template nor a unique character"},
      {"bad tag",
       [](const auto& t) { t.Spoil("Adventures/Adventures/Adventure_1.json", "\"Largesse\"", "\"Generosity\""); },
       "Adventures/Adventures/Adventure_1.json:screens[0].choices[0].tags[0]: not a tag (\"Generosity\")"},
      {"weight 0",
       [](const auto& t) { t.Spoil("Adventures/Entrypoints/Entrypoint_100.json", "\"weight\": 4", "\"weight\": 0"); },
       "Adventures/Entrypoints/Entrypoint_100.json:entrypoint.weight: is 0; an offered adventure needs a weight of 1 or more"},
      {"missing marker",
       [](const auto& t) { fs::remove(t.root() / "EntryPoints" / "entrypoint_300.json"); },
       "Adventures/Entrypoints/Entrypoint_300.json:entrypoint.giverId: marker \"EntryPoints/entrypoint_300\" is not in the data"},
      {"slot outside the regions",
       [](const auto& t) { t.Spoil("Adventures/Entrypoints/Entrypoint_300.json", "\"giverId\": 300", "\"giverId\": 310"); },
       "Adventures/Entrypoints/Entrypoint_300.json:entrypoint.giverId: 310 is no map slot"},
      {"first screen of another adventure",
       [](const auto& t) { t.Spoil("Adventures/Entrypoints/Entrypoint_1.json", "\"screenId\": 110", "\"screenId\": 122"); },
       "Adventures/Entrypoints/Entrypoint_1.json:entrypoint.screenId: screen 122 is not in adventure 1"},
      {"token in a choice text",
       [](const auto& t) { t.Spoil("Adventures/Adventures/Adventure_4.json", "Fetch the salt", "Fetch [his] salt"); },
       "Adventures/Adventures/Adventure_4.json:screens[0].choices[0].text: a choice text is shown as written"},
      {"unknown token in a text",
       [](const auto& t) { t.Spoil("Adventures/Adventures/Adventure_4.json", "[His] husband", "[Her] husband"); },
       "Adventures/Adventures/Adventure_4.json:screens[0].text: unknown gender token \"[Her]\""},
      {"unreachable screen",
       [](const auto& t) { t.Spoil("Adventures/Adventures/Adventure_100.json", "\"nextScreenId\": 201", "\"nextScreenId\": 0"); },
       "Adventures/Adventures/Adventure_100.json:screens[1].id: screen 201 cannot be reached from the first screen 200"},
      {"an adventure without an end",
       [](const auto& t) {
         // Swaps the reward for a jump to screen 410, the first one listed in this adventure, so
         // the choice leads back into the story.
         t.Spoil("Adventures/Adventures/Adventure_301.json", "\"rewardMoney\": 40", "\"nextScreenId\": 410");
       },
       "Adventures/Adventures/Adventure_301.json: adventure 301 cannot end"},
      {"template id also a unique character's",
       [](const auto& t) { t.Spoil("Adventures/Characters/GenericCharacters.json", "[", "[{\"id\": 9101}, "); },
       "Adventures/Characters/Character_9101.json:character.id: 9101 is also a generic template's id"},
      {"no first adventure",
       [](const auto& t) {
         // Entry point and adventure go together, so no adventure 45 is left behind without its
         // entry. The expected message names the folder, as there is no file to point at.
         fs::remove(t.root() / "Adventures" / "Entrypoints" / "Entrypoint_45.json");
         fs::remove(t.root() / "Adventures" / "Adventures" / "Adventure_45.json");
       },
       "Adventures/Entrypoints: the first adventure of every life, entry point 45, is missing"},
      {"tournament fight that does not return",
       [](const auto& t) { t.Spoil("Adventures/Adventures/Adventure_3.json", "\"nextScreenId\": 122", "\"nextScreenId\": 0"); },
       "tournament choice 155 is a fight leading back to screen 122"},
      {"unknown memory form",
       [](const auto& t) { t.Spoil("Adventures/Adventures/Adventure_1.json", "\"SAUNA\"", "\"sauna\""); },
       "Adventures/Adventures/Adventure_1.json:screens[1].choices[0].memory: memory \"sauna\" is not upper-case words"},
      {"missing picture",
       [](const auto& t) {
         // Spoil can only replace, so a key is added by matching the title and writing it back
         // with the picture behind it.
         t.Spoil("Adventures/Adventures/Adventure_3.json", "\"title\": \"The Eternal Tournament\"",
                 "\"title\": \"The Eternal Tournament\", \"imageId\": \"NoSuchPicture\"");
       },
       "Adventures/Adventures/Adventure_3.json:screens[0].imageId: picture \"AdventureScreens/NoSuchPicture\" is not in the data"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case's edits and deletions under Adventures, so that faults do not pile
    // up.
    fs::remove_all(dir_.path() / "Adventures");
    // The markers lie outside Adventures and need their own restore, since the missing marker case
    // deletes one of them.
    fs::copy(ShippedDataRoot() / "EntryPoints", dir_.path() / "EntryPoints",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy(Stories(), dir_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    c.spoil(*this);
    const auto [code, output] = Validate();
    // Exactly 1 is required: a shell that cannot find the program gives 127 and a crash gives -1,
    // and neither counts as a found fault.
    EXPECT_EQ(code, 1) << output;
    EXPECT_NE(output.find(c.expected), std::string::npos) << c.expected << "\n" << output;
  }
}

}  // namespace
}  // namespace kelvard::test
