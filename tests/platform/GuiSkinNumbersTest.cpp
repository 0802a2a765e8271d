// Skin values a mistyped or planted skin file holds: numbers beyond their
// type and values nested thousands deep are refused with the style and key,
// and the message stays one short line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/GUISkin.h"
#include "platform/json/Json.h"

namespace platform {
namespace {

// Turns the outcome of a load into text, so one comparison checks both that a skin was refused and
// why. A skin that gets through by mistake shows up as "accepted" in the failure message.
std::string Refusal(const Json& skin) {
  try {
    GUISkin::FromJson(skin, "typed");
  } catch (const JsonError& e) {
    return e.what();
  }
  return "accepted";
}

TEST(GuiSkinNumbersTest, NumbersBeyondTheirTypeAreRefusedWithStyleAndKey) {
  struct Case {
    const char* json;
    const char* reason;
  };
  // 4294967296 is 2 to the power of 32, so cutting it to 32 bits would leave a harmless-looking 0;
  // the cases with it catch a conversion that does not check. The key in the reason is the
  // innermost one: "left" for the object form of a padding, "padding" for a list.
  const std::vector<Case> cases{
      {R"({"label": {"padding": 88e8}})", "style \"label\": \"padding\": number out of range"},
      {R"({"label": {"padding": -88e8}})", "style \"label\": \"padding\": number out of range"},
      {R"({"box": {"padding": [1, 2, 3, 4294967296]}})", "style \"box\": \"padding\": number out of range"},
      {R"({"button": {"padding": {"left": 1e10}}})", "style \"button\": \"left\": number out of range"},
      {R"({"label": {"fontStyle": 4294967296}})", "style \"label\": \"fontStyle\": unknown value 4294967296"},
      {R"({"label": {"alignment": -1}})", "style \"label\": \"alignment\": unknown value -1"},
      {R"({"label": {"textColor": [1e300, 0, 0]}})", "style \"label\": \"textColor\": number out of range"},
      {R"({"label": {"fontSize": 1e12}})", "style \"label\": \"fontSize\": number out of range"},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(json::Parse(c.json)), c.reason) << c.json;

  // An exponent alone is no reason to refuse: 2e3 is 2000, fits, and as a single number fills all
  // four sides.
  const GUISkin fits = GUISkin::FromJson(json::Parse(R"({"label": {"padding": 2e3, "fontStyle": 1}})"), "typed");
  EXPECT_EQ(fits.label.padding, (RectOffset{2000, 2000, 2000, 2000}));
  EXPECT_EQ(fits.label.fontStyle, FontStyle::Bold);
}

TEST(GuiSkinNumbersTest, AValueNestedThousandsDeepIsDescribedNotDumped) {
  Json deep = Json::array();
  // Built in memory because the parser stops at 64 levels and would refuse such a text before the
  // skin code saw it.
  for (int i = 0; i < 200000; ++i) deep = Json::array({std::move(deep)});
  Json skin = Json::object();
  skin["label"] = Json::object();
  skin["label"]["alignment"] = std::move(deep);
  EXPECT_EQ(Refusal(skin), "style \"label\": \"alignment\": unknown value a list");
}

}  // namespace
}  // namespace platform
