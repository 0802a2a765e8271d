#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/json/Json.h"

namespace platform {

// What a clip does at its end. The numbers are the engine's own.
enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

// A call made when a clip's time crosses `time`: the message functionName is
// sent to the animated object with the parameter that is set (string, then
// float, then int; none: an empty argument).
struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  std::optional<std::string> stringParameter;
  std::optional<float> floatParameter;
  std::optional<int> intParameter;
};

// A named animation clip as the timeline sees it: a length, a wrap mode and
// events. Clips are game data under "Animations/", one clip per JSON file
// or several under "clips":
//   { "name": "attackFast", "length": 1.1, "wrapMode": "Once",
//     "events": [ { "time": 0.35, "function": "StartAttack" },
//                 { "time": 0.62, "function": "EndAttack", "floatParameter": 1.0 } ] }
// wrapMode is "Once", "Loop", "PingPong", "ClampForever" or "Default" (or
// its number); a missing name takes the file's name.
// One key of a clip that moves its object: the local position and Euler
// rotation (degrees) at a time; between keys both are interpolated.
struct TransformKey {
  float time = 0.0f;
  Vector3 position;
  Vector3 rotation;
};

class AnimationClip {
 public:
  AnimationClip() = default;
  AnimationClip(std::string clipName, float clipLength, WrapMode wrap = WrapMode::Default,
                std::vector<AnimationEvent> clipEvents = {});

  std::string name;
  float length = 0.0f;
  WrapMode wrapMode = WrapMode::Default;
  std::vector<AnimationEvent> events;  // kept in time order
  // A clip with keys moves its object's transform while it plays (a camera
  // mount, a flight over the map): "transform": [{"time": 0, "position":
  // [x, y, z], "rotation": [x, y, z]}, ...] in time order.
  std::vector<TransformKey> transformKeys;

  bool MovesTransform() const { return !transformKeys.empty(); }
  // The local position and rotation at a time of the clip (clamped to the keys).
  std::pair<Vector3, Quaternion> SampleTransform(float time) const;

  void AddEvent(AnimationEvent event);

  // Reads one clip; on a fault returns nothing and sets error (when given).
  static std::optional<AnimationClip> FromJson(const Json& json, std::string_view defaultName,
                                               std::string* error = nullptr);
  // The clip in the resource file at path ("Animations/Sword/attackFast").
  // Faults are logged and give null. Loaded clips are shared per engine.
  static std::shared_ptr<const AnimationClip> Load(std::string_view path);
  // Every clip in the file (a single clip or a "clips" list); empty on a fault.
  static std::vector<std::shared_ptr<const AnimationClip>> LoadAll(std::string_view path);
  // Every clip of every file in a resource folder, in file name order.
  static std::vector<std::shared_ptr<const AnimationClip>> LoadFolder(std::string_view folder);

  static std::optional<WrapMode> ParseWrapMode(const Json& value);
  static std::string_view WrapModeName(WrapMode mode);
};

}  // namespace platform
