// The figure component keeps its pose clock the same with or without a
// window: the duel drives it by pose name and time.

#include <gtest/gtest.h>

#include "backend/headless/HeadlessBackend.h"
#include "platform/anim/Animation.h"
#include "platform/engine/ComponentRegistry.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FigureRenderer.h"
#include "platform/engine/GameObject.h"

namespace platform {
namespace {

// Steps an engine on a headless backend in frames of 0.1 s and checks what a figure would show.
// Tests get a figure on a fresh object from Add, move its clock with Frames where time matters,
// and then read its public fields or ShownPoses. ShownPoses draws on two sources: the figure's own
// pose and time, or an Animation on the same object while that plays and animate is on.
class FigureRendererTest : public ::testing::Test {
 protected:
  void SetUp() override { engine_.SetBackend(&backend_); }
  FigureRenderer& Add() { return GameObject::Create("fighter").AddComponent<FigureRenderer>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_.RunFrame();
  }
  Engine engine_;
  HeadlessBackend backend_{0.1f};
};

TEST_F(FigureRendererTest, TimeRunsWithTheGameClockAndItsSpeed) {
  auto& figure = Add();
  figure.speed = 2.0f;
  Frames(5);
  // Five frames of 0.1 s at speed 2 make 1.0. With animate off, the next three frames must add
  // nothing.
  EXPECT_NEAR(figure.time, 5 * 0.1f * 2.0f, 1e-4);
  figure.animate = false;
  Frames(3);
  EXPECT_NEAR(figure.time, 1.0f, 1e-4);
}

TEST_F(FigureRendererTest, PlayCrossFadesFromThePoseShownAndThenForgetsIt) {
  auto& figure = Add();
  Frames(4);
  // Four frames have brought the idle clock to 0.4. Play moves that pose and time into fromPose
  // and fromTime, then starts the new pose at time 0 with blend 0.
  figure.Play("attack_fast", 0.3f);
  EXPECT_EQ(figure.pose, "attack_fast");
  EXPECT_EQ(figure.fromPose, "idle");
  EXPECT_NEAR(figure.fromTime, 0.4f, 1e-4);
  EXPECT_FLOAT_EQ(figure.time, 0.0f);
  EXPECT_FLOAT_EQ(figure.blend, 0.0f);
  // One frame of 0.1 s in a fade of 0.3 s gives a blend of 1/3. Two more complete it, and the old
  // pose's name is then cleared.
  Frames(1);
  EXPECT_NEAR(figure.blend, 1.0f / 3.0f, 1e-4);
  Frames(2);
  EXPECT_FLOAT_EQ(figure.blend, 1.0f);
  EXPECT_TRUE(figure.fromPose.empty());
  figure.Play("guard");
  EXPECT_TRUE(figure.fromPose.empty()) << "no fade asked, none done";
  EXPECT_FLOAT_EQ(figure.blend, 1.0f);
}

TEST_F(FigureRendererTest, WithoutATimelineItShowsItsOwnPoseInSeconds) {
  auto& figure = Add();
  figure.animate = false;
  figure.time = 0.7f;
  const auto shown = figure.ShownPoses();
  EXPECT_EQ(shown.main.pose, "idle");
  EXPECT_FLOAT_EQ(shown.main.time, 0.7f);
  EXPECT_FALSE(shown.main.normalized);
  EXPECT_TRUE(shown.from.pose.empty());
}

TEST_F(FigureRendererTest, AnAnimationOnTheObjectPosesItByItsHeaviestStates) {
  auto& figure = Add();
  auto& animation = figure.gameObject().AddComponent<Animation>();
  animation.AddClip(AnimationClip("idle", 2.0f, WrapMode::Loop));
  animation.AddClip(AnimationClip("attackFast", 0.8f, WrapMode::Once));
  animation.Play("idle");
  Frames(5);
  auto shown = figure.ShownPoses();
  EXPECT_EQ(shown.main.pose, "idle");
  EXPECT_TRUE(shown.main.normalized);
  // Half a second into a clip of 2 s is 0.25. The tolerance of 0.06 leaves room for one frame
  // either way, 0.1 / 2 = 0.05.
  EXPECT_NEAR(shown.main.time, 0.5f / 2.0f, 0.06f) << "the clip's progress";

  animation.CrossFade("attackFast", 0.4f);
  // One frame is a quarter of the 0.4 s fade, so both states still carry weight and the older one
  // fills "from".
  Frames(1);
  shown = figure.ShownPoses();
  const bool fading = !shown.from.pose.empty();
  ASSERT_TRUE(fading);
  EXPECT_GT(shown.blend, 0.0f);
  EXPECT_LT(shown.blend, 1.0f);
  // Now 0.7 s have passed: the fade is over, but the 0.8 s clip, which plays once, has not yet run
  // out.
  Frames(6);
  shown = figure.ShownPoses();
  EXPECT_EQ(shown.main.pose, "attackFast");
  EXPECT_TRUE(shown.from.pose.empty());

  animation.Stop();
  shown = figure.ShownPoses();
  EXPECT_EQ(shown.main.pose, figure.pose) << "a stopped timeline hands back to the figure's own pose";

  // A driver that poses the figure itself switches animate off; the timeline is then left alone.
  animation.Play("attackFast");
  figure.animate = false;
  figure.pose = "guard";
  EXPECT_EQ(figure.ShownPoses().main.pose, "guard");
}

TEST_F(FigureRendererTest, SceneFieldsSetPoseLooksAndAttachments) {
  auto& figure = Add();
  const Json fields = json::Parse(R"({ "pose": "guard", "height": 2.0, "weaponModel": "axe_crude", "ragdoll": true,
      "tunicColor": [0.1, 0.2, 0.3], "attachments": [ { "mount": "head", "model": "helmet_norman" },
      { "mount": "nowhere", "model": "x" }, { "mount": "chest", "model": "necklace_thor", "color": [1, 0, 0, 1] } ] })");
  figure.ApplyFields(SceneFields(fields, nullptr));
  EXPECT_EQ(figure.pose, "guard");
  EXPECT_FLOAT_EQ(figure.height, 2.0f);
  EXPECT_TRUE(figure.ragdoll);
  EXPECT_EQ(figure.weaponModel, "axe_crude");
  EXPECT_FLOAT_EQ(figure.tunicColor.b, 0.3f);
  ASSERT_EQ(figure.attachments.size(), 2u) << "an unknown mount is left out";
  EXPECT_EQ(figure.attachments[0].mount, FigureRenderer::Mount::Head);
  // The "nowhere" entry is dropped, so index 1 is the third one in the text.
  EXPECT_EQ(figure.attachments[1].model, "necklace_thor");
  EXPECT_FLOAT_EQ(figure.attachments[1].color.g, 0.0f);
  EXPECT_TRUE(ComponentRegistry::Has("FigureRenderer"));
  EXPECT_TRUE(ComponentRegistry::Has("ModelRenderer"));
  EXPECT_TRUE(ComponentRegistry::Has("AudioSource"));
}

}  // namespace
}  // namespace platform
