/*
 * Makes textures from raw pixels, encoded PNG or JPEG bytes, or shipped PNG files. Encoded bytes
 * have their header read by hand, are decoded to RGBA and go on to FromPixels, which names the
 * picture and lists it in a mutex-guarded table for FindMade. Shipped pictures get just a size, a
 * path and a wrap mode here; their pixels are not decoded and they stay out of that table.
 */
#include "platform/engine/Texture.h"

#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <mutex>

#include <stb_image.h>

#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

namespace platform {
namespace {

// The caller must make sure four bytes exist from at onwards. Bytes 00 00 01 00 give 256; the
// unsigned cast keeps bytes from 0x80 up from being sign-extended.
uint32_t BigEndian32(std::string_view bytes, size_t at) {
  uint32_t value = 0;
  for (size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// A picture bigger than this in either direction is not one of ours.
constexpr uint32_t kMaxSide = 16384;

// Made pictures by path; the entries only watch, the makers own.
struct MadePictures {
  // Guards both byPath and next.
  std::mutex mutex;
  // The transparent std::less<> lets FindMade search by string_view without building a string.
  std::map<std::string, std::weak_ptr<const Texture>, std::less<>> byPath;
  int next = 0;
};

MadePictures& Made() {
  static MadePictures made;
  return made;
}

}  // namespace

std::shared_ptr<const Texture> Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba) {
  // The size must match exactly: 2 by 3 pixels need 24 bytes. The sides are widened before
  // multiplying so the product does not overflow int.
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
  // Numbered under the lock, so two threads cannot take the same name; the first picture is
  // "made:1".
  texture->path_ = "made:" + std::to_string(++made.next);
  // Entries whose picture is gone are swept out at each addition, which keeps the table from
  // growing with released pictures.
  std::erase_if(made.byPath, [](const auto& entry) { return entry.second.expired(); });
  made.byPath[texture->path_] = texture;
  return texture;
}

std::shared_ptr<const Texture> Texture::FindMade(std::string_view path) {
  MadePictures& made = Made();
  const std::lock_guard lock(made.mutex);
  const auto it = made.byPath.find(path);
  // lock() gives nullptr if the last owner has let go, and otherwise shares ownership with the
  // caller.
  return it == made.byPath.end() ? nullptr : it->second.lock();
}

// Width and height are written only on success, so a caller may try another format afterwards. The
// 33 bytes are the 8 of the signature plus a whole IHDR chunk: 4 length, 4 type, 13 data and 4
// checksum.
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
  // Compared while still unsigned, so a huge value cannot turn negative in the casts below.
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// Walks the segments until a frame header gives the size, leaving width and height untouched on
// failure.
bool Texture::ReadJpegSize(std::string_view bytes, int& width, int& height) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8) return false;
  // Segments follow the start marker: FF, a marker, a big-endian length
  // (which counts itself); the frame header (SOF0..SOF15 but DHT, JPG and
  // DAC) holds precision, height and width.
  size_t i = 2;
  while (i + 4 <= bytes.size()) {
    if (at(i) != 0xFF) return false;
    const unsigned char marker = at(i + 1);
    if (marker == 0xFF) {  // fill byte
      // Any number of FF bytes may precede a marker, so this moves one byte and looks again.
      ++i;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // end, or scan data before any frame header
    if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {  // markers without a length
      i += 2;
      continue;
    }
    const size_t length = (static_cast<size_t>(at(i + 2)) << 8) | at(i + 3);
    // The length includes its own two bytes, so a smaller value is malformed.
    if (length < 2) return false;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Eight is the length field, precision, height, width and component count; i + 9 reaches the
      // last width byte.
      if (length < 8 || i + 9 > bytes.size()) return false;
      // Height is stored before width; bytes 01 E0 give 480.
      const int h = (at(i + 5) << 8) | at(i + 6);
      const int w = (at(i + 7) << 8) | at(i + 8);
      if (w == 0 || h == 0) return false;
      width = w;
      height = h;
      return true;
    }
    // The extra 2 is the marker itself: a segment at 2 with length 16 leads to 20.
    i += 2 + length;
  }
  return false;
}

std::shared_ptr<const Texture> Texture::FromEncodedBytes(std::span<const std::byte> bytes) {
  return FromEncodedBytes(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::shared_ptr<const Texture> Texture::FromEncodedBytes(std::string_view bytes) {
  int width = 0, height = 0;
  if (!ReadPngSize(bytes, width, height) && !ReadJpegSize(bytes, width, height)) {
    Debug::LogWarning("The picture is neither PNG nor JPEG");
    return nullptr;
  }
  // Judged from the header alone, so an oversized picture is refused before the decoder allocates
  // its pixels.
  if (width > kMaxEncodedSide || height > kMaxEncodedSide) {
    Debug::LogWarning("A picture of " + std::to_string(width) + "x" + std::to_string(height) +
                      " is refused: no side may exceed " + std::to_string(kMaxEncodedSide) + " pixels");
    return nullptr;
  }
  // stb_image takes the length as an int.
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  // The decoder reads the header by its own rules: it must agree with ours.
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(data, length, &w, &h, &channels) || w != width || h != height) {
    Debug::LogWarning("The picture's header cannot be read");
    return nullptr;
  }
  // The final 4 asks for RGBA whatever the file holds; channels still reports the file's own
  // count.
  stbi_uc* pixels = stbi_load_from_memory(data, length, &w, &h, &channels, 4);
  if (!pixels) {
    Debug::LogWarning(std::string("The picture does not decode (") + stbi_failure_reason() + ")");
    return nullptr;
  }
  // Frees the decoder's buffer on every way out, including an exception while the pixels are
  // copied.
  const std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> owned(pixels, &stbi_image_free);
  if (w != width || h != height) return nullptr;
  const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  return FromPixels(w, h, std::vector<std::uint8_t>(pixels, pixels + size));
}

std::shared_ptr<const Texture> Texture::Read(std::string_view resourcePath) {
  std::string path(resourcePath);
  // "Farm.png" and "Farm" end up as the same path; a bare ".png" is left alone.
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) path.resize(path.size() - 4);
  // The explicit extension keeps the sidecar (same name, ".json") from answering for the picture.
  const auto bytes = Resources::LoadText(path + ".png");
  if (!bytes) return nullptr;
  return FromShippedBytes(path, *bytes);
}

std::shared_ptr<const Texture> Texture::FromShippedBytes(std::string path, std::string_view bytes) {
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0) path.resize(path.size() - 4);
  auto texture = std::make_shared<Texture>();
  // Reads the header straight into the new texture, which is dropped if the bytes are not PNG.
  if (!ReadPngSize(bytes, texture->width_, texture->height_)) {
    Debug::LogWarning("'" + path + "' is not a picture");
    return nullptr;
  }
  texture->path_ = path;
  if (Resources::Resolve(path + ".json")) {
    if (const auto sidecar = Resources::LoadJson(path + ".json"); sidecar && sidecar->is_object()) {
      const auto it = sidecar->find("wrapMode");
      if (it != sidecar->end() && it->is_string()) {
        const std::string mode = it->get<std::string>();
        // "Repeat" and unknown modes both leave the wrap mode the texture started with; only an
        // unknown one is logged, and the picture still loads.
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
