#pragma once

#include <array>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"

namespace platform {

// The joints of a figure, root (the hips) first.
enum class FigureJoint { Root, Spine, Neck, ShoulderL, ElbowL, HandL, ShoulderR, ElbowR, HandR, HipL, KneeL, HipR, KneeR };
inline constexpr int kFigureJointCount = 13;

// Joint angles in degrees (x, then y and z as the engine's Euler angles take
// them) and the root's offset from standing, in figure units (1.8 high).
struct FigurePose {
  std::array<Vector3, kFigureJointCount> angles{};
  Vector3 rootOffset;

  Vector3& operator[](FigureJoint j) { return angles[static_cast<size_t>(j)]; }
  const Vector3& operator[](FigureJoint j) const { return angles[static_cast<size_t>(j)]; }
};

// The figure poses of Animations/poses.json: per clip kind, keyframes of
// joint angles over the pose's length (see FigurePoseLibrary.cpp).
class FigurePoseLibrary {
 public:
  struct Key {
    float time = 0.0f;
    FigurePose pose;
  };
  struct Clip {
    std::string name;
    float length = 1.0f;
    bool loop = false;
    std::vector<Key> keys;
  };

  static constexpr const char* kResource = "Animations/poses";
  static constexpr const char* kFallback = "idle";

  // Reads the shipped poses; false (logged) when the file is missing or faulty.
  bool LoadAll();
  // False with a reason naming the pose and key when the text is faulty;
  // nothing is kept then.
  bool LoadText(const std::string& text, std::string* error = nullptr);

  // Names are found the way clips are named in either style: case, '_',
  // '-' and blanks aside ("attackFast" is "attack_fast"), or by an alias.
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
  const Clip* Find(std::string_view name) const;
  std::vector<std::string> Names() const;

  // The pose at a time: looping poses wrap, others hold their last key. An
  // unknown name is logged once and gives the idle pose (or standing still).
  FigurePose Sample(std::string_view name, float time);
  // With a normalized time, 0 … 1 runs once through the pose whatever its length.
  FigurePose Sample(std::string_view name, float time, bool normalized);
  static FigurePose SampleClip(const Clip& clip, float time);
  static FigurePose Blend(const FigurePose& a, const FigurePose& b, float t);

  static const char* JointName(FigureJoint joint);

 private:
  static std::string IndexKey(std::string_view name);

  std::map<std::string, Clip, std::less<>> clips_;
  std::map<std::string, std::string, std::less<>> index_;  // key of a name or alias -> clip
  std::set<std::string, std::less<>> warned_;
};

}  // namespace platform
