#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Math.h"
#include "platform/json/Json.h"

namespace platform {

// How a surface is drawn: a colour, a picture with its offset, and named
// colours the shaders read ("_OutlineColor"). Materials are game data under
// "Materials/":
//   { "color": [1, 1, 1, 1], "texture": "Textures/river", "offset": [0, 0],
//     "colors": { "_OutlineColor": [0, 0, 0, 1] } }
// A material loaded from a path is shared by every renderer that names it;
// a renderer that changes its own look takes a copy first.
class Material {
 public:
  static constexpr const char* kMainTex = "_MainTex";
  static constexpr const char* kColor = "_Color";

  std::string name;
  Color color = Color::white();
  std::string mainTexture;
  Vector2 mainTextureOffset;

  // Named colours: "_Color" is the main colour; others are kept by name.
  bool HasProperty(std::string_view property) const;
  Color GetColor(std::string_view property) const;
  void SetColor(std::string_view property, Color value);
  // The offset of the named texture (only "_MainTex" is drawn).
  Vector2 GetTextureOffset(std::string_view property) const;
  void SetTextureOffset(std::string_view property, Vector2 offset);

  // Reads a material; faults are reported in error and give nothing.
  static std::optional<Material> FromJson(const Json& json, std::string_view name, std::string* error = nullptr);
  // The shared material at a resource path ("Materials/banner_elk"), or
  // null (logged) when it is missing or broken.
  static std::shared_ptr<Material> Load(std::string_view path);
  // Forgets the shared materials (tests, a new data root).
  static void ClearCache();

 private:
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, Vector2, std::less<>> offsets_;
};

}  // namespace platform
