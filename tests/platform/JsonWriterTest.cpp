/*
 * Checks the JSON writer against the tree: a value is put together twice, as a Json tree and as a
 * run of writer calls, and the writer's text must equal Dump of the tree. The dump is thus the
 * reference for escaping, number spelling and commas; the short top-level cases compare with text
 * written out by hand instead. Tree and writer must be fed in step, since a member added to one
 * side in another place changes the text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/json/JsonWriter.h"

namespace platform::json {
namespace {

// Every string the writer is handed must come out as the tree's dump writes it.
TEST(JsonWriterTest, StringsMatchTheTreesDump) {
  // The later entries are malformed UTF-8: a stray byte, sequences cut short, an encoded
  // surrogate, an overlong slash, lone continuation bytes. The length 12 keeps the zero byte and
  // what follows it, which a bare literal would lose.
  const std::vector<std::string> strings = {
      "",
      "plain ascii ~ 0123",
      "quote \" and backslash \\ and slash /",
      std::string("nul \0 inside", 12),
      "\x01\x08\x09\x0A\x0C\x0D\x1F\x7F",
      "\xC3\xA6\xC3\xB0\xC3\xBE \xE2\x80\x94 \xF0\x9F\x90\xBB",
      "\xFF",
      "lead \xC3",
      "\xE2\x82 cut",
      "\xF0\x9F\x90",
      "\xED\xA0\x80 surrogate",
      "\xC0\xAF overlong",
      "\x80\x80\x80",
  };
  for (const auto& text : strings) {
    JsonWriter w;
    w.String(text);
    EXPECT_EQ(w.text(), Dump(Json(text))) << "for " << Dump(Json(text));
  }
}

TEST(JsonWriterTest, NestedValuesMatchTheTreesDump) {
  Json tree = Json::object();
  JsonWriter w;
  w.BeginObject();

  const std::vector<int> ints = {0, -1, 7, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
  tree["ints"] = ints;
  w.Field("ints", ints);

  tree["wide"] = Json::array({std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::uint64_t>::max()});
  w.Key("wide");
  w.BeginArray();
  w.Value(std::numeric_limits<std::int64_t>::min());
  w.Value(std::numeric_limits<std::uint64_t>::max());
  w.EndArray();

  // NaN has no JSON number and -0.0 has a sign to keep, so both sides must agree on more than
  // ordinary digits.
  const std::vector<double> doubles = {0.1, -0.0, 1e300, 5e-324, 1.0 / 3.0, 100.0, std::nan("")};
  tree["doubles"] = doubles;
  w.Field("doubles", doubles);
  tree["float"] = 0.1f;
  w.Field("float", 0.1f);

  tree["empty"] = Json::array();
  w.Key("empty");
  w.BeginArray();
  w.EndArray();
  tree["nothing"] = Json::object();
  w.Key("nothing");
  w.BeginObject();
  w.EndObject();

  const std::vector<std::string> names = {"a", "\xC3\xA6", "x\"y"};
  tree["names"] = names;
  w.Field("names", names);
  tree["flags"] = std::vector<bool>{true, false};
  w.Field("flags", std::vector<bool>{true, false});
  tree["yes"] = true;
  w.Field("yes", true);
  tree["none"] = nullptr;
  w.Key("none");
  w.Null();

  Json inner = Json::object();
  inner["k"] = Json::array({Json::object(), Json::array()});
  tree["tree"] = inner;
  w.Key("tree");
  w.Dom(inner);

  tree["list"] = Json::array({Json::object({{"id", "a"}, {"type", 1}}), Json::object({{"id", "b"}, {"type", 2}})});
  w.Key("list");
  w.BeginArray();
  for (const char* id : {"a", "b"}) {
    w.BeginObject();
    w.Field("id", id);
    w.Field("type", id[0] == 'a' ? 1 : 2);
    w.EndObject();
  }
  w.EndArray();

  tree["odd key \xC3\xA6\""] = 1;
  w.Field("odd key \xC3\xA6\"", 1);

  w.EndObject();
  EXPECT_EQ(w.text(), Dump(tree));
}

TEST(JsonWriterTest, TopLevelScalarsAndArrays) {
  JsonWriter number;
  number.Value(-42);
  EXPECT_EQ(number.text(), "-42");

  JsonWriter list;
  list.BeginArray();
  list.Value(1);
  // The empty inner array sits between two values, so a comma is due both before it and after it.
  list.BeginArray();
  list.EndArray();
  list.String("x");
  list.EndArray();
  EXPECT_EQ(list.Take(), R"([1,[],"x"])");
}

}  // namespace
}  // namespace platform::json
