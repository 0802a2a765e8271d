/*
 * Keeps one GL texture per picture name and hands out pointers to the cached entries. Get loads a
 * name on first request and stores the outcome even when loading fails, so a failed name is
 * neither searched for nor logged again. Load prefers a picture made at run time over any file,
 * and both routes end in Upload. Names of run-time pictures are also listed in made_, which lets
 * ForgetGoneMadePictures drop just those whose source is gone.
 */
#include "backend/desktop/TextureCache.h"

#include <stb_image.h>

#include "backend/desktop/GlDriverScope.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Texture.h"

namespace platform {

TextureCache::~TextureCache() {
  for (auto& [name, texture] : textures_) {
    if (texture) glDeleteTextures(1, &texture->id);
  }
}

const TextureCache::Texture* TextureCache::Get(std::string_view name) {
  if (name.empty()) return nullptr;
  auto it = textures_.find(name);
  if (it == textures_.end()) it = textures_.emplace(std::string(name), Load(name)).first;
  // The pointer leads into a map node, so adding other names leaves it valid; it dangles once
  // ForgetGoneMadePictures erases that entry.
  return it->second ? &*it->second : nullptr;
}

void TextureCache::ForgetGoneMadePictures() {
  std::erase_if(made_, [this](const std::string& name) {
    // Returning false keeps the name listed; true drops it from made_ after its texture and cache
    // entry are gone, so a later Get of the same name loads afresh.
    if (platform::Texture::FindMade(name)) return false;
    if (const auto it = textures_.find(name); it != textures_.end()) {
      if (it->second) {
        GlDriverScope driver;
        glDeleteTextures(1, &it->second->id);
      }
      textures_.erase(it);
    }
    return true;
  });
}

std::optional<TextureCache::Texture> TextureCache::Load(std::string_view name) {
  if (const auto made = platform::Texture::FindMade(name)) {
    made_.emplace_back(name);
    return Upload(made->width(), made->height(), made->pixels().data());
  }
  // The picture itself before any same-named sidecar (a picture's "<name>.json" settings).
  auto file = Resources::Resolve(std::string(name) + ".png");
  // For "banner" the order is "banner.png", "Textures/banner.png", "banner", "Textures/banner";
  // the first that resolves wins.
  if (!file) file = Resources::Resolve("Textures/" + std::string(name) + ".png");
  if (!file) file = Resources::Resolve(name);
  if (!file) file = Resources::Resolve("Textures/" + std::string(name));
  if (!file) {
    Debug::LogWarning("Texture '" + std::string(name) + "' not found; drawing its flat colour");
    return std::nullopt;
  }
  int w = 0, h = 0, channels = 0;
  // The final 4 makes stb_image expand every picture to RGBA, the layout Upload passes to GL;
  // channels still receives the file's own count and is not used.
  stbi_uc* pixels = stbi_load(file->c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    Debug::LogWarning("Texture '" + std::string(name) + "' cannot be read (" + stbi_failure_reason() +
                      "); drawing its flat colour");
    return std::nullopt;
  }
  const auto t = Upload(w, h, pixels);
  stbi_image_free(pixels);
  return t;
}

TextureCache::Texture TextureCache::Upload(int w, int h, const unsigned char* pixels) {
  Texture t;
  t.width = w;
  t.height = h;
  GlDriverScope driver;
  glGenTextures(1, &t.id);
  glBindTexture(GL_TEXTURE_2D, t.id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glGenerateMipmap(GL_TEXTURE_2D);
  // This filter samples the smaller levels, so it depends on the mipmaps generated just above.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glBindTexture(GL_TEXTURE_2D, 0);
  return t;
}

}  // namespace platform
