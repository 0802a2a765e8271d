/*
 * Checks a sign that shows glory, level and progress, where progress is drawn by uncovering: a
 * plane hides the bar and shrinks to nothing as the next level comes near. The arithmetic is
 * tested alone first. The other tests build a sign from loose objects or take the shipped one,
 * change the current career and character, and run frames, because the sign takes its values over
 * during a frame.
 */
#include <gtest/gtest.h>

#include "core/CareerData.h"
#include "core/CharacterData.h"
#include "core/CoreTestSupport.h"
#include "menus/GloryDisplay.h"
#include "platform/gui/TextMesh.h"
#include "rules/Experience.h"

namespace kelvard::test {
namespace {

class GloryDisplayTest : public CoreTest {
 protected:
  // Direct pointers to the objects that MakeDisplay links to the sign, so a test can read them
  // without going through the component. The struct owns none of them.
  struct Display {
    GloryDisplay* display = nullptr;
    platform::TextMesh* glory = nullptr;
    platform::TextMesh* level = nullptr;
    platform::GameObject* plane = nullptr;
  };
  Display MakeDisplay() {
    Display d;
    auto& object = platform::GameObject::Create("GloryDisplay");
    d.display = &object.AddComponent<GloryDisplay>();
    d.glory = &platform::GameObject::Create("Glory").AddComponent<platform::TextMesh>();
    d.level = &platform::GameObject::Create("Level").AddComponent<platform::TextMesh>();
    d.plane = &platform::GameObject::Create("HidePlane");
    // The x scale of 2.5 is the full cover. The y scale differs from the others, so a test can see
    // that only x changes.
    d.plane->transform().localScale = {2.5f, 0.3f, 1.0f};
    d.display->gloryTextObject = d.glory;
    d.display->levelTextObject = d.level;
    d.display->hidePlane = d.plane;
    return d;
  }
};

TEST_F(GloryDisplayTest, ThePlaneShrinksAsExperienceGrows) {
  struct Case {
    int experience;
    int need;
    float length;
  };
  // The length is 2.5 times the share still missing: 190 of 380 leaves 1.25. It is held between 0
  // and 2.5, so 900 of 380 gives 0 and -10 gives 2.5. A need of zero or less keeps the full length
  // instead of being divided by.
  for (const Case c : {Case{0, 380, 2.5f}, Case{190, 380, 1.25f}, Case{380, 380, 0.0f}, Case{900, 380, 0.0f},
                       Case{-10, 380, 2.5f}, Case{0, 0, 2.5f}, Case{50, 0, 2.5f}, Case{50, -1, 2.5f}}) {
    EXPECT_FLOAT_EQ(GloryDisplay::HidePlaneScale(2.5f, c.experience, c.need), c.length)
        << c.experience << "/" << c.need;
  }
}

TEST_F(GloryDisplayTest, WithoutALifeTheTextsAndThePlaneKeepTheirValues) {
  // Only the engine is started, with no managers and no loaded player, so the sign finds no life
  // to show.
  Engine();
  Display d = MakeDisplay();
  d.glory->text = "old";
  Engine().RunFrames(2);
  EXPECT_EQ(d.glory->text, "old");
  EXPECT_FLOAT_EQ(d.plane->transform().localScale.x, 2.5f);
}

TEST_F(GloryDisplayTest, ShowsTheCurrentLifeEachFrame) {
  MakeManagers();
  Player::Load();
  Display d = MakeDisplay();
  auto career = Player::GetCareerData();
  auto character = Player::GetCharacterData();
  ASSERT_TRUE(career && character);

  // Level 0 needs nothing for the next level: the bar shows empty.
  character->level = 0;
  career->glory = 4321;
  career->experience = 100;
  Engine().RunFrames(2);
  EXPECT_EQ(d.glory->text, "4321");
  EXPECT_EQ(d.level->text, "0");
  EXPECT_FLOAT_EQ(d.plane->transform().localScale.x, 2.5f);
  EXPECT_FLOAT_EQ(d.plane->transform().localScale.y, 0.3f);

  character->level = 3;
  // Taken from the rules and not written as a number, so the test still holds if the experience
  // table changes.
  const int need = Experience::GetExpForNextLevel(3, career->version);
  ASSERT_GT(need, 0);
  career->experience = need / 2;
  Engine().RunFrames(1);
  EXPECT_EQ(d.level->text, "3");
  // need / 2 drops the remainder, so an odd need lands just under half. The expected length uses
  // the same whole number to match.
  EXPECT_NEAR(d.plane->transform().localScale.x, 2.5f * (1.0f - static_cast<float>(need / 2) / need), 1e-5f);

  // A full bar: the plane is gone, whatever the length set in the scene.
  d.display->hidePlaneLength = 4.0f;
  career->experience = need;
  Engine().RunFrames(1);
  EXPECT_FLOAT_EQ(d.plane->transform().localScale.x, 0.0f);
}

// The shipped sign the region scenes stand up.
TEST_F(GloryDisplayTest, TheRegionSignIsWiredToItsTextsAndBar) {
  MakeManagers();
  Player::Load();
  platform::GameObject* sign = platform::GameObject::Instantiate("Regions/GloryDisplay");
  ASSERT_NE(sign, nullptr);
  auto* display = sign->GetComponent<GloryDisplay>();
  ASSERT_NE(display, nullptr);
  // The links come from the sign's data. One that is empty means that a field there does not lead
  // to a fitting object.
  ASSERT_TRUE(display->gloryTextObject && display->levelTextObject && display->hidePlane);
  EXPECT_FLOAT_EQ(display->hidePlaneLength, 2.5f);

  auto career = Player::GetCareerData();
  auto character = Player::GetCharacterData();
  character->level = 2;
  career->glory = 777;
  career->experience = Experience::GetExpForNextLevel(2, career->version);
  Engine().RunFrames(2);
  EXPECT_EQ(display->gloryTextObject->text, "777");
  EXPECT_EQ(display->levelTextObject->text, "2");
  EXPECT_FLOAT_EQ(display->hidePlane->transform().localScale.x, 0.0f);
}

}  // namespace
}  // namespace kelvard::test
