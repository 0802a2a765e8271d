#pragma once

// Reading back the PNG a `--screenshot` run writes, for the tests that check
// what the player sees. (The PNG reader's code is built once, with the other
// screenshot tests.)

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace kelvard::test {

struct Rgb {
  int r, g, b;
  int Distance(Rgb o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
  int Brightness() const { return r + g + b; }
};

struct Shot {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;

  static std::optional<Shot> Load(const std::filesystem::path& file) {
    Shot s;
    int channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> data(stbi_load(file.c_str(), &s.width, &s.height, &channels, 4),
                                                          stbi_image_free);
    if (!data) return std::nullopt;
    s.rgba.assign(data.get(), data.get() + static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4);
    return s;
  }
  Rgb Pixel(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  // The colour at a point given in fractions of the picture.
  Rgb At(float fx, float fy) const {
    return Pixel(static_cast<int>(fx * static_cast<float>(width)), static_cast<int>(fy * static_cast<float>(height)));
  }
  // Every pixel of the rectangle, given in fractions of the picture (origin top left).
  template <class F>
  void Each(float x0, float y0, float x1, float y1, F&& f) const {
    for (int y = static_cast<int>(y0 * static_cast<float>(height)); y < static_cast<int>(y1 * static_cast<float>(height)); ++y) {
      for (int x = static_cast<int>(x0 * static_cast<float>(width)); x < static_cast<int>(x1 * static_cast<float>(width)); ++x) {
        f(Pixel(x, y));
      }
    }
  }
  // Pixels of the rectangle within `tolerance` of the colour, or (near = false) beyond it.
  int Count(float x0, float y0, float x1, float y1, Rgb colour, int tolerance, bool near = true) const {
    int count = 0;
    Each(x0, y0, x1, y1, [&](Rgb p) { count += (p.Distance(colour) < tolerance) == near ? 1 : 0; });
    return count;
  }
  int Area(float x0, float y0, float x1, float y1) const {
    return static_cast<int>((x1 - x0) * static_cast<float>(width)) * static_cast<int>((y1 - y0) * static_cast<float>(height));
  }
  double MeanBrightness(float x0, float y0, float x1, float y1) const {
    double sum = 0;
    int n = 0;
    Each(x0, y0, x1, y1, [&](Rgb p) {
      sum += p.Brightness();
      ++n;
    });
    return n ? sum / n : 0;
  }
};

}  // namespace kelvard::test
