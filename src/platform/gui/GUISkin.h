#pragma once

#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/GUIStyle.h"
#include "platform/json/Json.h"

namespace platform {

// A set of immediate-mode styles: the three every skin has and any number of
// named ones. Skins are data (data/GuiSkins/<name>.json):
//   { "name": "...", "font": "DejaVuSans",
//     "label": STYLE, "button": STYLE, "box": STYLE,
//     "customStyles": [ { "name": "title", "extends": "label", ...STYLE }, ... ] }
// A style may start from another one of the same skin with "extends" (label,
// button, box or a custom style listed before it); the skin's "font" fills in
// styles that name none.
class GUISkin {
 public:
  std::string name;
  std::string font;
  GUIStyle label{"label"};
  GUIStyle button{"button"};
  GUIStyle box{"box"};
  std::vector<GUIStyle> customStyles;

  GUISkin() = default;
  explicit GUISkin(std::string skinName) : name(std::move(skinName)) {}

  // The style of that name (label, button, box or a custom one), or nullptr.
  GUIStyle* FindStyle(std::string_view styleName);
  const GUIStyle* FindStyle(std::string_view styleName) const;
  // Like FindStyle, but a missing name warns once and gives this skin's empty style.
  GUIStyle& GetStyle(std::string_view styleName);

  // Throws JsonError naming the faulty style.
  static GUISkin FromJson(const Json& j, std::string fallbackName = {});
  Json ToJson() const;

  // Loads a skin resource ("GuiSkins/guiSkin768"). nullptr when the resource
  // is missing; a malformed one is logged as an error and also gives nullptr.
  static std::shared_ptr<GUISkin> Load(const std::string& resourcePath);

 private:
  GUIStyle missing_{"none"};
  std::set<std::string, std::less<>> warned_;
};

}  // namespace platform
