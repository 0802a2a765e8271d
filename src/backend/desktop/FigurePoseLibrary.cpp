// Figure poses (data/Animations/poses.json):
//
//   { "poses": { "idle": POSE, "walk": POSE, ... } }
//   POSE: { "length": 1.2, "loop": true, "aliases": ["attack1"],   (aliases optional)
//           "base": JOINTS,                 angles every key starts from (optional)
//           "keys": [ { "t": 0.0, JOINTS }, ... ] }     t in seconds, ascending
//   JOINTS: "spine": [x, y, z], ... for root, spine, neck, shoulderL, elbowL, handL,
//           shoulderR, elbowR, handR, hipL, kneeL, hipR, kneeR (degrees), and
//           "rootOffset": [x, y, z] (the hips' move from standing, figure units).
//
// Between keys the angles are eased (smoothstep), so blows accelerate and
// settle. Arms hang and legs stand at zero; a negative x swings a limb
// forward, a positive knee angle bends it back, a negative elbow forward.

#include "backend/desktop/FigurePoseLibrary.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/json/Json.h"

namespace platform {

namespace {

// Parses the pose text into clips of ready-to-play keys, then samples them by name and time.
// LoadText fills maps of its own and hands them to the members after the whole text has passed, so
// a faulty reload leaves the earlier poses in use. Sample looks a name up through Find, first as
// written and then by its folded key, falls back to the idle clip, and lets SampleClip blend the
// two keys around the time. The joint names must stay in FigureJoint's order, since a name's place
// in the table is its index into a pose's angles.
constexpr std::array<const char*, kFigureJointCount> kJointNames{
    "root", "spine", "neck", "shoulderL", "elbowL", "handL", "shoulderR", "elbowR", "handR", "hipL", "kneeL", "hipR", "kneeR"};

// The size is checked before the elements are looked at, so a short list ends in the error and not
// in a read past its end.
Vector3 ReadAngles(const Json& v, const std::string& key) {
  if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) {
    throw JsonError("\"" + key + "\" must be [x, y, z]");
  }
  return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
}

// Overwrites the joints that are named and leaves the others as passed in, which is how a key
// keeps the base angles it does not mention. "t" is let through for keys; in a base it counts as
// an unknown joint and throws.
void ReadJoints(const Json& j, FigurePose& pose, bool allowTime) {
  if (!j.is_object()) throw JsonError("joint angles must be an object");
  for (const auto& [key, value] : j.items()) {
    if (key == "rootOffset") {
      pose.rootOffset = ReadAngles(value, key);
      continue;
    }
    if (allowTime && key == "t") continue;
    const std::string& name = key;  // clang 14 cannot capture a structured binding
    const auto it = std::find_if(kJointNames.begin(), kJointNames.end(), [&](const char* n) { return name == n; });
    if (it == kJointNames.end()) throw JsonError("unknown joint \"" + key + "\"");
    pose.angles[static_cast<size_t>(it - kJointNames.begin())] = ReadAngles(value, key);
  }
}

// The slope is zero at both ends, so motion comes to rest at each key: 0.25 gives 0.156, 0.5 stays
// 0.5. Expects t within 0 to 1.
float Ease(float t) { return t * t * (3.0f - 2.0f * t); }

Vector3 LerpVector(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

}  // namespace

const char* FigurePoseLibrary::JointName(FigureJoint joint) { return kJointNames[static_cast<size_t>(joint)]; }

bool FigurePoseLibrary::LoadAll() {
  const auto text = Resources::LoadText(kResource);
  if (!text) {
    Debug::LogWarning(std::string("Figure poses: ") + kResource + ".json is missing; figures stand still");
    return false;
  }
  std::string error;
  if (!LoadText(*text, &error)) {
    Debug::LogError(std::string("Figure poses: ") + kResource + ".json: " + error);
    return false;
  }
  return true;
}

// "Attack-Fast" and "attack_fast" both become "attackfast". The cast to unsigned char is needed
// because tolower is undefined for negative values, which bytes beyond ASCII can be.
std::string FigurePoseLibrary::IndexKey(std::string_view name) {
  std::string key;
  for (const char c : name) {
    if (c == '_' || c == '-' || c == ' ') continue;
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return key;
}

bool FigurePoseLibrary::LoadText(const std::string& text, std::string* error) {
  std::map<std::string, Clip, std::less<>> clips;
  std::map<std::string, std::string, std::less<>> index;
  try {
    const Json root = json::Parse(text);
    if (!root.is_object() || !root.contains("poses") || !root["poses"].is_object()) {
      throw JsonError("expected { \"poses\": { name: pose, ... } }");
    }
    for (const auto& [name, p] : root["poses"].items()) {
      try {
        if (!p.is_object()) throw JsonError("a pose must be an object");
        Clip clip;
        clip.name = name;
        json::Read(p, "length", clip.length);
        json::Read(p, "loop", clip.loop);
        // SampleClip divides by the length when it wraps a loop, so zero must not get through.
        if (!(clip.length > 0.0f)) throw JsonError("\"length\" must be above 0");
        FigurePose base;
        if (p.contains("base")) ReadJoints(p["base"], base, false);
        // Names and aliases share one index: if two fold to the same key, the one read later holds
        // it. Find tries the exact name first, so a pose stays reachable by that.
        index[IndexKey(name)] = name;
        if (const auto aliases = p.find("aliases"); aliases != p.end()) {
          if (!aliases->is_array()) throw JsonError("\"aliases\" must be a list of names");
          for (const Json& a : *aliases) {
            if (!a.is_string()) throw JsonError("\"aliases\" must be a list of names");
            index[IndexKey(a.get<std::string>())] = name;
          }
        }
        if (!p.contains("keys") || !p["keys"].is_array() || p["keys"].empty()) {
          throw JsonError("\"keys\" must list at least one key");
        }
        float last = -1.0f;
        // Hides the map of the same name inside this block. It counts from 0, so "key 2" in an
        // error is the third key.
        int index = 0;
        for (const Json& k : p["keys"]) {
          try {
            Key key;
            // Each key starts from the base, not from the key before it: a joint left out returns
            // to its base angle.
            key.pose = base;
            json::Read(k, "t", key.time);
            // Equal times are allowed and make a jump, as SampleClip takes the later of the two
            // from that moment on.
            if (key.time < last) throw JsonError("keys must be in time order");
            // The small margin lets a last key written at the full length pass despite float
            // rounding.
            if (key.time < 0.0f || key.time > clip.length + 1e-4f) throw JsonError("\"t\" must lie within the length");
            ReadJoints(k, key.pose, true);
            last = key.time;
            clip.keys.push_back(key);
          } catch (const JsonError& e) {
            throw JsonError("key " + std::to_string(index) + ": " + e.what());
          }
          ++index;
        }
        clips[name] = std::move(clip);
      } catch (const JsonError& e) {
        throw JsonError("pose \"" + name + "\": " + e.what());
      }
    }
  } catch (const JsonError& e) {
    if (error) *error = e.what();
    return false;
  }
  // Reached after a faultless read. Clip pointers from an earlier Find must not be used past this
  // point. Clearing the warnings lets names that are still missing be reported once more.
  clips_ = std::move(clips);
  index_ = std::move(index);
  warned_.clear();
  return true;
}

const FigurePoseLibrary::Clip* FigurePoseLibrary::Find(std::string_view name) const {
  if (const auto it = clips_.find(name); it != clips_.end()) return &it->second;
  const auto key = index_.find(IndexKey(name));
  if (key == index_.end()) return nullptr;
  const auto it = clips_.find(key->second);
  return it == clips_.end() ? nullptr : &it->second;
}

std::vector<std::string> FigurePoseLibrary::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, clip] : clips_) out.push_back(name);
  return out;
}

FigurePose FigurePoseLibrary::SampleClip(const Clip& clip, float time) {
  if (clip.keys.empty()) return {};
  float t = time;
  if (clip.loop) {
    // fmod keeps the sign of the time, so negative times need the step below: -0.25 in a clip of
    // length 1 becomes 0.75.
    t = std::fmod(t, clip.length);
    if (t < 0.0f) t += clip.length;
  } else {
    t = std::clamp(t, 0.0f, clip.length);
  }
  const auto& keys = clip.keys;
  // Past this line a clip that does not loop has at least one key before t, so the next == 0 case
  // below concerns loops alone.
  if (t <= keys.front().time && !clip.loop) return keys.front().pose;
  // The key at or before t and the one after it (a looping pose runs from its
  // last key back to its first).
  size_t next = 0;
  while (next < keys.size() && keys[next].time <= t) ++next;
  if (next == 0) {
    // Before the first key of a loop: coming round from the last one.
    const Key& a = keys.back();
    const Key& b = keys.front();
    // The gap runs over the loop's seam. With keys at 0.2 and 0.8 in a length of 1 it is 0.4 long,
    // and t = 0.1 lies (0.1 + 1 - 0.8) / 0.4 = 0.75 of the way along.
    const float span = b.time + clip.length - a.time;
    const float f = span > 1e-6f ? (t + clip.length - a.time) / span : 1.0f;
    return Blend(a.pose, b.pose, Ease(f));
  }
  const Key& a = keys[next - 1];
  if (next == keys.size()) {
    if (!clip.loop) return a.pose;
    const Key& b = keys.front();
    const float span = b.time + clip.length - a.time;
    // The same gap seen from before the seam: t = 0.9 in that example gives 0.25, so the motion
    // carries on smoothly when the time wraps.
    const float f = span > 1e-6f ? (t - a.time) / span : 1.0f;
    return Blend(a.pose, b.pose, Ease(f));
  }
  const Key& b = keys[next];
  const float span = b.time - a.time;
  const float f = span > 1e-6f ? (t - a.time) / span : 1.0f;
  return Blend(a.pose, b.pose, Ease(f));
}

FigurePose FigurePoseLibrary::Sample(std::string_view name, float time, bool normalized) {
  if (!normalized) return Sample(name, time);
  const Clip* clip = Find(name);
  // Takes the idle clip's length when the name is unknown, because that is the clip the other
  // Sample will play. Half of a 1.2 second clip is 0.6; a time of 1 on a looping clip wraps to its
  // start.
  if (!clip) clip = Find(kFallback);
  return Sample(name, clip ? time * clip->length : time);
}

FigurePose FigurePoseLibrary::Sample(std::string_view name, float time) {
  if (const Clip* clip = Find(name)) return SampleClip(*clip, time);
  // insert reports true for a name's first appearance, which limits the warning to one per name.
  // An empty name goes to the fallback silently.
  if (!name.empty() && warned_.insert(std::string(name)).second) {
    Debug::LogWarning("Figure pose '" + std::string(name) + "' not found; using " + kFallback);
  }
  if (const Clip* idle = Find(kFallback)) return SampleClip(*idle, time);
  return {};
}

// Angles are blended as plain numbers, not along the shortest turn: halfway from 350 to 10 degrees
// is 180. Write neighbouring keys with that in mind.
FigurePose FigurePoseLibrary::Blend(const FigurePose& a, const FigurePose& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  FigurePose out;
  for (size_t i = 0; i < out.angles.size(); ++i) out.angles[i] = LerpVector(a.angles[i], b.angles[i], t);
  out.rootOffset = LerpVector(a.rootOffset, b.rootOffset, t);
  return out;
}

}  // namespace platform
