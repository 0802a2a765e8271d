// Numbers in a stored record that do not fit their fields: each is a parse
// error naming the field, never a wrapped-around value the next save writes.

#include <gtest/gtest.h>

#include "CoreTestSupport.h"

namespace kelvard::test {
namespace {

class SaveRecordRangeTest : public CoreTest {};

// Gives the parse error's message, or "read" if the text was accepted. That word contains none of
// the expected fragments, so an accepted text fails the checks and shows up in their output. Other
// exceptions are not caught and fail the test.
std::string ParseError(const std::string& text) {
  try {
    GameSaveState::FromJson(text);
  } catch (const platform::JsonError& e) {
    return e.what();
  }
  return "read";
}

TEST_F(SaveRecordRangeTest, EveryIntegerOfARecordIsCheckedAloneInListsAndInDictionaries) {
  struct Case {
    const char* text;
    const char* field;
  };
  // The second entry names the place to expect: in [0, 2147483648] the first number fits and the
  // second is one above the largest int, so the error must say [1]. The 1e300 is refused because x
  // is a float, which ends near 3.4e38.
  const Case cases[] = {
      {R"({"careerData":{"defeatedReligions":[88888888888888888888]}})", "\"defeatedReligions\": [0]"},
      {R"({"careerData":{"defeatedClans":[0, 2147483648]}})", "\"defeatedClans\": [1]"},
      {R"({"careerData":{"choices":[-2147483649]}})", "\"choices\": [0]"},
      {R"({"careerData":{"tags":[4294967296]}})", "\"tags\": [0]"},
      {R"({"careerData":{"huntCounts":{"keys":["boar"],"values":[1e10]}}})", "\"values\": [0]"},
      {R"({"careerData":{"positions":{"keys":[1],"values":[{"x":1e300}]}}})", "\"x\""},
      {R"({"totalStats":{"charactersReligion":[1, 2, 3e9]}})", "\"charactersReligion\": [2]"},
      {R"({"careerData":{"money":88888888888888888888}})", "\"money\""},
  };
  for (const auto& c : cases) {
    const std::string error = ParseError(c.text);
    EXPECT_NE(error.find(c.field), std::string::npos) << c.text << ": " << error;
    EXPECT_NE(error.find("number out of range"), std::string::npos) << c.text << ": " << error;
  }
}

// The counterpart of the refusals: both ends of the int range must still pass, so a check that is
// off by one shows here.
TEST_F(SaveRecordRangeTest, ListsOfNumbersThatFitReadBackAsWritten) {
  const auto record =
      GameSaveState::FromJson(R"({"careerData":{"defeatedReligions":[2147483647, -2147483648, 0, 1, 2]}})");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->careerData->defeatedReligions, (std::vector<int>{2147483647, -2147483648, 0, 1, 2}));
  EXPECT_NE(record->ToJson().find("[2147483647,-2147483648,0,1,2]"), std::string::npos);
}

// A reader that recursed once per level could run out of stack on 100000 lists, so the depth has
// to be limited while parsing.
TEST_F(SaveRecordRangeTest, ARecordNestedDeeperThanAnySaveIsRefused) {
  const std::string deep = R"({"guid":"g","extra":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  EXPECT_NE(ParseError(deep).find("nested deeper than"), std::string::npos);
}

}  // namespace
}  // namespace kelvard::test
