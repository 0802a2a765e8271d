// The game API of the dev server: news, promo codes, the message board and
// pictures, answered from the content file behind the game API's key.

#include "DevServerFixture.h"

#include "GameContent.h"

#include <set>

namespace kelvard::devserver::testing {
namespace {

// The news request of a player without a verified account, as the game sends it.
Reply GuestNews(httplib::Client client) {
  // httplib sends Params as a URL-encoded form, and no x-api-key header goes with it. The client
  // is taken by value because it can be moved but not copied, so callers pass a temporary.
  const httplib::Params form = {{"platform", "Android"},     {"versionType", "Development"}, {"versionMajor", "1"},
                                {"versionMinor", "5"},       {"versionBuild", "0"},         {"totalStats", "{}"},
                                {"firstgameversion", "1500"}};
  return From(client.Post("/game/dev/prioritymessages", form));
}

// Uses at(), which throws on a missing key, so a malformed reply fails the test instead of passing
// for an empty list of news.
std::set<std::string> Ids(const Json& reply) {
  std::set<std::string> ids;
  for (const Json& m : reply.at("messages")) ids.insert(m.at("id").get<std::string>());
  return ids;
}

TEST_F(DevServerTest, TheGameApiWantsItsKeyExceptForTheGuestNewsAndPictures) {
  const std::string paths[] = {"/game/dev/some-identity/messages", "/game/dev/messages?getaction=1&platform=android",
                               "/game/prod/promocodes/HALLOFGOLD"};
  // Each path is tried with no key, with a wrong one and with the right key plus one character.
  // The last would get through if the server compared only the beginning.
  for (const std::string& path : paths) {
    EXPECT_EQ(Get(path).status, 403) << path;
    EXPECT_EQ(Get(path, {{"x-api-key", std::string(40, 'a')}}).status, 403) << path;
    EXPECT_EQ(Get(path, {{"x-api-key", server().ApiKey() + "x"}}).status, 403) << path;
    EXPECT_EQ(GameGet(path).status, 200) << path;
  }
  // The form post of a player without an account carries no key, and
  // pictures are fetched by their plain address.
  EXPECT_EQ(GuestNews(Client()).status, 200);
  const Json news = GuestNews(Client()).json();
  // Looks for a picture this server hosts; a news item may also have no picture or one at another
  // address, and GetLink takes only links under BaseUrl().
  std::string picture;
  for (const Json& m : news["messages"])
    if (m.value("imageWebUrl", "").rfind(server().BaseUrl(), 0) == 0) picture = m["imageWebUrl"];
  ASSERT_FALSE(picture.empty());
  EXPECT_EQ(GetLink(picture).status, 200);
}

TEST_F(DevServerTest, GuestsAndSignedInPlayersGetTheirOwnNews) {
  const Json guests = GuestNews(Client()).json();
  // The identity's colon is sent percent-encoded here and plain in the picture test below; both
  // forms must reach the same route.
  const Json players = GameGet("/game/beta/eu-west-1%3Aabc/messages").json();
  const auto guestIds = Ids(guests);
  const auto playerIds = Ids(players);
  // One item for guests only, one for players only and one for both show that each audience gets
  // its own selection.
  EXPECT_TRUE(guestIds.contains("kv-bind-your-saga"));
  EXPECT_FALSE(playerIds.contains("kv-bind-your-saga"));
  EXPECT_TRUE(playerIds.contains("kv-midwinter-silver"));
  EXPECT_FALSE(guestIds.contains("kv-midwinter-silver"));
  EXPECT_TRUE(guestIds.contains("kv-beacons-lit") && playerIds.contains("kv-beacons-lit"));
  // What the server keeps for itself never reaches the game.
  for (const Json& m : players["messages"]) EXPECT_FALSE(m.contains("audience"));
}

TEST_F(DevServerTest, OurPicturesAreServedUnderTheStageAndNothingElseIs) {
  const Json news = GameGet("/game/prod/eu-west-1:abc/messages").json();
  std::string address;
  for (const Json& m : news["messages"])
    if (m.value("id", "") == "kv-beacons-lit") address = m.value("imageWebUrl", "");
  // The stage in the address is the one the news was asked for, here prod.
  EXPECT_EQ(address, server().BaseUrl() + "game/prod/pictures/beacon-fires.png");
  const Reply picture = GetLink(address);
  ASSERT_EQ(picture.status, 200);
  EXPECT_EQ(picture.contentType, "image/png");
  // The picture lies beside the content file and must arrive byte for byte.
  EXPECT_EQ(picture.body, ReadText(ShippedContent().parent_path() / "beacon-fires.png"));
  EXPECT_EQ(picture.body.substr(0, 8), "\x89PNG\r\n\x1a\n");

  // The second path decodes to "../content.json", so it tries to step out of the pictures. A file
  // that is no picture, a path that climbs and a missing name all get the same 404.
  for (const char* path : {"/game/prod/pictures/content.json", "/game/prod/pictures/..%2Fcontent.json",
                                 "/game/prod/pictures/nothing.png"}) {
    EXPECT_EQ(Get(path).status, 404) << path;
  }
}

TEST_F(DevServerTest, PromoCodesAnswerWhatTheyGrantAndOnlyToTheirExactSpelling) {
  struct Case {
    const char* code;
    int status;
    Json reply;
  };
  // Replies are compared whole, so an extra key fails too. EMPTYHORN grants nothing yet is a valid
  // code that answers 200, and "hallofgold" gets 404 because case counts.
  const Case cases[] = {
      {"HALLOFGOLD", 200, {{"code", "HALLOFGOLD"}, {"epic", 50}}},
      {"SKALDSONG", 200, {{"code", "SKALDSONG"}, {"unlockxp", 300}}},
      {"THORSHAMMER", 200, {{"code", "THORSHAMMER"}, {"unlocks", "axe_shaftcleaver;necklace_thor"}}},
      {"EMPTYHORN", 200, {{"code", "EMPTYHORN"}}},
      {"hallofgold", 404, {{"error", "No such code"}}},
      {"NOSUCHCODE", 404, {{"error", "No such code"}}},
  };
  for (const Case& c : cases) {
    const Reply reply = GameGet(std::string("/game/dev/promocodes/") + c.code);
    EXPECT_EQ(reply.status, c.status) << c.code;
    EXPECT_EQ(reply.json(), c.reply) << c.code;
  }
}

TEST_F(DevServerTest, TheBoardSendsItsTextsWithTheirAddressesWhenAsked) {
  const Reply withActions = GameGet("/game/dev/messages?getaction=1&platform=android");
  ASSERT_EQ(withActions.status, 200);
  EXPECT_EQ(withActions.body.rfind("MESSAGE:", 0), 0u);
  // Skips the 8 characters of "MESSAGE:". What follows is a list of entries separated by '|', each
  // a text with an optional '^' and address.
  const std::string entries = withActions.body.substr(8);
  // One separator means two entries, which the next lines take apart.
  ASSERT_EQ(std::count(entries.begin(), entries.end(), '|'), 1) << entries;
  const std::string second = entries.substr(entries.find('|') + 1);
  EXPECT_NE(second.find("^https://"), std::string::npos) << second;
  // The first entry has no address, so it carries no '^' even when actions are asked for.
  EXPECT_EQ(entries.substr(0, entries.find('|')).find('^'), std::string::npos);

  // Without getaction the addresses are left out, and the '^' with them.
  const Reply withoutActions = GameGet("/game/dev/messages");
  EXPECT_EQ(withoutActions.body.find('^'), std::string::npos);
}

// The content shipped for developers shows the game every kind of message.
TEST(DevServerContent, TheShippedNewsCoverEveryActionPriorityAndFlag) {
  const GameContent content = GameContent::Load(ShippedContent());
  std::set<int> actions, priorities;
  std::set<std::string> flags;
  bool shippedPicture = false, servedPicture = false;
  // Neither audience sees all the news, so the sets are gathered over both.
  for (auto audience : {GameContent::Audience::Guests, GameContent::Audience::Players}) {
    // The address only serves as a prefix to look for below; nothing is fetched from it.
    const Json news = content.News(audience, "http://127.0.0.1:1/game/dev/pictures/");
    for (const Json& m : news["messages"]) {
      // A missing key counts as 0, the same as an explicit 0.
      actions.insert(m.value("actionType", 0));
      priorities.insert(m.value("priority", 0));
      for (const char* flag : {"hideRead", "hideConsumed", "actionIsSingleUse", "trackImpressions", "trackActionClicks"})
        if (m.value(flag, false)) flags.insert(flag);
      shippedPicture = shippedPicture || m.value("imageResourcePath", "") == "News/longship";
      servedPicture = servedPicture || m.value("imageWebUrl", "").starts_with("http://127.0.0.1:1/game/dev/pictures/");
    }
  }
  EXPECT_EQ(actions, (std::set<int>{0, 1, 2}));
  EXPECT_EQ(priorities, (std::set<int>{0, 1, 2}));
  // All five flags named in the loop must be true on at least one item.
  EXPECT_EQ(flags.size(), 5u);
  EXPECT_TRUE(shippedPicture);
  EXPECT_TRUE(servedPicture);
}

// A code that unlocks equipment names items the game has.
TEST(DevServerContent, TheShippedCodesUnlockRealEquipment) {
  // Reads the raw file, so every code is checked without asking for each by name.
  const Json content = Json::parse(ReadText(ShippedContent()));
  // Climbs three levels from the content file to reach the folder that holds "data".
  const auto equipment = ShippedContent().parent_path().parent_path().parent_path() / "data" / "Equipment";
  std::size_t items = 0;
  for (const Json& code : content.at("promoCodes")) {
    std::string unlocks = code.value("unlocks", "");
    // Walks the ';'-separated ids. For "axe_shaftcleaver;necklace_thor" (30 characters) the first
    // pass takes 0 to 16 and moves start to 17; the second finds no ';', takes the rest up to 30
    // and sets start to 31, which ends the loop. An empty string is skipped.
    for (std::size_t start = 0; start < unlocks.size();) {
      // find gives npos after the last id, and min turns that into the end of the string.
      const std::size_t end = std::min(unlocks.find(';', start), unlocks.size());
      const std::string id = unlocks.substr(start, end - start);
      EXPECT_TRUE(std::filesystem::exists(equipment / (id + ".json"))) << id;
      ++items;
      start = end + 1;
    }
  }
  // Guards against the loop passing because it found nothing to check.
  EXPECT_EQ(items, 2u) << "one code grants two items";
}

TEST(DevServerContent, BrokenContentIsRefusedWithTheReason) {
  const auto folder = std::filesystem::temp_directory_path() / ("kelvard-devserver-content-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  // A key the loader accepts, so that the cases using it fail for the fault they name and not for
  // the key.
  const std::string key = std::string(40, 'k');
  struct Case {
    std::string content;
    std::string reason;
  };
  // Each case breaks one rule and names a piece of the expected message. 39 letters and a dash are
  // as long as the good key, so it is the dash that is refused. Board texts may not hold '|',
  // which separates entries in the board's reply.
  const Case cases[] = {
      {"[", "is not JSON"},
      {R"({"apiKey":"short"})", "apiKey"},
      {R"({"apiKey":")" + std::string(39, 'k') + R"(-"})", "apiKey"},
      {R"({"apiKey":")" + key + R"(","extra":1})", "unknown key"},
      {R"({"apiKey":")" + key + R"(","news":[{"id":"a","title":"t","message":"m","actionType":2,"actionData":"lots"}]})",
       "whole number"},
      {R"({"apiKey":")" + key + R"(","news":[{"id":"a","title":"t","message":"m","actionType":1,"actionData":"ftp://x"}]})",
       "http(s)"},
      {R"({"apiKey":")" + key + R"(","news":[{"id":"a","title":"t","message":"m","priority":3}]})", "priority"},
      {R"({"apiKey":")" + key + R"(","news":[{"id":"a","title":"t","message":"m"},{"id":"a","title":"t","message":"m"}]})",
       "used twice"},
      {R"({"apiKey":")" + key + R"(","news":[{"id":"a","title":"t","message":"m","imageWebUrl":"../secret.png"}]})",
       "imageWebUrl"},
      {R"({"apiKey":")" + key + R"(","news":[{"id":"a","title":"t","message":"m","imageWebUrl":"missing.png"}]})",
       "missing.png"},
      {R"({"apiKey":")" + key + R"(","promoCodes":[{"code":"A"},{"code":"A"}]})", "twice"},
      {R"({"apiKey":")" + key + R"(","promoCodes":[{"code":"A","epic":-5}]})", "epic"},
      {R"({"apiKey":")" + key + R"(","board":[{"text":"one|two"}]})", "text"},
      {R"({"apiKey":")" + key + R"(","board":[{"text":"one","action":"mailto:x"}]})", "action"},
  };
  for (const Case& c : cases) {
    WriteText(folder / "content.json", c.content);
    try {
      GameContent::Load(folder / "content.json");
      // Reached only when Load returned without throwing.
      ADD_FAILURE() << "accepted: " << c.content;
    } catch (const std::runtime_error& e) {
      // Checks the reason too, since a file refused for some other fault would otherwise pass.
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace kelvard::devserver::testing
