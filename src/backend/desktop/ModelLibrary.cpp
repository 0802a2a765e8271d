// Model files (data/Models/*.json) compose named models out of primitives.
//
//   { "models": [ MODEL, ... ] }      or a single MODEL at the top, named after the file
//
//   MODEL: { "name": "sword",
//            "aliases": ["basicsword"],          other exact names for it (optional)
//            "match": ["sword_*"],               name patterns, '*' any run of characters (optional)
//            "parts": [ PART, ... ] }
//   PART:  { "shape": "box" | "sphere" | "capsule" | "cylinder" | "plane" | "quad" | "cone",
//            or "model": "other_model"           that model's parts, placed as this part
//            "position": [x, y, z], "rotation": [x, y, z] (degrees), "scale": [x, y, z],
//            "color": [r, g, b(, a)] or "#rrggbb(aa)",  "texture": "Textures/name",
//            "unlit": false }
//
// Sizes follow the primitives: a box of side 1, a sphere of diameter 1, a
// capsule and a cylinder 2 high and 1 across (along y), a plane 10 x 10 facing
// up, a quad 1 x 1 facing -z, a cone 1 high and 1 across its base. A model's
// origin is where its object stands; items hold their grip at the origin.

#include "backend/desktop/ModelLibrary.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/json/Json.h"

namespace platform {

namespace {

// Limits how deeply models of one file may refer to each other; depth 8 still builds, 9 is an
// error.
constexpr int kMaxNesting = 8;

// Keys of models_ and aliases_ are lower case, so look-ups pass through here to ignore case. The
// lambda takes unsigned char because tolower is undefined for negative values.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// A missing key gives the fallback, but a malformed one is an error, so a slip in the file is
// reported instead of quietly placing the part elsewhere.
Vector3 ReadVector(const Json& part, const char* key, Vector3 fallback) {
  const auto it = part.find(key);
  if (it == part.end()) return fallback;
  if (!it->is_array() || it->size() != 3 || !(*it)[0].is_number() || !(*it)[1].is_number() || !(*it)[2].is_number()) {
    throw JsonError(std::string("\"") + key + "\" must be [x, y, z]");
  }
  return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

Color ReadColor(const Json& part) {
  const auto it = part.find("color");
  if (it == part.end()) return Color::white();
  const Json& v = *it;
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    // Starting at 1 leaves the alpha opaque when only three numbers are given.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) throw JsonError("\"color\" parts must be numbers");
      c[i] = v[i].get<float>();
    }
    return {c[0], c[1], c[2], c[3]};
  }
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      char* end = nullptr;
      // strtoul stops at the first character it cannot read; then *end is not the terminator and
      // the error at the bottom is thrown.
      const unsigned long value = std::strtoul(s.c_str() + 1, &end, 16);
      if (end && *end == '\0') {
        const auto byte = [&](int shift) { return static_cast<float>((value >> shift) & 0xFF) / 255.0f; };
        // "#ff8000" gives bytes 255, 128 and 0, so about (1, 0.5, 0) and opaque. With eight digits
        // alpha takes the lowest byte and the others move up by 8 bits.
        return s.size() == 9 ? Color{byte(24), byte(16), byte(8), byte(0)} : Color{byte(16), byte(8), byte(0), 1.0f};
      }
    }
  }
  throw JsonError("\"color\" must be [r, g, b(, a)] or \"#rrggbb(aa)\"");
}

std::vector<std::string> ReadNames(const Json& model, const char* key) {
  std::vector<std::string> out;
  const auto it = model.find(key);
  if (it == model.end()) return out;
  if (!it->is_array()) throw JsonError(std::string("\"") + key + "\" must be a list of names");
  for (const auto& n : *it) {
    if (!n.is_string() || n.get<std::string>().empty()) throw JsonError(std::string("\"") + key + "\" must hold names");
    out.push_back(n.get<std::string>());
  }
  return out;
}

// A checked model whose parts are not yet resolved, so that a part may refer to a model further
// down the file. The parts are a copy, because the parsed document is gone by the time they are
// built.
struct RawModel {
  std::string name;
  std::vector<std::string> aliases;
  std::vector<std::string> patterns;
  Json parts;
};

}  // namespace

// The placeholder is set up here once and is what Resolve returns for unknown names; being unlit,
// it looks the same in any light.
ModelLibrary::ModelLibrary() {
  placeholder_.name = "placeholder";
  ModelPart p;
  p.shape = PrimitiveShape::Box;
  p.color = {1.0f, 0.0f, 1.0f, 1.0f};
  p.unlit = true;
  placeholder_.parts.push_back(p);
  AddPrimitives();
}

void ModelLibrary::AddPrimitives() {
  // Registers the shapes as models, so "box" can be used wherever a model name can. ParseShape has
  // to know every name in this list, as its result is dereferenced without a test.
  for (const char* name : {"box", "cube", "sphere", "capsule", "cylinder", "plane", "quad", "cone"}) {
    ModelDefinition d;
    d.name = name;
    ModelPart p;
    p.shape = *ParseShape(name);
    d.parts.push_back(p);
    models_[name] = std::move(d);
  }
}

std::optional<PrimitiveShape> ModelLibrary::ParseShape(std::string_view name) {
  const std::string n = Lower(name);
  if (n == "box" || n == "cube") return PrimitiveShape::Box;
  if (n == "sphere") return PrimitiveShape::Sphere;
  if (n == "capsule") return PrimitiveShape::Capsule;
  if (n == "cylinder") return PrimitiveShape::Cylinder;
  if (n == "plane") return PrimitiveShape::Plane;
  if (n == "quad") return PrimitiveShape::Quad;
  if (n == "cone") return PrimitiveShape::Cone;
  return std::nullopt;
}

bool ModelLibrary::MatchesPattern(std::string_view pattern, std::string_view name) {
  // Iterative glob with '*' only.
  size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  // On a mismatch the latest '*' takes in one more character and matching resumes behind it;
  // earlier stars need no second try. For "sword_*" and "sword_iron", the star swallows "iron"
  // letter by letter until the name ends.
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (p < pattern.size() && std::tolower(static_cast<unsigned char>(pattern[p])) ==
                                         std::tolower(static_cast<unsigned char>(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars may stand for nothing, so "a*" matches "a"; anything else left in the pattern
  // is a mismatch.
  return p == pattern.size();
}

int ModelLibrary::LoadAll() {
  int count = 0;
  for (const std::string& path : Resources::ListFolder("Models", ".json")) {
    const auto text = Resources::LoadText(path + ".json");
    if (!text) continue;
    const size_t before = models_.size();
    std::string error;
    // One faulty file is logged and passed over, and the others still load.
    if (!LoadText(path, *text, &error)) {
      Debug::LogError("Models: " + path + ".json: " + error);
      continue;
    }
    // Counts names that are new to models_; a file that redefines a known model, such as "box",
    // adds nothing for it.
    count += static_cast<int>(models_.size() - before);
  }
  return count;
}

bool ModelLibrary::LoadText(std::string_view fileName, const std::string& text, std::string* error) {
  // New models, aliases or patterns may answer a name differently.
  resolved_.clear();
  // Works in stages: check every model into raw, build them into staged, and only then touch
  // models_, aliases_ and patterns_. An error in any part leaves those three as they were.
  std::vector<RawModel> raw;
  try {
    const Json root = json::Parse(text);
    // Points into root, so it must not be used outside this try block.
    std::vector<const Json*> list;
    if (root.is_object() && root.contains("models")) {
      if (!root["models"].is_array()) throw JsonError("\"models\" must be a list");
      for (const auto& m : root["models"]) list.push_back(&m);
    } else {
      list.push_back(&root);
    }
    std::string stem(fileName);
    if (const size_t slash = stem.find_last_of('/'); slash != std::string::npos) stem = stem.substr(slash + 1);
    for (const Json* m : list) {
      if (!m->is_object()) throw JsonError("a model must be an object");
      RawModel r;
      // A lone model may leave out its name and take the file's: "Models/sword" gives "sword".
      // With several models, each has to state its own.
      r.name = list.size() == 1 ? stem : std::string();
      json::Read(*m, "name", r.name);
      if (r.name.empty()) throw JsonError("a model needs a \"name\"");
      try {
        r.aliases = ReadNames(*m, "aliases");
        r.patterns = ReadNames(*m, "match");
        const auto parts = m->find("parts");
        if (parts == m->end() || !parts->is_array() || parts->empty()) throw JsonError("\"parts\" must list at least one part");
        r.parts = *parts;
      } catch (const JsonError& e) {
        throw JsonError("model \"" + r.name + "\": " + e.what());
      }
      raw.push_back(std::move(r));
    }
  } catch (const JsonError& e) {
    if (error) *error = e.what();
    return false;
  }

  // Parts may name other models, of this file or read before it.
  std::map<std::string, ModelDefinition, std::less<>> staged;
  // A std::function declared ahead of its body, so that the lambda can call itself for nested
  // models.
  std::function<const ModelDefinition*(const std::string&, int)> build;
  build = [&](const std::string& name, int depth) -> const ModelDefinition* {
    const std::string key = Lower(name);
    // Looks among finished models, then in raw, then in the library, so a model of this file hides
    // an earlier one of the same name. Null means that nobody knows the name.
    if (auto it = staged.find(key); it != staged.end()) return &it->second;
    const auto rawIt = std::find_if(raw.begin(), raw.end(), [&](const RawModel& r) { return Lower(r.name) == key; });
    // Aliases and patterns of this file are registered after the build, so its parts should refer
    // to its models by their own names.
    if (rawIt == raw.end()) return Find(name);
    // Models that name each other in a circle never reach staged, so only the growing depth ends
    // the recursion.
    if (depth > kMaxNesting) throw JsonError("model \"" + name + "\" nests models too deeply (or in a circle)");
    ModelDefinition d;
    d.name = rawIt->name;
    int index = 0;
    for (const Json& part : rawIt->parts) {
      // Errors from nested models gain one such prefix per level, which leads from the outer model
      // to the faulty part. Parts count from 0.
      const std::string where = "model \"" + rawIt->name + "\", part " + std::to_string(index++) + ": ";
      try {
        if (!part.is_object()) throw JsonError("a part must be an object");
        const Vector3 position = ReadVector(part, "position", {});
        const Vector3 rotation = ReadVector(part, "rotation", {});
        const Vector3 scale = ReadVector(part, "scale", Vector3::one());
        const Color color = ReadColor(part);
        std::string texture;
        json::Read(part, "texture", texture);
        bool unlit = false;
        json::Read(part, "unlit", unlit);
        // When a part gives both, "shape" wins and "model" is not looked at.
        if (const auto shapeIt = part.find("shape"); shapeIt != part.end()) {
          if (!shapeIt->is_string()) throw JsonError("\"shape\" must be a name");
          const auto shape = ParseShape(shapeIt->get<std::string>());
          if (!shape) throw JsonError("unknown shape \"" + shapeIt->get<std::string>() + "\"");
          d.parts.push_back({*shape, position, rotation, scale, color, texture, unlit});
        } else if (const auto modelIt = part.find("model"); modelIt != part.end() && modelIt->is_string()) {
          const ModelDefinition* inner = build(modelIt->get<std::string>(), depth + 1);
          if (!inner) throw JsonError("unknown model \"" + modelIt->get<std::string>() + "\"");
          const Quaternion outerRotation = Quaternion::Euler(rotation);
          // The inner model's parts are already plain shapes, so copying them one level up is
          // enough and the result is again a flat list.
          for (const ModelPart& p : inner->parts) {
            ModelPart placed = p;
            // Scale first, then turn, then move: an inner part at (1, 0, 0), scaled by 2 and
            // placed at (0, 5, 0) without rotation, lands at (2, 5, 0).
            const Vector3 scaled{p.position.x * scale.x, p.position.y * scale.y, p.position.z * scale.z};
            placed.position = position + outerRotation * scaled;
            // Nested rotations compose; scales compose along the inner axes,
            // which is exact for the axis-aligned parts models are made of.
            placed.rotation = (outerRotation * Quaternion::Euler(p.rotation)).eulerAngles();
            placed.scale = {p.scale.x * scale.x, p.scale.y * scale.y, p.scale.z * scale.z};
            // The outer part tints the inner ones; its default white leaves their colours as they
            // are. A texture, in contrast, replaces theirs.
            placed.color = p.color * color;
            if (!texture.empty()) placed.texture = texture;
            placed.unlit = p.unlit || unlit;
            d.parts.push_back(std::move(placed));
          }
        } else {
          throw JsonError("a part needs a \"shape\" or a \"model\"");
        }
      } catch (const JsonError& e) {
        throw JsonError(where + e.what());
      }
    }
    // A std::map does not move its elements, so pointers already returned stay good while more
    // models are added.
    return &staged.emplace(key, std::move(d)).first->second;
  };

  try {
    // Models already built as someone's part are found in staged and not built again. If a file
    // defines a name twice, the first definition is used.
    for (const RawModel& r : raw) build(r.name, 0);
  } catch (const JsonError& e) {
    if (error) *error = e.what();
    return false;
  }
  for (auto& [key, model] : staged) models_[key] = std::move(model);
  for (const RawModel& r : raw) {
    // Aliases and patterns store a name and not a pointer, so they follow a model that a later
    // file redefines.
    for (const auto& a : r.aliases) aliases_[Lower(a)] = Lower(r.name);
    for (const auto& p : r.patterns) patterns_.emplace_back(p, Lower(r.name));
  }
  return true;
}

const ModelDefinition* ModelLibrary::Find(std::string_view name) const {
  const std::string key = Lower(name);
  // An exact name comes before an alias, and an alias before patterns.
  if (auto it = models_.find(key); it != models_.end()) return &it->second;
  if (auto a = aliases_.find(key); a != aliases_.end()) {
    if (auto it = models_.find(a->second); it != models_.end()) return &it->second;
  }
  const std::pair<std::string, std::string>* best = nullptr;
  for (const auto& p : patterns_) {
    // The longest pattern wins, as the more specific one: for "sword_iron", "sword_*" beats
    // "sword*". Between equal lengths the strict comparison keeps the one registered first.
    if (MatchesPattern(p.first, key) && (!best || p.first.size() > best->first.size())) best = &p;
  }
  if (best) {
    if (auto it = models_.find(best->second); it != models_.end()) return &it->second;
  }
  return nullptr;
}

const ModelDefinition& ModelLibrary::Resolve(std::string_view name) {
  // Keyed by the name as written, so a repeated request skips the lower-casing and the pattern
  // search.
  if (const auto it = resolved_.find(name); it != resolved_.end()) return *it->second;
  const ModelDefinition* m = Find(name);
  if (!m) {
    // LoadText empties resolved_ but not warned_, so a name still missing after another load is
    // not reported twice.
    if (warned_.insert(std::string(name)).second) {
      Debug::LogWarning("Model '" + std::string(name) + "' not found; drawing a placeholder");
    }
    m = &placeholder_;
  }
  // Misses are remembered too, as the placeholder, until LoadText clears the cache and gives the
  // name a new chance.
  resolved_.emplace(std::string(name), m);
  return *m;
}

}  // namespace platform
