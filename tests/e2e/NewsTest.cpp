/*
 * Runs the real executable against a dev server that lives in the test, and judges it by its trace
 * lines, by the requests the server counted and by the save left on disk. Each test builds one
 * NewsMachine, whose constructor starts the server and then writes its address and key into the
 * config, so the game finds it. Each Play after that is a run of its own over the same data
 * directory. A later run therefore meets what an earlier one stored, which is how the tests show
 * that gifts and codes count once.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "DevServer.h"
#include "e2e/SavedGameMachine.h"

namespace kelvard::test {
namespace {

// The game's messages of one test: a gift of epic points, codes and two board texts.
constexpr const char* kContent = R"({
  "apiKey": "e2eKeyOfTheNewsTest000000000000000000000",
  "news": [
    {"id": "e2e-gift", "title": "A gift from the hall", "message": "Take it.", "actionType": 2, "actionData": "25",
     "actionText": "Take the gift", "imageResourcePath": "News/longship"},
    {"id": "e2e-note", "title": "A note", "message": "Read me.", "priority": 1}
  ],
  "promoCodes": [{"code": "HALLOFGOLD", "epic": 50}],
  "board": [{"text": "First word"}, {"text": "Second word", "action": "https://kelvard.invalid/hall"}]
})";

// A machine whose config points the game API at a dev server of the test's own.
class NewsMachine : public SavedGameMachine {
 public:
  // The order matters: the content file is written and closed (the stream is a temporary) before
  // the server is built from options naming it, and the config comes last because it needs the
  // running server's URL and key. Without ownContent the option keeps its default and the shipped
  // content is served.
  explicit NewsMachine(bool ownContent = false) {
    devserver::DevServerOptions options;
    if (ownContent) {
      content_ = configFile().parent_path() / "content.json";
      std::ofstream(content_) << kContent;
      options.contentFile = content_;
    }
    server_ = std::make_unique<devserver::DevServer>(options);
    // "game/" is joined straight onto BaseUrl(), which therefore has to end in a slash.
    std::ofstream(configFile()) << R"({"storeKey": ")" << kStoreKey << R"(", "storeVerifyKey": ")" << kVerifyKey
                                << R"(", "gameApiBase": ")" << server_->BaseUrl() << R"(game/", "gameApiKey": ")"
                                << server_->ApiKey() << R"("})";
    // The file must exist by now, or this call throws. The given bits replace the old ones, so
    // group and others lose their access to a file that holds keys.
    std::filesystem::permissions(configFile(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  // The run is bounded by its frame count, so a script needs enough frames to finish.
  // KELVARD_OFFLINE=0 is set because these tests need the game to talk to the server.
  ProcessResult Play(int frames, std::vector<std::string> extra) const {
    std::vector<std::string> args{"--headless", "--data-dir", dataDir().string(), "--config", configFile().string(),
                                  "--frames", std::to_string(frames), "--trace"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunKelvard(args, {"KELVARD_OFFLINE=0"});
  }
  devserver::DevServer& server() { return *server_; }

 private:
  std::filesystem::path content_;
  // Held by pointer because its options are only known inside the constructor's body. It is
  // destroyed before the base class part, whose config names it.
  std::unique_ptr<devserver::DevServer> server_;
};

// Compares whole lines, so a line that merely begins with the wanted text does not count.
bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(NewsRun, TheRegionFetchesTheNewsOnce) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene is a developer option";
  NewsMachine machine;
  const auto result = machine.Play(600, {"--scene", "Home"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The guests' five messages of the shipped content, three of them unread and not Low.
  EXPECT_EQ(result.LinesWith("news: "), std::vector<std::string>{"news: 5 messages, 3 unread"});
  // Counted by the server, so a second fetch that left no trace line would show up here too.
  EXPECT_EQ(machine.server().RequestCount(devserver::endpoint::kPriorityMessages), 1u);
}

TEST(NewsRun, AGiftOfEpicPointsIsCollectedOnceAlsoAcrossARestart) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene, --open and --input are developer options";
  NewsMachine machine(/*ownContent=*/true);
  const std::string script = machine.WriteScript("press Take the gift\nwait 30\n");
  const auto first = machine.Play(900, {"--scene", "Home", "--open", "News", "--input", script});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_TRUE(Has(first.Lines(), "input: press Take the gift")) << first.out;
  auto save = machine.StoredSave();
  ASSERT_TRUE(save);
  // Kept for the second run, which must leave the same 225 points.
  const int paid = save->playerData->epicPoints;
  EXPECT_EQ(paid, 200 + 25) << "a new player's 200 and the gift";
  EXPECT_EQ(save->consumedMessageActions.consumed, std::vector<std::string>{"e2e-gift"});

  // The same script asks for the gift again over the stored save. A second payment would give 250
  // points and a second entry in the consumed list.
  const auto second = machine.Play(600, {"--scene", "Home", "--open", "News", "--input", script});
  EXPECT_FALSE(Has(second.Lines(), "input: press Take the gift")) << "the gift offers no button again";
  save = machine.StoredSave();
  ASSERT_TRUE(save);
  EXPECT_EQ(save->playerData->epicPoints, paid);
  EXPECT_EQ(save->consumedMessageActions.consumed, std::vector<std::string>{"e2e-gift"});
}

TEST(NewsRun, ACodeRedeemsOnceAndBadOnesAreInvalid) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene, --open and --input are developer options";
  NewsMachine machine;
  // Each call is a separate run on the shared save, so the order of the calls below is part of the
  // test: the second HALLOFGOLD is refused only because the first was stored.
  const auto redeem = [&machine](const std::string& code) {
    const std::string script = machine.WriteScript("type CodeInput=" + code + "\npress Redeem\nwait 60\n");
    return machine.Play(900, {"--scene", "MainMenu", "--open", "PromoCode", "--input", script}).LinesWith("promo: ");
  };
  EXPECT_EQ(redeem("HALLOFGOLD"), std::vector<std::string>{"promo: redeemed HALLOFGOLD"});
  EXPECT_EQ(redeem("HALLOFGOLD"), std::vector<std::string>{"promo: already used HALLOFGOLD"});
  EXPECT_EQ(redeem("../x"), std::vector<std::string>{"promo: invalid ../x"});
  // The promo endpoint now answers with HTTP status 200 but an error in the body, so the status
  // alone must not make a code count as redeemed.
  machine.server().SetFault(std::string(devserver::endpoint::kPromoCodes), devserver::Fault{200});
  EXPECT_EQ(redeem("SKALDSONG"), std::vector<std::string>{"promo: invalid SKALDSONG"}) << "a 200 holding an error";
  const auto save = machine.StoredSave();
  ASSERT_TRUE(save);
  // Four runs leave one entry: neither the repeated code nor the two invalid ones are recorded.
  EXPECT_EQ(save->consumedPromoCodes.consumed, std::vector<std::string>{"HALLOFGOLD"});
}

TEST(NewsRun, TheTitleShowsTheMessageBoard) {
  if (!DeveloperOptionsBuilt()) GTEST_SKIP() << "--scene is a developer option";
  NewsMachine machine;
  const auto result = machine.Play(400, {"--scene", "MainMenu"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  // The two texts come from the shipped content, since this machine was built without kContent.
  EXPECT_EQ(result.LinesWith("messageboard: "), std::vector<std::string>{"messageboard: 2 texts"});
}

}  // namespace
}  // namespace kelvard::test
