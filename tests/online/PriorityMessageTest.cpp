/*
 * Checks the parts of the news feature that need no running engine: reading a reply, preparing the
 * list, judging an action's data and building the request. A reply goes through
 * PriorityMessageList::Parse, which gives a list, no list or a JsonError. PrepareMessages then
 * marks, fixes, hides and sorts the messages using the ids already read and used. Apart from the
 * request tests, which replace the shared configuration first, the cases work on values they build
 * themselves.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "online/PriorityMessage.h"
#include "online/PriorityMessageManager.h"
#include "platform/net/WebClient.h"
#include "platform/os/Config.h"

namespace kelvard::test {
namespace {

using Action = PriorityMessage::ActionType;
using Priority = PriorityMessage::Priority;

PriorityMessage Message(std::string id, Priority priority = Priority::Default, bool read = false) {
  PriorityMessage m;
  m.id = std::move(id);
  m.priority = priority;
  m.isRead = read;
  return m;
}

// Comparing ids alone makes a wrong order readable in the failure output.
std::vector<std::string> Ids(const std::vector<PriorityMessage>& list) {
  std::vector<std::string> ids;
  for (const auto& m : list) ids.push_back(m.id);
  return ids;
}

// The first entry sets fields to values other than their defaults. The second holds just a null
// and an unknown key, so whatever is read from it must be a default and the unknown key must do no
// harm.
TEST(PriorityMessageListTest, ReadsEveryFieldAndLeavesMissingOnesAtTheirDefaults) {
  const auto list = PriorityMessageList::Parse(R"({"messages": [
      {"id": "a", "title": "T", "message": "M", "imageResourcePath": "News/longship", "imageWebUrl": "https://x/y.png",
       "actionType": 2, "actionData": "25", "actionText": "Collect", "priority": 2, "hideRead": true,
       "hideConsumed": true, "actionIsSingleUse": true, "trackImpressions": true, "trackActionClicks": true},
      {"title": null, "unknown": [1, 2]}]})");
  // Fatal, because the lines below dereference the optional list and index into it.
  ASSERT_TRUE(list.messages);
  ASSERT_EQ(list.messages->size(), 2u);
  const PriorityMessage& a = (*list.messages)[0];
  EXPECT_EQ(a.id, "a");
  EXPECT_EQ(a.imageResourcePath, "News/longship");
  EXPECT_EQ(a.actionType, Action::EpicPoints);
  EXPECT_EQ(a.priority, Priority::Important);
  EXPECT_TRUE(a.hideRead && a.hideConsumed && a.actionIsSingleUse && a.trackImpressions && a.trackActionClicks);
  const PriorityMessage& b = (*list.messages)[1];
  EXPECT_EQ(b.id, "");
  EXPECT_EQ(b.title, "") << "null keeps the default";
  EXPECT_EQ(b.actionType, Action::None);
  EXPECT_EQ(b.priority, Priority::Default);
  EXPECT_FALSE(b.hideRead || b.isRead || b.isActionConsumed);
}

TEST(PriorityMessageListTest, ARepliesWithoutAMessagesArrayHaveNoList) {
  for (const char* body : {R"({})", R"({"messages": 3})", R"({"messages": null})"}) {
    EXPECT_FALSE(PriorityMessageList::Parse(body).messages) << body;
  }
  // An empty array is a list with nothing in it, which differs from having no list: the manager
  // closes an open panel when it is handed an empty one.
  EXPECT_TRUE(PriorityMessageList::Parse(R"({"messages": []})").messages);
}

// One bad entry fails the whole reply, and no partial list is returned. Compare the test above: a
// messages member that is not an array means no list, while an array with a wrong element throws.
TEST(PriorityMessageListTest, BadRepliesThrow) {
  for (const char* body : {"", "not json", "[1]", R"({"messages": [3]})", R"({"messages": [{"priority": "high"}]})",
                           R"({"messages": [{"actionType": 1.5e99}]})", R"({"messages": [{"title": 7}]})"}) {
    EXPECT_THROW(PriorityMessageList::Parse(body), platform::JsonError) << body;
  }
}

std::string ParseError(const std::string& body) {
  try {
    PriorityMessageList::Parse(body);
  } catch (const platform::JsonError& e) {
    return e.what();
  }
  // Reached when nothing was thrown. The empty text matches no expected error, so a body accepted
  // by mistake shows up as a failed comparison.
  return "";
}

// In the first row priority is written first and is wrong too, but the error names title, which
// comes earlier in the field order. The same faults thus give the same text however the server
// orders its keys. Entries are counted from 0, so a fault in the second one is reported as
// messages[1].
TEST(PriorityMessageListTest, AFieldOfTheWrongKindIsNamedInFieldOrderWhateverOrderTheReplyWrites) {
  const struct {
    const char* body;
    // The last row's 4294967296 is 2 to the power of 32. Cut down to 32 bits it would become 0, a
    // valid Default priority, so it has to be refused before it is narrowed.
    const char* error;
  } cases[] = {
      {R"({"messages": [{"priority": "high", "title": 7}]})", "messages[0]: \"title\": not a string"},
      {R"({"messages": [{"hideRead": 1, "id": "a", "message": "m"}]})", "messages[0]: \"hideRead\": not a boolean"},
      {R"({"messages": [{"id": "a"}, {"title": "t", "actionType": 1.5}]})",
       "messages[1]: \"actionType\": not an integer"},
      {R"({"messages": [{"id": "a"}, "b"]})", "messages[1]: a message is not an object"},
      {R"({"messages": [{"priority": 4294967296}]})", "messages[0]: \"priority\": number out of range"},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseError(c.body), c.error) << c.body;
}

TEST(PriorityMessageListTest, MembersInAnyOrderReadAsTheRecordReadsThem) {
  // The title is given twice, first as a number. That is no error here, because the later string
  // replaces it before the kind matters.
  const std::string body = R"({"messages": [{"trackActionClicks": true, "isRead": true, "actionText": "Go",
      "actionData": "https://kelvard.example/saga", "actionType": 1, "priority": 1, "title": 5, "title": "Later",
      "imageWebUrl": null, "id": "z", "message": "M\u00e9"}]})";
  const auto list = PriorityMessageList::Parse(body);
  ASSERT_TRUE(list.messages);
  ASSERT_EQ(list.messages->size(), 1u);
  PriorityMessage expected;
  // The same text is read a second way, through the general JSON value and from_json, to serve as
  // the reference.
  from_json(platform::json::Parse(body)["messages"][0], expected);
  const PriorityMessage& m = list.messages->front();
  platform::Json got;
  platform::Json want;
  // Turning both records back into JSON compares them in one step, over all the fields that
  // to_json writes.
  to_json(got, m);
  to_json(want, expected);
  EXPECT_EQ(got, want);
  EXPECT_EQ(m.title, "Later") << "a repeated key keeps its last value";
  // In the raw literal above, the escape is left for the JSON parser to decode. Here the compiler
  // decodes it, and both must give the same character.
  EXPECT_EQ(m.message, "M\u00e9");
  EXPECT_TRUE(m.isRead);
  EXPECT_EQ(m.actionType, Action::Weblink);
}

// The whole text has to be a number: a leading plus is accepted, a trailing blank or a fraction is
// not. The limit applies to the sum and not to the amount. With a balance of max - 100, an amount
// of 100 reaches max exactly and is granted, while 101 is one too many.
TEST(PriorityMessageTest, EpicAmountsAreWholeNumbersAboveZeroThatKeepTheBalanceIn32Bits) {
  const int max = std::numeric_limits<int>::max();
  struct Case {
    const char* data;
    int balance;
    std::optional<int> amount;
  } cases[] = {
      {"25", 200, 25},          {"+7", 0, 7},         {"0", 200, std::nullopt},   {"-5", 200, std::nullopt},
      {"2.5", 0, std::nullopt}, {"25 ", 0, std::nullopt}, {"", 0, std::nullopt}, {"ten", 0, std::nullopt},
      {"99999999999999999999", 0, std::nullopt},
      {"2147483647", 0, max},   {"2147483647", 1, std::nullopt}, {"100", max - 100, 100}, {"101", max - 100, std::nullopt},
  };
  for (const Case& c : cases) {
    PriorityMessage m;
    m.actionData = c.data;
    EXPECT_EQ(m.EpicAmount(c.balance), c.amount) << "'" << c.data << "' on " << c.balance;
  }
}

// The scheme is matched without regard to case and must be followed by a host, so an address with
// three slashes fails. A blank or a line break anywhere in the host part also rules the address
// out.
TEST(PriorityMessageTest, OnlyHttpAndHttpsAddressesAreWebLinks) {
  struct Case {
    const char* address;
    bool link;
  } cases[] = {
      {"https://kelvard.example/news", true}, {"HTTP://kelvard.example", true}, {"http://a", true},
      {"file:///etc/passwd", false},          {"javascript:alert(1)", false},   {"mailto:a@b.c", false},
      {"https://", false},                    {"https:///path", false},         {"https://a b", false},
      {"kelvard.example", false},             {"", false},                      {"https://a\n--flag", false},
  };
  for (const Case& c : cases) {
    PriorityMessage m;
    m.actionData = c.address;
    EXPECT_EQ(m.WebLink().has_value(), c.link) << c.address;
  }
}

// Being read outweighs priority: readDefault with value 0 stands before the unread imp with value
// 2. Within the unread ones the values run 2, 1, 0, 0, and d1 stays ahead of d2 as in the reply.
TEST(PriorityMessagePrepareTest, ReadMessagesComeFirstThenByPriorityFromTheHighestValueDown) {
  // Low (1) ranks above Default (0); equal keys keep the reply's order.
  const auto out = PriorityMessageManager::PrepareMessages(
      {Message("d1"), Message("low", Priority::Low), Message("imp", Priority::Important), Message("d2"), Message("readImp", Priority::Important),
       Message("readDefault")},
      {"readImp", "readDefault"}, {});
  EXPECT_EQ(Ids(out), (std::vector<std::string>{"readImp", "readDefault", "imp", "low", "d1", "d2"}));
  // No message was built as read, so this mark comes from the list of read ids passed in.
  EXPECT_TRUE(out[0].isRead);
  EXPECT_FALSE(out[2].isRead);
}

TEST(PriorityMessagePrepareTest, FixUpAndHiding) {
  struct Case {
    const char* name;
    bool hideRead, hideConsumed, read, consumed;
    bool kept;
  } cases[] = {
      {"plain, read and used", false, false, true, true, true},
      {"hideRead, read", true, false, true, false, false},
      {"hideRead, unread", true, false, false, false, true},
      {"hideConsumed, used", false, true, false, true, false},
      {"hideConsumed, unused", false, true, true, false, true},
      // hideConsumed clears hideRead: a message to be used stays after it was read.
      {"both, read", true, true, true, false, true},
      {"both, used", true, true, true, true, false},
  };
  // The same message goes through each row. Only its two flags and its presence in the read and
  // used id lists change.
  for (const Case& c : cases) {
    PriorityMessage m = Message("m");
    m.hideRead = c.hideRead;
    m.hideConsumed = c.hideConsumed;
    const auto out = PriorityMessageManager::PrepareMessages({m}, c.read ? std::vector<std::string>{"m"} : std::vector<std::string>{},
                                                             c.consumed ? std::vector<std::string>{"m"} : std::vector<std::string>{});
    // Fatal, since the checks below read out[0], which does not exist when a message was wrongly
    // dropped.
    ASSERT_EQ(out.size(), c.kept ? 1u : 0u) << c.name;
    if (c.kept) {
      EXPECT_EQ(out[0].isRead, c.read) << c.name;
      EXPECT_EQ(out[0].isActionConsumed, c.consumed) << c.name;
    }
  }
}

// A use is remembered by id, so single use can be enforced only where there is one. The copy
// without an id stays in the list but loses its action.
TEST(PriorityMessagePrepareTest, EpicPointsAreSingleUseAndNeedAnId) {
  PriorityMessage withId = Message("gift");
  withId.actionType = Action::EpicPoints;
  withId.actionData = "25";
  withId.actionIsSingleUse = false;
  PriorityMessage without = withId;
  without.id = "";
  PriorityMessage link = Message("link");
  link.actionType = Action::Weblink;
  // All three are unread and have the same priority, so the result keeps this order and the
  // indices below stand for withId, without and link.
  const auto out = PriorityMessageManager::PrepareMessages({withId, without, link}, {}, {});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_TRUE(out[0].actionIsSingleUse) << "whatever the reply said";
  EXPECT_EQ(out[1].actionType, Action::None) << "without an id a reward could be collected again and again";
  EXPECT_FALSE(out[2].actionIsSingleUse);
}

// Both conditions are needed for the request by identity: a verified account and an identity that
// can stand as a path segment. A single or double dot cannot, because URL rules resolve those away
// as steps in the path. The rows also refuse an empty identity, a line break and a character
// outside ASCII.
TEST(PriorityMessageRequestTest, TheFormPostWithoutAVerifiedAccountOrAUsableIdentity) {
  // The configuration is shared by the process, so a fresh one keeps settings left by other tests
  // out of the result.
  platform::Config::SetCurrent(platform::Config{});
  platform::Config::Current().Set("gameApiBase", "https://api.kelvard.example/");
  struct Case {
    bool verified;
    const char* identity;
    bool form;
  } cases[] = {
      {false, "eu-west-1:abc", true}, {true, "", true},  {true, ".", true}, {true, "..", true},
      {true, "eu\nx", true},          {true, "a\xc3\xa9", true}, {true, "eu-west-1:abc", false},
  };
  for (const Case& c : cases) {
    const auto request = PriorityMessageManager::MessagesRequest(c.verified, c.identity);
    const bool form = request.method == platform::net::Method::Post;
    EXPECT_EQ(form, c.form) << c.identity;
    if (form) {
      EXPECT_TRUE(request.url.ends_with("/prioritymessages")) << request.url;
      // Fatal, because the entries are read by position below, the statistics at index 5 among
      // them.
      ASSERT_EQ(request.form.size(), 7u);
      const char* names[] = {"platform", "versionType", "versionMajor", "versionMinor", "versionBuild", "totalStats",
                             "firstgameversion"};
      for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(request.form[i].first, names[i]);
      EXPECT_EQ(request.form[5].second.front(), '{') << "the statistics as compact JSON";
      for (const auto& [name, value] : request.headers) EXPECT_NE(name, "x-api-key");
    }
  }
}

// The colon, slash and question mark become %3A, %2F and %3F. Left as they are, the slash would
// split the identity into two segments and the question mark would start the query, cutting off
// the /messages ending.
TEST(PriorityMessageRequestTest, TheIdentityIsOnePercentEncodedSegment) {
  platform::Config::SetCurrent(platform::Config{});
  platform::Config::Current().Set("gameApiBase", "https://api.kelvard.example/");
  const auto request = PriorityMessageManager::MessagesRequest(true, "eu-west-1:a/b?c");
  EXPECT_EQ(request.method, platform::net::Method::Get);
  EXPECT_TRUE(request.url.ends_with("/eu-west-1%3Aa%2Fb%3Fc/messages")) << request.url;
  EXPECT_TRUE(request.body.empty());
  const std::vector<std::pair<std::string, std::string>> headers{{"X-HTTP-Method-Override", "GET"},
                                                                 {"content-type", "application/json"}};
  // Comparing the whole vector also fixes the order and rules out further headers.
  EXPECT_EQ(request.headers, headers) << "the key is added by the game API's own request";
}

}  // namespace
}  // namespace kelvard::test
