#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Renderer.h"
#include "platform/engine/Math.h"

namespace platform {

// Draws a jointed figure (head, torso, arms, legs) standing on its object and
// facing its forward axis. While it animates itself, an Animation on the same
// object poses it: the playing states with the most weight name the poses
// (Animations/poses.json) and their clips' progress is the time into them.
// Otherwise pose and time below do. Models hang from mounts: the weapon in the right hand, the shield
// on the left forearm, head gear on the head. A ragdoll figure is drawn from
// the colliders of its rigid bodies instead. Without a window nothing is
// drawn, but the pose clock runs the same.
class FigureRenderer : public Renderer {
 public:
  enum class Mount { Head, Chest, Back, RightHand, LeftHand, LeftForearm };

  struct Attachment {
    Mount mount = Mount::Head;
    std::string model;
    Color color = Color::white();
  };

  static constexpr float kStandardHeight = 1.8f;

  std::string pose = "idle";
  float time = 0.0f;  // seconds into pose
  float speed = 1.0f;
  // Follows the object's Animation, or else advances time (and a cross-fade)
  // by the game clock each frame. A driver that sets pose and time itself
  // switches it off.
  bool animate = true;

  // The pose fading out and the weight of `pose` against it (1: pose alone).
  std::string fromPose;
  float fromTime = 0.0f;
  float blend = 1.0f;
  float fadeSeconds = 0.0f;

  float height = kStandardHeight;
  Color skinColor{0.86f, 0.68f, 0.54f, 1.0f};
  Color tunicColor{0.45f, 0.32f, 0.2f, 1.0f};
  Color trouserColor{0.3f, 0.26f, 0.22f, 1.0f};
  Color bootColor{0.22f, 0.15f, 0.1f, 1.0f};
  std::string weaponModel;
  std::string shieldModel;
  std::vector<Attachment> attachments;
  bool visible = true;
  // Drawn from the colliders below it (each body a primitive in the figure's
  // colours) rather than posed: set while physics carries the body.
  bool ragdoll = false;

  // The poses the figure shows this frame. A time from an animation clip is
  // its progress (0 at the start, 1 at the end of the clip); a time of the
  // figure's own is in seconds.
  struct PoseTime {
    std::string pose;
    float time = 0.0f;
    bool normalized = false;
  };
  struct Shown {
    PoseTime main;
    PoseTime from;   // empty pose: no fade
    float blend = 1.0f;  // weight of main against from
  };
  Shown ShownPoses() const;

  // Switches to a pose from its start, fading from the current one.
  void Play(std::string poseName, float crossFadeSeconds = 0.0f);
  void Attach(Mount mount, std::string model, Color color = Color::white());
  bool IsShown() const { return visible && isActiveAndEnabled(); }

  static std::optional<Mount> ParseMount(std::string_view name);

  void Update() override;
  void ApplyFields(const SceneFields& fields) override;
};

}  // namespace platform
