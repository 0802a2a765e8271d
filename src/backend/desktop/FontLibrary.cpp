#include "backend/desktop/FontLibrary.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "backend/desktop/GlDriverScope.h"
#include "platform/engine/Log.h"

namespace platform {

namespace {

// Latin with its extensions, typographic punctuation, the currency signs the
// game prints ("€"), arrows, stars, card suits (hearts) and check marks.
const ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x2030, 0x203A, 0x20A0, 0x20BF,
    0x2190, 0x2195, 0x2605, 0x2606, 0x2660, 0x2667, 0x2713, 0x2717, 0,
};

bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

std::string Suffix(std::string_view family, bool bold, bool italic) {
  const bool serif = family.find("Serif") != std::string_view::npos;
  const char* slant = serif ? "Italic" : "Oblique";
  if (bold && italic) return std::string("-Bold") + slant;
  if (bold) return "-Bold";
  if (italic) return std::string("-") + slant;
  return "";
}

}  // namespace

FontLibrary::FontLibrary() = default;

FontLibrary::~FontLibrary() {
  if (texture_) glDeleteTextures(1, &texture_);
}

int FontLibrary::Quantize(float pixels) {
  int px = static_cast<int>(std::lround(std::clamp(pixels, 6.0f, 200.0f)));
  if (px > 32) px = (px + 2) / 4 * 4;
  return px;
}

std::string FontLibrary::FontFile(std::string_view familyIn, FontStyle style) {
  std::string family(familyIn.empty() ? kDefaultFamily : familyIn);
  if (family.rfind("DejaVu", 0) != 0) family = kDefaultFamily;
  const bool bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
  const bool italic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
  const std::string folder = kFontFolder;
  for (const auto& [b, i] : {std::pair{bold, italic}, std::pair{bold, false}, std::pair{false, false}}) {
    const std::string path = folder + "/" + family + Suffix(family, b, i) + ".ttf";
    if (IsFile(path)) return path;
  }
  const std::string fallback = folder + "/" + kDefaultFamily + Suffix(kDefaultFamily, bold, false) + ".ttf";
  if (IsFile(fallback)) return fallback;
  const std::string plain = folder + "/" + kDefaultFamily + ".ttf";
  return IsFile(plain) ? plain : std::string();
}

void FontLibrary::Require(std::string_view family, FontStyle style, float pixels) {
  Key key{FontFile(family, style), Quantize(pixels)};
  if (fonts_.find(key) == fonts_.end()) wanted_[key] = true;
}

std::vector<unsigned char>* FontLibrary::FileData(const std::string& file) {
  auto it = files_.find(file);
  if (it != files_.end()) return &it->second;
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return &files_.emplace(file, std::move(bytes)).first->second;
}

bool FontLibrary::Prepare() {
  ImGuiIO& io = ImGui::GetIO();
  bool changed = false;
  if (fonts_.empty() && wanted_.empty()) wanted_[{FontFile(kDefaultFamily, FontStyle::Normal), 16}] = true;
  for (const auto& [key, unused] : wanted_) {
    const auto& [file, px] = key;
    if (fonts_.count(key)) continue;
    ImFont* font = nullptr;
    if (auto* data = file.empty() ? nullptr : FileData(file); data && !data->empty()) {
      ImFontConfig config;
      config.FontDataOwnedByAtlas = false;
      config.OversampleH = 2;
      config.OversampleV = 1;
      font = io.Fonts->AddFontFromMemoryTTF(data->data(), static_cast<int>(data->size()),
                                            static_cast<float>(px), &config, kGlyphRanges);
    }
    if (!font) {
      if (!warnedNoFont_) {
        warnedNoFont_ = true;
        Debug::LogWarning("No DejaVu font in " + std::string(kFontFolder) + " (fonts-dejavu-core); using the built-in font");
      }
      ImFontConfig config;
      config.SizePixels = static_cast<float>(px);
      font = io.Fonts->AddFontDefault(&config);
    }
    fonts_[key] = font;
    changed = true;
  }
  wanted_.clear();
  if (changed || !texture_) {
    io.Fonts->Build();
    Upload();
  }
  return changed;
}

void FontLibrary::Upload() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  GlDriverScope driver;
  if (!texture_) glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture_)));
}

ImFont* FontLibrary::Find(std::string_view family, FontStyle style, float pixels) const {
  const std::string file = FontFile(family, style);
  const int px = Quantize(pixels);
  if (auto it = fonts_.find({file, px}); it != fonts_.end()) return it->second;
  ImFont* best = nullptr;
  int bestDistance = 1 << 30;
  for (const auto& [key, font] : fonts_) {
    // The asked-for face at the nearest size (scaled when drawn) before any other face.
    const int distance = std::abs(std::get<1>(key) - px) + (std::get<0>(key) == file ? 0 : 1000);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = font;
    }
  }
  return best;
}

}  // namespace platform
