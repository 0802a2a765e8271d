#pragma once

#include <memory>
#include <string>
#include <string_view>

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

 private:
  std::string path_;
  int width_ = 0;
  int height_ = 0;
  TextureWrapMode wrapMode_ = TextureWrapMode::Repeat;
};

}  // namespace platform
