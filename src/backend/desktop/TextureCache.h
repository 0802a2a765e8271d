#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/desktop/GlHeaders.h"

namespace platform {

// Pictures by resource name ("Textures/banner", or a bare name looked up in
// Textures/), read once from PNG into GL textures. A missing or unreadable
// picture is logged once and drawn as its flat colour.
class TextureCache {
 public:
  struct Texture {
    GLuint id = 0;
    int width = 0;
    int height = 0;
  };

  TextureCache() = default;
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // nullptr when the picture cannot be had.
  const Texture* Get(std::string_view name);
  // Gives back the GL textures of pictures made at run time whose makers
  // have let them go (each fight makes its own wound flashes).
  void ForgetGoneMadePictures();

 private:
  std::optional<Texture> Load(std::string_view name);
  static Texture Upload(int width, int height, const unsigned char* rgba);

  std::map<std::string, std::optional<Texture>, std::less<>> textures_;
  std::vector<std::string> made_;  // the names in textures_ of pictures made at run time
};

}  // namespace platform
