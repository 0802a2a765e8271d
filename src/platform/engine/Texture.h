#pragma once

#include <cstdint>
#include <memory>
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

  // Width and height from a PNG file's header; false when it is not a PNG.
  static bool ReadPngSize(std::string_view bytes, int& width, int& height);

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
