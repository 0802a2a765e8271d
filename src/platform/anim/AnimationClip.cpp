/*
 * Reads animation clips from JSON files and samples their keyed position and rotation at a given
 * time. LoadAll finds the file, asks the AnimationSystem's cache and otherwise parses the file
 * through FromJson; Load and LoadFolder build on it. Parsing reports its first problem as text and
 * yields no clip, and LoadAll logs that text and returns an empty list. Loaded clips are shared
 * and const, since several animations may hold the same one. Events are sorted by time whenever a
 * clip is built or gains one here.
 */
#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationSystem.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace platform {
namespace {

// Returns false so that ReadEvent can report and leave in one statement; callers that return an
// optional ignore the result. The error pointer may be null.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// The sort is stable, so events at the same time stay in the order they were listed, which is also
// the order Animation sends them in.
void SortEvents(std::vector<AnimationEvent>& events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
}

// The clip's length must be known before this is called. On failure out may be partly filled, so
// the caller has to discard it.
bool ReadEvent(const Json& j, float length, AnimationEvent& out, std::string* error) {
  if (!j.is_object()) return Fail(error, "an event is not an object");
  auto time = j.find("time");
  if (time == j.end() || !time->is_number()) return Fail(error, "an event has no \"time\" number");
  out.time = time->get<float>();
  // NaN would pass both range comparisons, hence the finite test. An event exactly at the end is
  // allowed.
  if (!std::isfinite(out.time) || out.time < 0.0f || out.time > length) {
    return Fail(error, "event time " + std::to_string(out.time) + " is outside the clip (0 to " +
                           std::to_string(length) + ")");
  }
  auto function = j.find("function");
  if (function == j.end() || !function->is_string() || function->get_ref<const std::string&>().empty()) {
    return Fail(error, "an event has no \"function\" name");
  }
  out.functionName = function->get<std::string>();
  // A missing or null parameter stays unset, while one of the wrong type rejects the event.
  // Several may be given, but Animation sends just the first of string, float and int.
  if (auto s = j.find("stringParameter"); s != j.end() && !s->is_null()) {
    if (!s->is_string()) return Fail(error, "\"stringParameter\" of " + out.functionName + " is not a string");
    out.stringParameter = s->get<std::string>();
  }
  if (auto f = j.find("floatParameter"); f != j.end() && !f->is_null()) {
    if (!f->is_number()) return Fail(error, "\"floatParameter\" of " + out.functionName + " is not a number");
    out.floatParameter = f->get<float>();
  }
  if (auto i = j.find("intParameter"); i != j.end() && !i->is_null()) {
    // A number written as 2.0 is a float to the JSON library and is refused here.
    if (!i->is_number_integer()) return Fail(error, "\"intParameter\" of " + out.functionName + " is not an integer");
    out.intParameter = i->get<int>();
  }
  return true;
}

std::string StemOf(const std::filesystem::path& file) { return file.stem().string(); }

}  // namespace

// The event times are not checked against the length here, unlike those read from a file.
AnimationClip::AnimationClip(std::string clipName, float clipLength, WrapMode wrap, std::vector<AnimationEvent> clipEvents)
    : name(std::move(clipName)), length(clipLength), wrapMode(wrap), events(std::move(clipEvents)) {
  SortEvents(events);
}

void AnimationClip::AddEvent(AnimationEvent event) {
  events.push_back(std::move(event));
  SortEvents(events);
}

std::optional<WrapMode> AnimationClip::ParseWrapMode(const Json& value) {
  if (value.is_string()) {
    const auto& s = value.get_ref<const std::string&>();
    for (WrapMode m : {WrapMode::Default, WrapMode::Once, WrapMode::Loop, WrapMode::PingPong, WrapMode::ClampForever}) {
      if (s == WrapModeName(m)) return m;
    }
    // A second spelling for Once, accepted on reading; WrapModeName gives back "Once".
    if (s == "Clamp") return WrapMode::Once;
    return std::nullopt;
  }
  if (value.is_number_integer()) {
    // The accepted numbers have gaps: 3, for example, is unknown and gives no mode.
    switch (value.get<int>()) {
      case 0: return WrapMode::Default;
      case 1: return WrapMode::Once;
      case 2: return WrapMode::Loop;
      case 4: return WrapMode::PingPong;
      case 8: return WrapMode::ClampForever;
      default: return std::nullopt;
    }
  }
  return std::nullopt;
}

// ParseWrapMode compares file text with these names, so changing one changes which files can be
// read.
std::string_view AnimationClip::WrapModeName(WrapMode mode) {
  switch (mode) {
    case WrapMode::Default: return "Default";
    case WrapMode::Once: return "Once";
    case WrapMode::Loop: return "Loop";
    case WrapMode::PingPong: return "PingPong";
    case WrapMode::ClampForever: return "ClampForever";
  }
  return "Default";
}

// The order of the checks matters: the name comes first because later messages quote it, and the
// length comes before the events because their times are checked against it. A missing or null
// name falls back to defaultName, but an empty one in the file is an error.
std::optional<AnimationClip> AnimationClip::FromJson(const Json& json, std::string_view defaultName, std::string* error) {
  if (!json.is_object()) {
    Fail(error, "a clip is not an object");
    return std::nullopt;
  }
  AnimationClip clip;
  if (auto n = json.find("name"); n != json.end() && !n->is_null()) {
    if (!n->is_string() || n->get_ref<const std::string&>().empty()) {
      Fail(error, "\"name\" is not a text");
      return std::nullopt;
    }
    clip.name = n->get<std::string>();
  } else {
    clip.name = std::string(defaultName);
  }
  if (clip.name.empty()) {
    Fail(error, "the clip has no name");
    return std::nullopt;
  }
  auto length = json.find("length");
  if (length == json.end() || !length->is_number() || !std::isfinite(length->get<float>()) || length->get<float>() < 0) {
    Fail(error, "clip '" + clip.name + "' needs a \"length\" of 0 seconds or more");
    return std::nullopt;
  }
  clip.length = length->get<float>();
  // Without a wrapMode the clip keeps its initial one; an unknown value rejects the clip instead
  // of falling back.
  if (auto w = json.find("wrapMode"); w != json.end() && !w->is_null()) {
    auto mode = ParseWrapMode(*w);
    if (!mode) {
      Fail(error, "clip '" + clip.name + "' has an unknown \"wrapMode\" " + w->dump());
      return std::nullopt;
    }
    clip.wrapMode = *mode;
  }
  if (auto ev = json.find("events"); ev != json.end() && !ev->is_null()) {
    if (!ev->is_array()) {
      Fail(error, "\"events\" of clip '" + clip.name + "' is not a list");
      return std::nullopt;
    }
    for (const Json& e : *ev) {
      AnimationEvent event;
      std::string why;
      if (!ReadEvent(e, clip.length, event, &why)) {
        Fail(error, "clip '" + clip.name + "': " + why);
        return std::nullopt;
      }
      clip.events.push_back(std::move(event));
    }
  }
  if (auto keys = json.find("transform"); keys != json.end() && !keys->is_null()) {
    if (!keys->is_array()) {
      Fail(error, "\"transform\" of clip '" + clip.name + "' is not a list of keys");
      return std::nullopt;
    }
    // An absent field is fine and leaves the key's initial value; a present one must be exactly
    // three numbers.
    const auto vec = [](const Json& k, const char* field, Vector3& out) {
      const auto it = k.find(field);
      if (it == k.end()) return true;
      if (!it->is_array() || it->size() != 3) return false;
      for (const auto& v : *it) {
        if (!v.is_number()) return false;
      }
      out = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
      return true;
    };
    for (const Json& k : *keys) {
      TransformKey key;
      // For a key that is not an object, end() stands for "no time", so the check below rejects it
      // too.
      const auto t = k.is_object() ? k.find("time") : k.end();
      if (t == k.end() || !t->is_number() || !vec(k, "position", key.position) || !vec(k, "rotation", key.rotation)) {
        Fail(error, "clip '" + clip.name + "': a transform key needs a \"time\" and 3-number \"position\"/\"rotation\"");
        return std::nullopt;
      }
      key.time = t->get<float>();
      // SampleTransform takes the first key at or after the time, so keys must not go back. Equal
      // times are allowed and make a jump: with two keys at 1, time 1 gives the first and anything
      // later moves on from the second.
      if (!clip.transformKeys.empty() && key.time < clip.transformKeys.back().time) {
        Fail(error, "clip '" + clip.name + "': transform keys are not in time order");
        return std::nullopt;
      }
      clip.transformKeys.push_back(key);
    }
  }
  SortEvents(clip.events);
  return clip;
}

// Outside the keys the pose holds still at the first or last one, so a clip that runs past its end
// keeps its final pose. Without keys it is the origin and no rotation.
std::pair<Vector3, Quaternion> AnimationClip::SampleTransform(float t) const {
  if (transformKeys.empty()) return {{}, Quaternion::identity()};
  if (t <= transformKeys.front().time) {
    return {transformKeys.front().position, Quaternion::Euler(transformKeys.front().rotation)};
  }
  for (size_t i = 1; i < transformKeys.size(); ++i) {
    const TransformKey& b = transformKeys[i];
    if (t > b.time) continue;
    const TransformKey& a = transformKeys[i - 1];
    const float span = b.time - a.time;
    // The share of the way from a to b: with keys at 1 and 3, time 1.5 gives 0.25.
    const float f = span > 0 ? (t - a.time) / span : 1.0f;
    // The keys hold Euler angles; both are converted first and blended as rotations, not angle by
    // angle.
    return {Vector3::Lerp(a.position, b.position, f),
            Quaternion::Slerp(Quaternion::Euler(a.rotation), Quaternion::Euler(b.rotation), f)};
  }
  return {transformKeys.back().position, Quaternion::Euler(transformKeys.back().rotation)};
}

std::vector<std::shared_ptr<const AnimationClip>> AnimationClip::LoadAll(std::string_view path) {
  const auto file = Resources::Resolve(path);
  if (!file) {
    Debug::LogError("Animation clip file '" + std::string(path) + "' not found");
    return {};
  }
  // Without a current engine there is no cache, and the file is read anew on each call.
  AnimationSystem* cache = Engine::HasCurrent() ? &AnimationSystem::Get() : nullptr;
  // The key is the resolved file, not the path text the caller passed.
  const std::string key = file->string();
  if (cache) {
    if (const auto* hit = cache->Cached(key)) return *hit;
  }
  const auto json = Resources::LoadJson(path);
  if (!json) {
    Debug::LogError("Animation clip file '" + std::string(path) + "' could not be read");
    return {};
  }
  std::vector<std::shared_ptr<const AnimationClip>> clips;
  // One faulty clip discards the whole file. Nothing is cached then, so a later call reads the
  // file again.
  auto fail = [&](const std::string& why) {
    Debug::LogError("Animation clip file '" + std::string(path) + "': " + why);
    return std::vector<std::shared_ptr<const AnimationClip>>{};
  };
  if (json->is_object() && json->contains("clips")) {
    const Json& list = (*json)["clips"];
    if (!list.is_array()) return fail("\"clips\" is not a list");
    for (const Json& c : list) {
      std::string why;
      // Clips in a list get no default name, so one without its own is an error.
      auto clip = FromJson(c, {}, &why);
      if (!clip) return fail(why);
      clips.push_back(std::make_shared<const AnimationClip>(std::move(*clip)));
    }
  } else {
    std::string why;
    // A file holding a single clip can leave out the name and takes the file's: attackFast.json
    // gives "attackFast".
    auto clip = FromJson(*json, StemOf(*file), &why);
    if (!clip) return fail(why);
    clips.push_back(std::make_shared<const AnimationClip>(std::move(*clip)));
  }
  if (cache) cache->Store(key, clips);
  return clips;
}

// Null covers both a file that failed, which LoadAll has logged, and one whose clip list is empty.
std::shared_ptr<const AnimationClip> AnimationClip::Load(std::string_view path) {
  auto clips = LoadAll(path);
  if (clips.empty()) return nullptr;
  if (clips.size() > 1) {
    Debug::LogWarning("Animation clip file '" + std::string(path) + "' holds several clips; the first is used");
  }
  return clips.front();
}

std::vector<std::shared_ptr<const AnimationClip>> AnimationClip::LoadFolder(std::string_view folder) {
  std::vector<std::shared_ptr<const AnimationClip>> out;
  auto files = Resources::ListFolder(folder, ".json");
  // Sorting makes the result independent of the order the folder is listed in; within a file the
  // clips keep their order.
  std::sort(files.begin(), files.end());
  for (const auto& f : files) {
    // A file that fails adds nothing and does not stop the rest.
    for (auto& clip : LoadAll(f)) out.push_back(std::move(clip));
  }
  return out;
}

}  // namespace platform
