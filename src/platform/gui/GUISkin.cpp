/*
 * Finds styles by name and converts skins from and to JSON. Reading goes label, button, box and
 * then the custom styles in list order, each one looking up its "extends" in the partly built
 * skin, so order matters. Faulty data throws JsonError with the style's name or index added, and
 * Load turns that into a log entry and nullptr.
 */
#include "platform/gui/GUISkin.h"

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace platform {

namespace {
// A template so that the const and non-const FindStyle share one search. The built-in styles come
// first and answer both to their fixed key and to the name they hold now.
template <class Skin>
auto FindIn(Skin& skin, std::string_view styleName) -> decltype(&skin.label) {
  if (styleName == skin.label.name || styleName == "label") return &skin.label;
  if (styleName == skin.button.name || styleName == "button") return &skin.button;
  if (styleName == skin.box.name || styleName == "box") return &skin.box;
  for (auto& s : skin.customStyles) {
    if (s.name == styleName) return &s;
  }
  return nullptr;
}
}  // namespace

GUIStyle* GUISkin::FindStyle(std::string_view styleName) { return FindIn(*this, styleName); }
const GUIStyle* GUISkin::FindStyle(std::string_view styleName) const { return FindIn(*this, styleName); }

GUIStyle& GUISkin::GetStyle(std::string_view styleName) {
  if (GUIStyle* s = FindStyle(styleName)) return *s;
  if (warned_.find(styleName) == warned_.end()) {
    warned_.emplace(styleName);
    Debug::LogWarning("Unable to find style '" + std::string(styleName) + "' in skin '" + name + "'");
  }
  // The same object is returned for each missing name, so a change made through this reference
  // shows up in later misses.
  return missing_;
}

GUISkin GUISkin::FromJson(const Json& j, std::string fallbackName) {
  if (!j.is_object()) throw JsonError("a skin is an object");
  GUISkin skin(std::move(fallbackName));
  json::Read(j, "name", skin.name);
  json::Read(j, "font", skin.font);

  const auto readStyle = [&skin](const Json& sj, GUIStyle base, const std::string& what) {
    try {
      if (sj.is_object()) {
        if (auto ext = sj.find("extends"); ext != sj.end()) {
          if (!ext->is_string()) throw JsonError("\"extends\": not a string");
          const GUIStyle* from = skin.FindStyle(ext->get<std::string>());
          if (!from) throw JsonError("\"extends\": no style \"" + ext->get<std::string>() + "\" before it");
          const std::string keepName = base.name;
          base = *from;
          // The name is not inherited: a custom style that extends "label" but names itself
          // nowhere still fails the name check below.
          base.name = keepName;
        }
      }
      GUIStyle s = GUIStyle::FromJson(sj, std::move(base));
      // Done last, so a font from the style itself or from the one it extends beats the skin's.
      if (s.font.empty()) s.font = skin.font;
      return s;
    } catch (const JsonError& e) {
      throw JsonError("style " + what + ": " + e.what());
    }
  };

  for (auto* builtin : {&skin.label, &skin.button, &skin.box}) {
    // Copied before the style is replaced, since its JSON may rename it.
    const std::string key = builtin->name;
    if (auto it = j.find(key); it != j.end()) {
      *builtin = readStyle(*it, GUIStyle(key), "\"" + key + "\"");
    } else if (builtin->font.empty()) {
      builtin->font = skin.font;
    }
  }

  if (auto it = j.find("customStyles"); it != j.end()) {
    if (!it->is_array()) throw JsonError("\"customStyles\": not an array");
    std::size_t index = 0;
    for (const auto& sj : *it) {
      GUIStyle s = readStyle(sj, GUIStyle{}, "#" + std::to_string(index));
      if (s.name.empty()) throw JsonError("style #" + std::to_string(index) + ": has no name");
      // The search covers the built-in styles too, so a custom style cannot be called "label".
      if (skin.FindStyle(s.name)) throw JsonError("style \"" + s.name + "\": defined twice");
      skin.customStyles.push_back(std::move(s));
      ++index;
    }
  }
  return skin;
}

// Styles are written out in full, with inherited values and filled-in fonts, and without
// "extends".
Json GUISkin::ToJson() const {
  Json j = Json::object();
  j["name"] = name;
  j["font"] = font;
  j["label"] = label.ToJson();
  j["button"] = button.ToJson();
  j["box"] = box.ToJson();
  Json custom = Json::array();
  for (const auto& s : customStyles) custom.push_back(s.ToJson());
  j["customStyles"] = std::move(custom);
  return j;
}

std::shared_ptr<GUISkin> GUISkin::Load(const std::string& resourcePath) {
  const auto j = Resources::LoadJson(resourcePath);
  if (!j) return nullptr;
  const auto slash = resourcePath.find_last_of('/');
  const std::string baseName = slash == std::string::npos ? resourcePath : resourcePath.substr(slash + 1);
  try {
    // A skin is known by its resource name, which is what screens ask for.
    auto skin = std::make_shared<GUISkin>(FromJson(*j, baseName));
    // Replaces a name given inside the file: "GuiSkins/guiSkin768" becomes "guiSkin768" whatever
    // its JSON says.
    skin->name = baseName;
    return skin;
  } catch (const JsonError& e) {
    Debug::LogError("GUI skin " + resourcePath + ": " + e.what());
    return nullptr;
  }
}

}  // namespace platform
