// Scene and template fields are read leniently (a value of another kind
// leaves the field as it was); a number beyond the field's type is such a
// value, not a conversion with an undefined result.

#include <gtest/gtest.h>

#include "platform/engine/ComponentRegistry.h"
#include "platform/json/Json.h"

namespace platform {
namespace {

TEST(SceneFieldNumbersTest, NumbersBeyondTheFieldLeaveItAsItWas) {
  const Json raw = json::Parse(R"({"count": 1e300, "wide": 3000000000, "speed": 1e300, "ok": 12.9, "rate": 0.5})");
  const SceneFields fields(raw, [](std::string_view) -> GameObject* { return nullptr; });
  int count = 7;
  fields.Get("count", count);
  EXPECT_EQ(count, 7);
  int wide = 7;
  fields.Get("wide", wide);
  EXPECT_EQ(wide, 7);
  float speed = 1.5f;
  fields.Get("speed", speed);
  EXPECT_EQ(speed, 1.5f);
  int ok = 0;
  fields.Get("ok", ok);
  EXPECT_EQ(ok, 12) << "a fraction is dropped, as before";
  float rate = 0;
  fields.Get("rate", rate);
  EXPECT_EQ(rate, 0.5f);
}

}  // namespace
}  // namespace platform
