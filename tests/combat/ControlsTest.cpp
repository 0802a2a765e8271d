/*
 * Drives the attack and shield buttons with touches, keys and the mouse, and checks which action
 * or guard they ask of the player's warrior. Input is written straight into the engine's shared
 * input state, then a frame is run so the buttons read it. The length of a press decides between a
 * fast and a power attack, and between a bash and a mere guard. That input state outlives a test,
 * so it is cleared on the way in and out.
 */
#include <gtest/gtest.h>

#include "WarriorTestSupport.h"
#include "combat/AttackButton.h"
#include "combat/ShieldButton.h"
#include "platform/engine/Application.h"
#include "platform/engine/Input.h"
#include "platform/engine/ModelRenderer.h"

namespace kelvard::test {
namespace {

using Action = Warrior::Action;
using platform::KeyCode;

class ControlsTest : public FightTest {
 protected:
  void SetUp() override {
    FightTest::SetUp();
    // The pixel positions used below depend on this size: the lower half ends at y 360, the shield
    // area at x 576, and the attack area begins at x 704.
    platform::Screen::width = 1280;
    platform::Screen::height = 720;
    MakePair();
    // A fight controller that is never set up: it only carries the fighter and the fight time.
    platform::GameObject& holder = platform::GameObject::Create("Fight");
    // Switched off before the component is added, so that the engine does not start the
    // controller.
    holder.SetActive(false);
    combat = &holder.AddComponent<Combat>();
    combat->warriorOne = one;
    // Well past the opening moment in which the buttons ignore input.
    combat->combatTime = 5.0f;
    Game::Instance()->SetState(Gamestate::Play);

    platform::GameObject& attackObject = platform::GameObject::Create("AttackButton");
    attack = &attackObject.AddComponent<AttackButton>();
    attack->combatManager = combat;
    platform::GameObject& shieldObject = platform::GameObject::Create("ShieldButton");
    shield = &shieldObject.AddComponent<ShieldButton>();
    shield->combatManager = combat;
    Release();
    engine.RunFrames(1);
  }
  void TearDown() override {
    Release();
    FightTest::TearDown();
  }

  static platform::InputState& In() { return platform::Input::state(); }
  // A pointer position in pixels from the bottom left.
  static void Touch(float x, float y) {
    platform::Touch t;
    t.position = {x, y};
    t.phase = platform::TouchPhase::Stationary;
    // Replaces the whole list, so there is one finger at most and a second call moves it.
    In().touches = {t};
  }
  static void Release() {
    In().touches.clear();
    In().keysHeld.clear();
    In().mouseHeld[0] = false;
  }
  // Holds for n frames, then lets go for one.
  void Hold(int frames, const std::function<void()>& press) {
    // The input is set again before each frame. The frame after Release matters as well: it is
    // where a button notices the release and decides what the press was.
    for (int i = 0; i < frames; ++i) {
      press();
      engine.RunFrames(1);
    }
    Release();
    engine.RunFrames(1);
  }

  static constexpr float kAttackX = 1000.0f;  // right, lower half
  static constexpr float kShieldX = 200.0f;   // left, lower half
  static constexpr float kLowY = 100.0f;

  Combat* combat = nullptr;
  AttackButton* attack = nullptr;
  ShieldButton* shield = nullptr;
};

TEST_F(ControlsTest, TheButtonAreasSplitTheLowerHalf) {
  EXPECT_TRUE(attack->Contains({kAttackX, kLowY}));
  EXPECT_FALSE(attack->Contains({kAttackX, 500.0f})) << "upper half";
  EXPECT_FALSE(attack->Contains({kShieldX, kLowY}));
  // 0.55 of 1280 is 704, and this edge belongs to the attack area while 703 does not. The shield's
  // edge, 0.45 of 1280 or 576, lies outside its area, so the strip between the two belongs to
  // neither.
  EXPECT_TRUE(attack->Contains({1280.0f * 0.55f, 0.5f}));
  EXPECT_FALSE(attack->Contains({1280.0f * 0.55f - 1.0f, kLowY}));
  EXPECT_TRUE(shield->Contains({kShieldX, kLowY}));
  EXPECT_FALSE(shield->Contains({1280.0f * 0.45f, kLowY}));
  EXPECT_FALSE(shield->Contains({kShieldX, 360.5f}));
}

TEST_F(ControlsTest, AQuickTapIsAFastAttackAndAHoldIsAPowerAttack) {
  Hold(3, [] { Touch(kAttackX, kLowY); });
  EXPECT_EQ(one->nextAction, Action::AttackFast);

  // Cleared by hand so that an action left from the step before cannot satisfy the next check.
  one->nextAction = Action::Idle;
  // The power attack has to start while the finger is still down, so there is no release before
  // the check. Eight frames are about 0.13 seconds, against 0.05 for the tap above.
  for (int i = 0; i < 8; ++i) {
    Touch(kAttackX, kLowY);
    engine.RunFrames(1);
  }
  EXPECT_EQ(one->nextAction, Action::AttackPower);
  one->nextAction = Action::Idle;
  Release();
  engine.RunFrames(1);
  EXPECT_EQ(one->nextAction, Action::Idle) << "letting go after a power attack starts nothing more";
}

TEST_F(ControlsTest, TheAttackKeyAndTheMouseWorkWithoutTouches) {
  Hold(2, [] { In().keysHeld.insert(KeyCode::Alpha2); });
  EXPECT_EQ(one->nextAction, Action::AttackFast);
  one->nextAction = Action::Idle;
  Hold(2, [] {
    In().mouseHeld[0] = true;
    In().mousePosition = {kAttackX, kLowY, 0};
  });
  EXPECT_EQ(one->nextAction, Action::AttackFast);
}

TEST_F(ControlsTest, ATouchElsewhereBlocksTheKeysAndTheMouse) {
  Hold(2, [] {
    // The finger is in the upper half, outside both areas. Its mere presence makes the buttons
    // look at touches and disregard the keys held with it.
    Touch(640.0f, 600.0f);
    In().keysHeld.insert(KeyCode::Alpha2);
    In().keysHeld.insert(KeyCode::Alpha1);
  });
  EXPECT_EQ(one->nextAction, Action::Idle);
  EXPECT_FALSE(one->rawGuardUp());
}

TEST_F(ControlsTest, TheFirstMomentOfTheFightIgnoresInput) {
  combat->combatTime = 0.05f;
  Hold(2, [] { Touch(kAttackX, kLowY); });
  EXPECT_EQ(one->nextAction, Action::Idle);
}

TEST_F(ControlsTest, TheShieldRaisesTheGuardAtOnceAndATapBashes) {
  Touch(kShieldX, kLowY);
  engine.RunFrames(1);
  EXPECT_TRUE(one->rawGuardUp()) << "the guard goes up on the press";
  Release();
  engine.RunFrames(1);
  EXPECT_EQ(one->nextAction, Action::Bash);
  EXPECT_FALSE(one->rawGuardUp()) << "the bash lowers the guard";

  one->nextAction = Action::Idle;
  // 20 frames are a third of a second, too long for a bash, so letting go only takes the guard
  // down.
  Hold(20, [] { Touch(kShieldX, kLowY); });
  EXPECT_EQ(one->nextAction, Action::Idle);
  EXPECT_FALSE(one->rawGuardUp()) << "a long hold ends by lowering the guard";
}

TEST_F(ControlsTest, AtExactlyTheLimitTheShieldBashesButTheAttackIsNoFastAttack) {
  // Hold three frames, then make the limit exactly the time held.
  for (int i = 0; i < 3; ++i) {
    Touch(kShieldX, kLowY);
    engine.RunFrames(1);
  }
  // The limit is copied from the timer itself, which makes the two exactly equal with no rounding
  // between them. Equal still counts as quick for the shield, but no longer for the attack.
  shield->quickReleaseTime = shield->pushTimer;
  Release();
  engine.RunFrames(1);
  EXPECT_EQ(one->nextAction, Action::Bash);

  one->nextAction = Action::Idle;
  // A limit of 10 seconds keeps the three-frame hold a short press. The limit is brought down to
  // the time held just before the release.
  attack->quickReleaseTime = 10.0f;
  for (int i = 0; i < 3; ++i) {
    Touch(kAttackX, kLowY);
    engine.RunFrames(1);
  }
  attack->quickReleaseTime = attack->pushTimer;
  Release();
  engine.RunFrames(1);
  EXPECT_NE(one->nextAction, Action::AttackFast);
}

TEST_F(ControlsTest, TheButtonsShowTheFightersCondition) {
  platform::GameObject& sprite = platform::GameObject::Create("AttackSprite");
  auto& renderer = sprite.AddComponent<platform::ModelRenderer>();
  attack->buttonRenderer = renderer;
  platform::GameObject& low = platform::GameObject::Create("Low");
  platform::GameObject& broken = platform::GameObject::Create("Broken");
  shield->low = low;
  shield->broken = broken;

  engine.RunFrames(1);
  EXPECT_EQ(renderer.color, platform::Color::white());
  EXPECT_FALSE(low.activeSelf());
  EXPECT_FALSE(broken.activeSelf());

  // A tired fighter turns the attack button yellow, and a defence of 5 shows the low mark on the
  // shield.
  one->SetTired(true);
  one->combatData()->SetDefense(5.0f);
  engine.RunFrames(1);
  EXPECT_EQ(renderer.color, (platform::Color{1.0f, 0.92156863f, 0.015686275f, 1.0f}));
  EXPECT_TRUE(low.activeSelf());
  EXPECT_FALSE(broken.activeSelf());

  // Tired is still set, so red for exhaustion has to win over yellow. In the same way a defence of
  // 1 shows the broken mark and takes the low one away.
  one->SetExhausted(true);
  one->combatData()->SetDefense(1.0f);
  engine.RunFrames(1);
  EXPECT_EQ(renderer.color, (platform::Color{1.0f, 0.0f, 0.0f, 1.0f}));
  EXPECT_TRUE(broken.activeSelf());
  EXPECT_FALSE(low.activeSelf());
}

TEST_F(ControlsTest, TheButtonsHideOutsidePlayAndReturnHalfASecondIntoIt) {
  platform::GameObject& sprite = platform::GameObject::Create("ShieldSprite");
  auto& renderer = sprite.AddComponent<platform::ModelRenderer>();
  shield->buttonRenderer = renderer;
  Game::Instance()->SetState(Gamestate::Over);
  // No frame has run since the state was set, so the hiding must come from the state change
  // itself.
  EXPECT_FALSE(sprite.activeSelf());
  // A hidden button takes no input.
  Hold(2, [] { Touch(kShieldX, kLowY); });
  EXPECT_FALSE(one->rawGuardUp());
  Game::Instance()->SetState(Gamestate::Play);
  // 20 frames are about 0.33 seconds, short of the half second; the next 15 bring it to about
  // 0.58.
  engine.RunFrames(20);
  EXPECT_FALSE(sprite.activeSelf());
  engine.RunFrames(15);
  EXPECT_TRUE(sprite.activeSelf());
}

}  // namespace
}  // namespace kelvard::test
