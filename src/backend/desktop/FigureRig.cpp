/*
 * Walks a pose down the skeleton and emits one scaled shape per body part. Each joint's frame is
 * built from its parent's: the hips from the root, the spine and legs from the hips, the neck and
 * arms from the spine. A turn of one joint therefore carries everything below it. Pieces are
 * appended to the caller's list, which is not cleared, while the mount frames are overwritten.
 */
#include "backend/desktop/FigureRig.h"

namespace platform {

namespace {

// Matches the leg measures in Build: 0.95 - 0.02 - 0.44 - 0.45 leaves the boot's centre at 0.04,
// half its height, so a straight leg stands on the ground.
constexpr float kHipHeight = 0.95f;
constexpr Color kBelt{0.18f, 0.12f, 0.08f, 1.0f};
constexpr Color kHair{0.35f, 0.24f, 0.14f, 1.0f};

// The offset is measured in the parent's frame and the rotation comes after it, so the limb turns
// about the joint itself.
Mat4 Joint(const Mat4& parent, Vector3 offset, Vector3 angles) {
  return parent * Mat4::Translate(offset) * Mat4::Rotate(Quaternion::Euler(angles));
}

// The size goes into the piece's own matrix and not into the frame, so joints further down are not
// stretched by it.
void Add(std::vector<FigureRig::Piece>& pieces, PrimitiveShape shape, const Mat4& frame, Vector3 at, Vector3 size,
         Color color) {
  pieces.push_back({shape, frame * Mat4::Translate(at) * Mat4::Scale(size), color});
}

}  // namespace

FigureRig::Colors FigureRig::ColorsOf(const FigureRenderer& f) {
  return {f.skinColor, f.tunicColor, f.trouserColor, f.bootColor};
}

void FigureRig::Build(const FigurePose& pose, const Mat4& root, const Colors& c, std::vector<Piece>& pieces,
                      Mounts& mounts) {
  using J = FigureJoint;
  using S = PrimitiveShape;
  // The root offset is added before the hips' rotation and so moves along the root's axes,
  // whichever way the hips are turned.
  const Mat4 hips = Joint(root, pose.rootOffset + Vector3{0, kHipHeight, 0}, pose[J::Root]);
  Add(pieces, S::Box, hips, {0, 0.02f, 0}, {0.34f, 0.16f, 0.2f}, c.trousers);

  const Mat4 spine = Joint(hips, {0, 0.08f, 0}, pose[J::Spine]);
  Add(pieces, S::Box, spine, {0, 0.27f, 0}, {0.42f, 0.5f, 0.24f}, c.tunic);
  Add(pieces, S::Box, spine, {0, 0.03f, 0}, {0.44f, 0.06f, 0.26f}, kBelt);

  const Mat4 neck = Joint(spine, {0, 0.54f, 0}, pose[J::Neck]);
  Add(pieces, S::Cylinder, neck, {0, 0.03f, 0}, {0.1f, 0.04f, 0.1f}, c.skin);
  Add(pieces, S::Sphere, neck, {0, 0.17f, 0}, {0.23f, 0.26f, 0.24f}, c.skin);
  Add(pieces, S::Box, neck, {0, 0.16f, 0.12f}, {0.04f, 0.06f, 0.05f}, c.skin);
  Add(pieces, S::Sphere, neck, {0, 0.22f, -0.02f}, {0.22f, 0.16f, 0.22f}, kHair);

  // The side mirrors the shoulder's place, not its angles: a symmetrical pose must give the y and
  // z angles of the two arms opposite signs itself.
  const auto arm = [&](float side, J shoulderJ, J elbowJ, J handJ, Mat4& elbowOut, Mat4& handOut) {
    const Mat4 shoulder = Joint(spine, {0.26f * side, 0.46f, 0}, pose[shoulderJ]);
    Add(pieces, S::Capsule, shoulder, {0, -0.14f, 0}, {0.12f, 0.16f, 0.12f}, c.tunic);
    const Mat4 elbow = Joint(shoulder, {0, -0.29f, 0}, pose[elbowJ]);
    Add(pieces, S::Capsule, elbow, {0, -0.13f, 0}, {0.1f, 0.15f, 0.1f}, c.skin);
    const Mat4 hand = Joint(elbow, {0, -0.28f, 0}, pose[handJ]);
    Add(pieces, S::Sphere, hand, {0, -0.03f, 0}, {0.09f, 0.1f, 0.09f}, c.skin);
    elbowOut = elbow;
    handOut = hand;
  };
  Mat4 elbowR, handR, elbowL, handL;
  arm(1.0f, J::ShoulderR, J::ElbowR, J::HandR, elbowR, handR);
  arm(-1.0f, J::ShoulderL, J::ElbowL, J::HandL, elbowL, handL);

  const auto leg = [&](float side, J hipJ, J kneeJ) {
    const Mat4 hip = Joint(hips, {0.1f * side, -0.02f, 0}, pose[hipJ]);
    Add(pieces, S::Capsule, hip, {0, -0.22f, 0}, {0.15f, 0.23f, 0.15f}, c.trousers);
    const Mat4 knee = Joint(hip, {0, -0.44f, 0}, pose[kneeJ]);
    Add(pieces, S::Capsule, knee, {0, -0.21f, 0}, {0.12f, 0.22f, 0.12f}, c.trousers);
    Add(pieces, S::Box, knee, {0, -0.45f, 0.05f}, {0.12f, 0.08f, 0.26f}, c.boots);
  };
  leg(1.0f, J::HipR, J::KneeR);
  leg(-1.0f, J::HipL, J::KneeL);

  // Held things point out of the fist: their +y along the hand's forward.
  const Mat4 grip = Mat4::Rotate(Quaternion::Euler(90, 0, 0));
  // Mounts hang from joint frames, not from pieces, so a mounted model follows the pose without
  // taking on a body part's scale.
  mounts[static_cast<size_t>(FigureRenderer::Mount::Head)] = neck * Mat4::Translate({0, 0.17f, 0});
  mounts[static_cast<size_t>(FigureRenderer::Mount::Chest)] = spine * Mat4::Translate({0, 0.32f, 0.12f});
  mounts[static_cast<size_t>(FigureRenderer::Mount::Back)] =
      spine * Mat4::Translate({0, 0.32f, -0.13f}) * Mat4::Rotate(Quaternion::Euler(0, 180, 0));
  // The grip comes last in the product, so it turns the held thing about the fist and leaves the
  // fist's place alone.
  mounts[static_cast<size_t>(FigureRenderer::Mount::RightHand)] = handR * Mat4::Translate({0, -0.04f, 0}) * grip;
  mounts[static_cast<size_t>(FigureRenderer::Mount::LeftHand)] = handL * Mat4::Translate({0, -0.04f, 0}) * grip;
  // A shield faces out from the outside of the forearm: its +z to the left.
  mounts[static_cast<size_t>(FigureRenderer::Mount::LeftForearm)] =
      elbowL * Mat4::Translate({-0.07f, -0.15f, 0}) * Mat4::Rotate(Quaternion::Euler(0, -90, 0));
}

}  // namespace platform
