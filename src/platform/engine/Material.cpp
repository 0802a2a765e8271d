/*
 * Reads materials from JSON and shares them through a cache, and gives access to their colours and
 * texture offsets by name. Load looks in the cache first, then reads the file, has FromJson check
 * it and stores the outcome. The two built-in names lead to the public fields, while other names
 * live in private maps. The cache has no lock, so calls that use it must not overlap between
 * threads.
 */
#include "platform/engine/Material.h"

#include <cctype>
#include <optional>
#include <unordered_map>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace platform {

namespace {

std::unordered_map<std::string, std::shared_ptr<Material>>& Cache() {
  static std::unordered_map<std::string, std::shared_ptr<Material>> cache;
  return cache;
}

// Takes 3 or 4 numbers and writes out only when all of them pass, so a failed read leaves the
// target as it was. Without a fourth number alpha is 1: [1, 0, 0] becomes opaque red.
bool ReadColor(const Json& j, Color& out) {
  if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
  for (const auto& v : j) {
    if (!v.is_number()) return false;
  }
  out = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
  return true;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// The two built-in names are present on every material. Names that have only a texture offset are
// not counted.
bool Material::HasProperty(std::string_view property) const {
  return property == kColor || property == kMainTex || colors_.contains(property);
}

Color Material::GetColor(std::string_view property) const {
  if (property == kColor) return color;
  const auto it = colors_.find(property);
  // A name that was never set reads as black, so use HasProperty to tell it from a stored black.
  return it == colors_.end() ? Color::black() : it->second;
}

void Material::SetColor(std::string_view property, Color value) {
  if (property == kColor) {
    color = value;
    return;
  }
  // The map compares string_view keys directly, so a string is built only for a new name.
  const auto it = colors_.find(property);
  if (it == colors_.end()) {
    colors_.emplace(std::string(property), value);
  } else {
    it->second = value;
  }
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
  if (property == kMainTex) return mainTextureOffset;
  const auto it = offsets_.find(property);
  return it == offsets_.end() ? Vector2{} : it->second;
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
  if (property == kMainTex) {
    mainTextureOffset = offset;
    return;
  }
  offsets_[std::string(property)] = offset;
}

std::optional<Material> Material::FromJson(const Json& json, std::string_view materialName, std::string* error) {
  const auto fail = [&](const std::string& what) -> std::optional<Material> {
    if (error) *error = what;
    return std::nullopt;
  };
  if (!json.is_object()) return fail("a material is an object");
  Material m;
  m.name = std::string(materialName);
  // Absent keys keep the defaults; a key that is present but malformed rejects the whole material.
  if (const auto it = json.find("color"); it != json.end() && !ReadColor(*it, m.color)) {
    return fail("\"color\" is not a colour of 3 or 4 numbers");
  }
  if (const auto it = json.find("texture"); it != json.end()) {
    if (!it->is_string()) return fail("\"texture\" is not a text");
    m.mainTexture = it->get<std::string>();
  }
  if (const auto it = json.find("offset"); it != json.end()) {
    if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number() || !(*it)[1].is_number()) {
      return fail("\"offset\" is not two numbers");
    }
    m.mainTextureOffset = {(*it)[0].get<float>(), (*it)[1].get<float>()};
  }
  if (const auto it = json.find("colors"); it != json.end()) {
    if (!it->is_object()) return fail("\"colors\" is not an object of named colours");
    for (const auto& [key, value] : it->items()) {
      Color c;
      if (!ReadColor(value, c)) return fail("colour \"" + key + "\" is not 3 or 4 numbers");
      // Going through SetColor means a "_Color" entry here replaces the "color" value read above.
      m.SetColor(key, c);
    }
  }
  return m;
}

std::shared_ptr<Material> Material::Load(std::string_view path) {
  if (path.empty()) return nullptr;
  // Per data root: a test or tool that points the resources elsewhere gets its own materials.
  const std::string key = Resources::Root().string() + "|" + Lower(path);
  if (const auto it = Cache().find(key); it != Cache().end()) return it->second;
  std::shared_ptr<Material> loaded;
  if (const auto json = Resources::LoadJson(path)) {
    std::string error;
    const auto slash = path.find_last_of('/');
    // The material is named after the last path part: "Materials/banner_elk" gives "banner_elk".
    const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (auto m = FromJson(*json, base, &error)) {
      loaded = std::make_shared<Material>(std::move(*m));
    } else {
      Debug::LogError(std::string(path) + ": " + error);
    }
  } else {
    Debug::LogWarning("Missing material " + std::string(path));
  }
  // A failure is stored as null too, so a missing or broken file is logged once and not tried
  // again until ClearCache.
  Cache()[key] = loaded;
  return loaded;
}

// Materials still held elsewhere live on through their shared_ptr, but the next Load creates a
// separate object.
void Material::ClearCache() { Cache().clear(); }

}  // namespace platform
