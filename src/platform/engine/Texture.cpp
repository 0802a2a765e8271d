#include "platform/engine/Texture.h"

#include <array>
#include <cstdint>
#include <map>
#include <mutex>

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

// Made pictures by path; the entries only watch, the makers own.
struct MadePictures {
  std::mutex mutex;
  std::map<std::string, std::weak_ptr<const Texture>, std::less<>> byPath;
  int next = 0;
};

MadePictures& Made() {
  static MadePictures made;
  return made;
}

}  // namespace

std::shared_ptr<const Texture> Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba) {
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Debug::LogError("A made picture needs width x height x 4 bytes");
    return nullptr;
  }
  auto texture = std::make_shared<Texture>();
  texture->width_ = width;
  texture->height_ = height;
  texture->wrapMode_ = TextureWrapMode::Clamp;
  texture->pixels_ = std::move(rgba);
  // The backend draws from its own thread: the table is shared with it.
  MadePictures& made = Made();
  const std::lock_guard lock(made.mutex);
  texture->path_ = "made:" + std::to_string(++made.next);
  std::erase_if(made.byPath, [](const auto& entry) { return entry.second.expired(); });
  made.byPath[texture->path_] = texture;
  return texture;
}

std::shared_ptr<const Texture> Texture::FindMade(std::string_view path) {
  MadePictures& made = Made();
  const std::lock_guard lock(made.mutex);
  const auto it = made.byPath.find(path);
  return it == made.byPath.end() ? nullptr : it->second.lock();
}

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
