/*
 * Checks which template a ConditionalSpawn places under its own object once Home::OnLoadHome is
 * raised. The table test gives one career a memory, 100 silver, a tag and a perk, then judges each
 * row against it on a fresh object that is destroyed before the next row. The second test
 * instantiates decorations from resources and expects a default from them when there is no silver.
 * In both, a frame runs between creating the component and raising the event, and the result is
 * read back from objectInstance.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/ConditionalSpawn.h"
#include "career/Home.h"
#include "core/CoreTestSupport.h"

namespace kelvard::test {
namespace {

using platform::GameObject;
using Type = ConditionalSpawn::ConditionType;

class ConditionalSpawnTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    m_ = MakeManagers();
    Player::Load();
    // Assigned after Player::Load, so whatever it leaves on the controller is replaced and the
    // conditions see just what a test sets.
    m_.controller->careerData = std::make_shared<CareerData>();
    m_.controller->characterData = std::make_shared<CharacterData>();
  }
  Managers m_;
};

TEST_F(ConditionalSpawnTest, TheLastMetOptionOrTheDefaultIsPlaced) {
  // types, values and options are parallel lists: index i of the three makes one condition and
  // what it places.
  struct Case {
    const char* what;
    std::vector<Type> types;
    std::vector<std::string> values;
    std::vector<std::string> options;  // "" for a template that is not there
    std::string fallback;
    std::string expected;  // the placed object's name, "" for nothing
  };
  // In the first row index 0 (the perk) and index 1 (the memory) are both met, and the higher
  // index decides. An object's name is the last part of its resource path, so Props/LynxShrine is
  // expected as LynxShrine.
  const std::vector<Case> cases = {
      {"both met: the later wins", {Type::Perk, Type::Memory}, {"elk_clan", "LYNX_BANNER"},
       {"Props/BannerElk", "Props/LynxShrine"}, "Props/BannerPlain", "LynxShrine"},
      {"only the earlier met", {Type::Perk, Type::Memory}, {"elk_clan", "NEVER"}, {"Props/BannerElk", "Props/LynxShrine"},
       "Props/BannerPlain", "BannerElk"},
      {"tag by name, letter case ignored", {Type::Tag}, {"honor"}, {"Props/HonorStone"}, "Props/BannerPlain", "HonorStone"},
      {"tag by number", {Type::Tag}, {"1"}, {"Props/HonorStone"}, "Props/BannerPlain", "HonorStone"},
      {"the Nothing tag is never met", {Type::Tag}, {"Nothing"}, {"Props/HonorStone"}, "Props/BannerPlain", "BannerPlain"},
      {"no such tag", {Type::Tag}, {"Courage"}, {"Props/HonorStone"}, "Props/BannerPlain", "BannerPlain"},
      {"exactly enough silver", {Type::Money}, {"100"}, {"Props/Storehouse"}, "Props/Firewood", "Storehouse"},
      {"not quite enough silver", {Type::Money}, {"101"}, {"Props/Storehouse"}, "Props/Firewood", "Firewood"},
      {"silver that is no number", {Type::Money}, {"lots"}, {"Props/Storehouse"}, "Props/Firewood", "Firewood"},
      {"None is never met", {Type::None, Type::None}, {"", "elk_clan"}, {"Props/BannerElk", "Props/BannerBear"},
       "Props/BannerPlain", "BannerPlain"},
      {"no default and nothing met", {Type::Memory}, {"NEVER"}, {"Props/LynxShrine"}, "", ""},
      {"a met option without its template", {Type::Memory}, {"LYNX_BANNER"}, {""}, "Props/BannerPlain", ""},
      {"a short list: only shared indices", {Type::Memory, Type::Perk}, {"NEVER"}, {"Props/LynxShrine", "Props/BannerElk"},
       "Props/BannerPlain", "BannerPlain"},
  };
  auto& career = *m_.controller->careerData;
  career.memories = {"LYNX_BANNER"};
  // Exactly 100 puts the silver rows on the limit: a value of 100 is met, 101 is not.
  career.money = 100;
  career.tags.push_back(Adventure::Tag::Honor);
  m_.controller->characterData->perks = {"elk_clan"};
  for (const auto& c : cases) {
    GameObject& place = GameObject::Create(std::string("Place ") + c.what);
    // Off the origin, so an instance left at a zero position would fail the position check.
    place.transform().SetPosition({4, 0, -2});
    auto& spawn = place.AddComponent<ConditionalSpawn>();
    spawn.conditionTypes = c.types;
    spawn.conditionValues = c.values;
    for (const auto& option : c.options) {
      // An empty name gives a template that places nothing. Its condition can still be met, and it
      // then keeps the default out as well.
      spawn.spawnOptions.push_back(option.empty() ? platform::ObjectTemplate{} : platform::ObjectTemplate::FromResource(option));
    }
    if (!c.fallback.empty()) spawn.defaultSpawn = platform::ObjectTemplate::FromResource(c.fallback);
    engine_->RunFrames(1);
    Home::OnLoadHome.Raise();
    if (c.expected.empty()) {
      EXPECT_EQ(place.transform().childCount(), 0) << c.what;
      EXPECT_FALSE(spawn.objectInstance) << c.what;
    } else {
      // ASSERT rather than EXPECT, because the lines below dereference objectInstance.
      ASSERT_EQ(place.transform().childCount(), 1) << c.what;
      EXPECT_EQ(spawn.objectInstance->name, c.expected) << c.what;
      EXPECT_EQ(spawn.objectInstance->transform().position(), place.transform().position()) << c.what;
    }
    // OnLoadHome is one event for all spawns, so this one has to be gone before the next row
    // raises it.
    GameObject::Destroy(place);
    engine_->RunFrames(1);
  }
}

TEST_F(ConditionalSpawnTest, ShippedDecorationsPlaceTheirDefaultForANewLife) {
  for (const char* name : {"ClanBanner", "Stores", "Standing", "Trophy", "Shrine"}) {
    GameObject* decoration = GameObject::Instantiate(std::string("Regions/Decor_") + name);
    ASSERT_NE(decoration, nullptr) << name;
    engine_->RunFrames(1);
    m_.controller->careerData->money = 0;
    Home::OnLoadHome.Raise();
    const auto& spawn = *decoration->GetComponent<ConditionalSpawn>();
    // An index found in just one of the lists is ignored, so unequal lengths would silently drop
    // an option.
    EXPECT_EQ(spawn.conditionTypes.size(), spawn.spawnOptions.size()) << name;
    ASSERT_TRUE(spawn.objectInstance) << name;
    GameObject::Destroy(*decoration);
    engine_->RunFrames(1);
  }
}

}  // namespace
}  // namespace kelvard::test
