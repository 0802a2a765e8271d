/*
 * Checks that the pause button can be seen and tapped only in the Play state, and that a tap there
 * pauses the game and stops time. The fixture builds a small scene by hand: a game manager, a
 * camera with the pointer component, and a button with a face, a collider and a caption child.
 * Tests set the state on the Game or tap through the input driver, then read the enabled flags or
 * the pause flag. The pause flag is static, so the destructor clears it for the next test.
 */
#include <gtest/gtest.h>

#include "core/Game.h"
#include "menus/PauseButton.h"
#include "platform/engine/Camera.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/engine/Time.h"
#include "platform/gui/TextMesh.h"
#include "platform/physics/BoxCollider.h"
#include "presentation/PresentationTestSupport.h"
#include "presentation/TouchToMouseEvent.h"
#include "support/InputDriver.h"

namespace kelvard::test {
namespace {

using platform::GameObject;

// A camera with the 3D pointer scheme looking at one pause button.
class PauseButtonTest : public PresentationTest {
 protected:
  PauseButtonTest() : input(engine.engine()) {
    GameObject& manager = GameObject::Create("GameManager");
    game = &manager.AddComponent<Game>();
    GameObject& camObject = GameObject::Create("Camera");
    camObject.tag = "MainCamera";
    camObject.transform().SetPosition({0, 0, -10});
    camObject.AddComponent<platform::Camera>();
    camObject.AddComponent<TouchToMouseEvent>();
    GameObject& button = GameObject::Create("PauseButton");
    collider = &button.AddComponent<platform::BoxCollider>();
    collider->size = {2, 2, 1};
    face = &button.AddComponent<platform::ModelRenderer>();
    GameObject& captionObject = GameObject::Create("Caption");
    captionObject.transform().SetParent(&button.transform(), false);
    caption = &captionObject.AddComponent<platform::TextMesh>();
    caption->text = "Pause";
    // Goes on last, when the face, the collider and the caption child it is checked against are
    // already in place.
    pause = &button.AddComponent<PauseButton>();
    Frames(1);
  }
  ~PauseButtonTest() override {
    Game::SetIsPaused(false);
    game->SetState(Gamestate::Undefined);
  }

  void TapButton() {
    // A fatal check in a helper leaves only the helper, so after a failed tap the caller's own
    // checks still run.
    ASSERT_TRUE(input.TapObject("PauseButton"));
    Frames(3);
  }

  InputDriver input;
  Game* game = nullptr;
  platform::BoxCollider* collider = nullptr;
  platform::ModelRenderer* face = nullptr;
  platform::TextMesh* caption = nullptr;
  PauseButton* pause = nullptr;
};

TEST_F(PauseButtonTest, ShownAndTappableOnlyInPlay) {
  struct Case {
    Gamestate state;
    bool shown;
  };
  // Play comes first and last, so the run covers hiding the parts and bringing them back.
  for (const Case c : {Case{Gamestate::Play, true}, Case{Gamestate::Intro, false}, Case{Gamestate::Uninteractive, false},
                       Case{Gamestate::Over, false}, Case{Gamestate::Play, true}}) {
    game->SetState(c.state);
    EXPECT_EQ(face->enabled(), c.shown) << ToString(c.state);
    EXPECT_EQ(collider->enabled(), c.shown) << ToString(c.state);
    EXPECT_EQ(caption->enabled(), c.shown) << ToString(c.state);
  }
}

TEST_F(PauseButtonTest, FollowsTheStateOnlyWhileEnabled) {
  game->SetState(Gamestate::Play);
  pause->SetEnabled(false);
  game->SetState(Gamestate::Uninteractive);
  // The state changed while the component was off, so the face still has its look from Play.
  EXPECT_TRUE(face->enabled());
  // Enabled again, it catches up with the state it missed.
  pause->SetEnabled(true);
  EXPECT_FALSE(face->enabled());
  EXPECT_FALSE(collider->enabled());
}

TEST_F(PauseButtonTest, TapInPlayPausesTheGame) {
  game->SetState(Gamestate::Play);
  TapButton();
  EXPECT_TRUE(Game::IsPaused());
  EXPECT_EQ(platform::Time::timeScale, 0.0f);
}

TEST_F(PauseButtonTest, TapUnderTheSheetDoesNothing) {
  game->SetState(Gamestate::Uninteractive);
  TapButton();
  EXPECT_FALSE(Game::IsPaused());
  // Even a tap message that gets through is refused outside Play.
  pause->OnTap();
  EXPECT_FALSE(Game::IsPaused());
}

}  // namespace
}  // namespace kelvard::test
