// Figure poses: reading the keyframes, sampling them in time, and the
// shipped poses every fighter needs.

#include <gtest/gtest.h>

#include "DesktopTestSupport.h"
#include "backend/desktop/FigurePoseLibrary.h"
#include "backend/desktop/FigureRig.h"
#include "platform/anim/AnimationClip.h"
#include "platform/engine/Resources.h"

namespace platform {
namespace {

// Swing has its last key at 0.5 of a length of 1.0 and does not loop; sway loops with its last key
// at 1.0 of 2.0, which leaves a stretch to lead back; idle is the fallback for unknown names.
constexpr const char* kTwoKeys = R"({ "poses": {
  "swing": { "length": 1.0, "loop": false, "base": { "spine": [10, 0, 0] },
             "keys": [ { "t": 0.0, "shoulderR": [0, 0, 0] }, { "t": 0.5, "shoulderR": [-90, 0, 0], "rootOffset": [0, 0, 0.2] } ] },
  "sway":  { "length": 2.0, "loop": true,
             "keys": [ { "t": 0.0, "spine": [0, 0, 0] }, { "t": 1.0, "spine": [20, 0, 0] } ] },
  "idle":  { "length": 1.0, "loop": true, "keys": [ { "t": 0.0, "neck": [5, 0, 0] } ] } } })";

TEST(FigurePoses, SamplesEaseBetweenKeysAndHoldTheLastOne) {
  FigurePoseLibrary poses;
  std::string error;
  ASSERT_TRUE(poses.LoadText(kTwoKeys, &error)) << error;
  EXPECT_FLOAT_EQ(poses.Sample("swing", 0.0f)[FigureJoint::ShoulderR].x, 0.0f);
  // 0.25 lies midway between the keys at 0 and 0.5, where an even ease gives half of -90.
  EXPECT_NEAR(poses.Sample("swing", 0.25f)[FigureJoint::ShoulderR].x, -45.0f, 1e-3) << "halfway eases to half";
  EXPECT_LT(poses.Sample("swing", 0.1f)[FigureJoint::ShoulderR].x, 0.0f);
  // 0.1 is a fifth of the way, so a straight line would give -18; the ease has to have moved less
  // than that.
  EXPECT_GT(poses.Sample("swing", 0.1f)[FigureJoint::ShoulderR].x, -90.0f * 0.2f) << "slow out of the first key";
  EXPECT_FLOAT_EQ(poses.Sample("swing", 5.0f)[FigureJoint::ShoulderR].x, -90.0f) << "a one-shot pose holds its end";
  EXPECT_FLOAT_EQ(poses.Sample("swing", 5.0f).rootOffset.z, 0.2f);
  EXPECT_FLOAT_EQ(poses.Sample("swing", 0.3f)[FigureJoint::Spine].x, 10.0f) << "base angles hold in every key";
}

TEST(FigurePoses, LoopingPosesComeRoundToTheirFirstKey) {
  FigurePoseLibrary poses;
  ASSERT_TRUE(poses.LoadText(kTwoKeys));
  EXPECT_FLOAT_EQ(poses.Sample("sway", 1.0f)[FigureJoint::Spine].x, 20.0f);
  // The first key counts again at the length, 2.0, so 1.5 is midway from 20 back to 0.
  EXPECT_NEAR(poses.Sample("sway", 1.5f)[FigureJoint::Spine].x, 10.0f, 1e-3) << "from the last key back to the first";
  EXPECT_NEAR(poses.Sample("sway", 3.0f)[FigureJoint::Spine].x, 20.0f, 1e-3) << "time wraps";
  // Times wrap into 0 to 2: 3.0 falls on 1.0, and so does -1.0, which a plain remainder would
  // leave negative.
  EXPECT_NEAR(poses.Sample("sway", -1.0f)[FigureJoint::Spine].x, 20.0f, 1e-3);
}

TEST(FigurePoses, ClipNamesFindPosesInEitherStyleOrByAlias) {
  FigurePoseLibrary poses;
  // The first key names no joint, which leaves the spine at zero there, so it runs from 0 to 40.
  ASSERT_TRUE(poses.LoadText(R"({ "poses": {
    "attack_fast": { "length": 0.5, "aliases": ["swordSlash"], "keys": [ { "t": 0 }, { "t": 0.5, "spine": [40, 0, 0] } ] } } })"));
  // Letter case, underscores and hyphens do not count when names are matched, but part of a name
  // is no match.
  EXPECT_TRUE(poses.Has("attackFast"));
  EXPECT_TRUE(poses.Has("Attack-Fast"));
  EXPECT_TRUE(poses.Has("swordslash"));
  EXPECT_FALSE(poses.Has("attack"));
  // A clip's progress runs once through the pose, whatever the clip's length.
  EXPECT_FLOAT_EQ(poses.Sample("attackFast", 1.0f, true)[FigureJoint::Spine].x, 40.0f);
  // With true the time is a fraction of the pose: 0.5 of its 0.5 s length is 0.25 s, midway
  // between the keys, so 20.
  EXPECT_NEAR(poses.Sample("attackFast", 0.5f, true)[FigureJoint::Spine].x, 20.0f, 1e-3);
}

TEST(FigurePoses, AnUnknownPoseFallsBackToIdleAndIsLoggedOnce) {
  desktoptest::LogLines log;
  FigurePoseLibrary poses;
  ASSERT_TRUE(poses.LoadText(kTwoKeys));
  EXPECT_FLOAT_EQ(poses.Sample("moonwalk", 0.3f)[FigureJoint::Neck].x, 5.0f);
  poses.Sample("moonwalk", 0.6f);
  EXPECT_EQ(log.Count("moonwalk"), 1);
}

TEST(FigurePoses, BlendMixesTwoPoses) {
  FigurePose a, b;
  a[FigureJoint::KneeL] = {10, 0, 0};
  b[FigureJoint::KneeL] = {30, 0, 0};
  b.rootOffset = {0, -1, 0};
  // A quarter of the way from 10 to 30 is 15, and from 0 to -1 it is -0.25.
  const FigurePose m = FigurePoseLibrary::Blend(a, b, 0.25f);
  EXPECT_FLOAT_EQ(m[FigureJoint::KneeL].x, 15.0f);
  EXPECT_FLOAT_EQ(m.rootOffset.y, -0.25f);
  // A weight over 1 is held at 1; carried on, it would give 50.
  EXPECT_FLOAT_EQ(FigurePoseLibrary::Blend(a, b, 2.0f)[FigureJoint::KneeL].x, 30.0f);
}

TEST(FigurePoses, FaultyFilesAreRefusedWithAReason) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Each text has one fault: the keys at 0.5 and 0.2, say, both lie within the length and fail for
  // their order alone.
  const Case cases[] = {
      {R"({ "clips": {} })", "\"poses\""},
      {R"({ "poses": { "a": { "length": 0, "keys": [ { "t": 0 } ] } } })", "\"length\""},
      {R"({ "poses": { "a": { "length": 1, "keys": [] } } })", "\"keys\""},
      {R"({ "poses": { "a": { "length": 1, "keys": [ { "t": 0, "tail": [1, 2, 3] } ] } } })", "unknown joint \"tail\""},
      {R"({ "poses": { "a": { "length": 1, "keys": [ { "t": 0.5 }, { "t": 0.2 } ] } } })", "time order"},
      {R"({ "poses": { "a": { "length": 1, "keys": [ { "t": 2 } ] } } })", "within the length"},
      {R"({ "poses": { "a": { "length": 1, "keys": [ { "t": 0, "neck": [1, 2] } ] } } })", "\"neck\" must be [x, y, z]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FigurePoseLibrary poses;
    std::string error;
    EXPECT_FALSE(poses.LoadText(c.text, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A file with no poses fails before any pose is reached; the other errors must name the pose
    // at fault.
    if (std::string(c.reason) != "\"poses\"") {
      EXPECT_NE(error.find("pose \"a\""), std::string::npos) << error;
    }
  }
}

// The kinds a fight shows, each of which must read as itself.
TEST(ShippedPoses, HoldEveryKindAFightShows) {
  // The root is set by hand, as these tests have no fixture, and has to be in place before
  // LoadAll.
  Resources::SetRoot(desktoptest::ShippedData());
  FigurePoseLibrary poses;
  ASSERT_TRUE(poses.LoadAll());
  for (const char* name : {"idle", "walk", "walk_back", "strafe_left", "strafe_right", "attack_fast", "attack_power",
                           "attack_careful_fast", "attack_careful_power", "bash", "special", "guard", "block", "hit",
                           "hit_heavy", "celebrate", "death", "dead"}) {
    EXPECT_TRUE(poses.Has(name)) << name;
  }
  // A dead figure lies: its head ends near the ground.
  FigureRig::Mounts mounts;
  std::vector<FigureRig::Piece> pieces;
  // Sampled late, at 10 s, so that the fall is over.
  FigureRig::Build(poses.Sample("death", 10.0f), Mat4::Identity(), {}, pieces, mounts);
  EXPECT_LT(FigureRig::MountFrame(mounts, FigureRenderer::Mount::Head).TransformPoint({}).y, 0.5f);
  // Built into the same pieces and mounts: a head left over from the dead pose, under 0.5, could
  // not pass 1.6.
  FigureRig::Build(poses.Sample("idle", 0.0f), Mat4::Identity(), {}, pieces, mounts);
  EXPECT_GT(FigureRig::MountFrame(mounts, FigureRenderer::Mount::Head).TransformPoint({}).y, 1.6f);
}

// Every fighter clip the game ships is shown by a pose of its own name or alias.
TEST(ShippedPoses, CoverEveryFighterClip) {
  Resources::SetRoot(desktoptest::ShippedData());
  FigurePoseLibrary poses;
  ASSERT_TRUE(poses.LoadAll());
  const auto clips = AnimationClip::LoadFolder("Animations/Fighter");
  // Without this an empty folder would let the loop below pass with nothing checked.
  EXPECT_FALSE(clips.empty());
  for (const auto& clip : clips) EXPECT_TRUE(poses.Has(clip->name)) << clip->name;
}

TEST(FigureRig, AStandingFigureIsItsHeightTallWithFeetOnTheGround) {
  std::vector<FigureRig::Piece> pieces;
  FigureRig::Mounts mounts;
  FigureRig::Build(FigurePose{}, Mat4::Identity(), {}, pieces, mounts);
  // Both start beyond any real height, so the first corner replaces them.
  float lowest = 1e9f, highest = -1e9f;
  for (const auto& p : pieces) {
    // Capsules and cylinders reach 1 up and down from their middle in their own space, the other
    // shapes 0.5, so the corners tested depend on the shape.
    const bool tall = p.shape == PrimitiveShape::Capsule || p.shape == PrimitiveShape::Cylinder;
    for (float sx : {-0.5f, 0.5f}) {
      for (float sy : {tall ? -1.0f : -0.5f, tall ? 1.0f : 0.5f}) {
        const float y = p.world.TransformPoint({sx, sy, 0}).y;
        lowest = std::min(lowest, y);
        highest = std::max(highest, y);
      }
    }
  }
  EXPECT_NEAR(lowest, 0.0f, 0.03f);
  EXPECT_NEAR(highest, FigureRenderer::kStandardHeight, 0.1f);
  // The weapon hand is on the figure's right (+x), the shield on its left.
  EXPECT_GT(FigureRig::MountFrame(mounts, FigureRenderer::Mount::RightHand).TransformPoint({}).x, 0.1f);
  EXPECT_LT(FigureRig::MountFrame(mounts, FigureRenderer::Mount::LeftForearm).TransformPoint({}).x, -0.1f);
}

}  // namespace
}  // namespace platform
