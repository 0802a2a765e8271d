#include "platform/engine/Texture.h"

#include <array>
#include <cstdint>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace platform {
namespace {

uint32_t BigEndian32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A picture bigger than this in either direction is not one of ours.
constexpr uint32_t kMaxSide = 16384;

}  // namespace

bool Texture::ReadPngSize(std::string_view bytes, int& width, int& height) {
  static constexpr std::array<unsigned char, 8> kSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // Signature, then the IHDR chunk: length 13, type, width, height.
  if (bytes.size() < 33) return false;
  for (size_t i = 0; i < kSignature.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) != kSignature[i]) return false;
  }
  if (BigEndian32(bytes, 8) != 13 || bytes.substr(12, 4) != "IHDR") return false;
  const uint32_t w = BigEndian32(bytes, 16);
  const uint32_t h = BigEndian32(bytes, 20);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

std::shared_ptr<const Texture> Texture::Read(std::string_view resourcePath) {
  std::string path(resourcePath);
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) path.resize(path.size() - 4);
  // The explicit extension keeps the sidecar (same name, ".json") from answering for the picture.
  const auto bytes = Resources::LoadText(path + ".png");
  if (!bytes) return nullptr;
  auto texture = std::make_shared<Texture>();
  if (!ReadPngSize(*bytes, texture->width_, texture->height_)) {
    Debug::LogWarning("'" + path + "' is not a picture");
    return nullptr;
  }
  texture->path_ = path;
  if (Resources::Resolve(path + ".json")) {
    if (const auto sidecar = Resources::LoadJson(path + ".json"); sidecar && sidecar->is_object()) {
      const auto it = sidecar->find("wrapMode");
      if (it != sidecar->end() && it->is_string()) {
        const std::string mode = it->get<std::string>();
        if (mode == "Clamp") {
          texture->wrapMode_ = TextureWrapMode::Clamp;
        } else if (mode != "Repeat") {
          Debug::LogError("'" + path + ".json': wrapMode \"" + mode + "\" is neither Repeat nor Clamp");
        }
      }
    }
  }
  return texture;
}

}  // namespace platform
