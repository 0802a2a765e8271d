#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class TextureWrapMode { Repeat, Clamp };

// A picture shipped under data/ as PNG: where it is, how big it is and how it
// wraps. The pixels are decoded only by the backend that draws them, so a
// headless run knows a picture's size without paying for its pixels.
class Texture {
 public:
  // The resource path the picture was found under ("Textures/AdventureScreens/Farm").
  const std::string& path() const { return path_; }
  int width() const { return width_; }
  int height() const { return height_; }
  TextureWrapMode wrapMode() const { return wrapMode_; }

  // Reads the PNG header at the resource path (".png" implied) and the optional
  // sidecar "<path>.json" ({"wrapMode": "Clamp"}). None when the file is
  // missing or not a PNG picture.
  static std::shared_ptr<const Texture> Read(std::string_view resourcePath);
  // The same from the PNG file's bytes, read already (by a background load).
  static std::shared_ptr<const Texture> FromShippedBytes(std::string resourcePath, std::string_view bytes);

  // Width and height from a PNG file's header; false when it is not a PNG.
  static bool ReadPngSize(std::string_view bytes, int& width, int& height);
  // Width and height from a JPEG file's frame header; false when it is not a JPEG.
  static bool ReadJpegSize(std::string_view bytes, int& width, int& height);

  // The biggest side a picture from outside the game (a download) may have.
  static constexpr int kMaxEncodedSide = 2048;
  // A picture from PNG or JPEG bytes (a download, a cached file), decoded to
  // pixels and drawn like a made one. None, with a log line, for bytes that
  // are neither, that do not decode, or whose header gives a side over
  // kMaxEncodedSide: the size is read from the header before anything is
  // decoded, so a hostile file cannot make the game allocate for it.
  static std::shared_ptr<const Texture> FromEncodedBytes(std::string_view bytes);
  static std::shared_ptr<const Texture> FromEncodedBytes(std::span<const std::byte> bytes);

  // A picture made while the game runs from RGBA pixels (rows top to bottom),
  // drawn by its path like a shipped one for as long as someone holds it.
  static std::shared_ptr<const Texture> FromPixels(int width, int height, std::vector<std::uint8_t> rgba);
  // The made picture still held under a path; none for shipped pictures.
  static std::shared_ptr<const Texture> FindMade(std::string_view path);
  // RGBA of a made picture (empty for a shipped one).
  const std::vector<std::uint8_t>& pixels() const { return pixels_; }

 private:
  std::string path_;
  int width_ = 0;
  int height_ = 0;
  TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace platform
