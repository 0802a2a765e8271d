/*
 * Collects the faces and sizes that texts need and bakes them together into ImGui's shared atlas,
 * with a drawn padlock added to each font. Require notes what is missing, Prepare loads it,
 * rebuilds the atlas and uploads it, and Find picks a baked font for drawing. Within Prepare the
 * order matters: padlock cells are reserved before the build, drawn once the build has placed
 * them, and uploaded last. All of it works on the current ImGui context, and the upload and the
 * destructor also need a current GL context.
 */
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

// The error code overload turns a path that cannot be examined into false, where the other one
// would throw.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// Serif faces call their slanted style Italic, the others Oblique: bold and slanted gives
// "-BoldItalic" for DejaVuSerif and "-BoldOblique" for DejaVuSans.
std::string Suffix(std::string_view family, bool bold, bool italic) {
  const bool serif = family.find("Serif") != std::string_view::npos;
  const char* slant = serif ? "Italic" : "Oblique";
  if (bold && italic) return std::string("-Bold") + slant;
  if (bold) return "-Bold";
  if (italic) return std::string("-") + slant;
  return "";
}

// Coverage (0..1) of a padlock at (x, y) in a w x h cell: a shackle arc over
// a solid body with a keyhole.
float LockCoverage(float x, float y, float w, float h) {
  const float cx = 0.5f * w;
  const float bodyTop = 0.45f * h;
  if (y >= bodyTop && x >= 0.08f * w && x <= 0.92f * w && y <= h) {
    // y grows downward here. The keyhole is a round hole 30% down the body with a narrow slot
    // below it.
    const float hx = x - cx, hy = y - (bodyTop + 0.3f * (h - bodyTop));
    const bool hole = hx * hx + hy * hy < (0.1f * w) * (0.1f * w) ||
                      (std::fabs(hx) < 0.05f * w && hy > 0 && hy < 0.3f * (h - bodyTop));
    return hole ? 0.0f : 1.0f;
  }
  // The radius comes from the width and the centre from the height, so the cell's shape must keep
  // outer below cy or the arc is cut off at the top. In a 12 x 14 cell they are 4.08 and 5.04.
  const float outer = 0.34f * w, inner = 0.2f * w, cy = 0.36f * h;
  const float dx = x - cx, dy = y - cy;
  const float r = std::sqrt(dx * dx + dy * dy);
  if (y <= cy) return r <= outer && r >= inner ? 1.0f : 0.0f;
  // The shackle's legs run straight down into the body.
  return y < bodyTop && std::fabs(dx) <= outer && std::fabs(dx) >= inner ? 1.0f : 0.0f;
}

}  // namespace

FontLibrary::FontLibrary() = default;

FontLibrary::~FontLibrary() {
  if (texture_) glDeleteTextures(1, &texture_);
}

int FontLibrary::Quantize(float pixels) {
  int px = static_cast<int>(std::lround(std::clamp(pixels, 6.0f, 200.0f)));
  // Large sizes snap to multiples of 4 so that slightly different ones share a bake: 33 becomes
  // 32, 34 to 37 become 36. Up to 32 each whole pixel size has its own.
  if (px > 32) px = (px + 2) / 4 * 4;
  return px;
}

std::string FontLibrary::FontFile(std::string_view familyIn, FontStyle style) {
  std::string family(familyIn.empty() ? kDefaultFamily : familyIn);
  // Families other than DejaVu are replaced here, before any file is looked for.
  if (family.rfind("DejaVu", 0) != 0) family = kDefaultFamily;
  const bool bold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
  const bool italic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
  const std::string folder = kFontFolder;
  // Drops the slant first and then the weight: bold italic tries its own file, then the bold one,
  // then the plain one.
  for (const auto& [b, i] : {std::pair{bold, italic}, std::pair{bold, false}, std::pair{false, false}}) {
    const std::string path = folder + "/" + family + Suffix(family, b, i) + ".ttf";
    if (IsFile(path)) return path;
  }
  const std::string fallback = folder + "/" + kDefaultFamily + Suffix(kDefaultFamily, bold, false) + ".ttf";
  if (IsFile(fallback)) return fallback;
  const std::string plain = folder + "/" + kDefaultFamily + ".ttf";
  return IsFile(plain) ? plain : std::string();
}

// The style is one character at the end of the key, so different family and style pairs cannot
// collide. An empty result is remembered too, so a font installed later is not noticed by this
// object. The returned reference stays good because map entries do not move.
const std::string& FontLibrary::FaceFile(std::string_view family, FontStyle style) const {
  std::string key(family);
  key += static_cast<char>('0' + static_cast<int>(style));
  auto it = faceFiles_.find(key);
  if (it == faceFiles_.end()) it = faceFiles_.emplace(std::move(key), FontFile(family, style)).first;
  return it->second;
}

void FontLibrary::Require(std::string_view family, FontStyle style, float pixels) {
  Key key{FaceFile(family, style), Quantize(pixels)};
  if (fonts_.find(key) == fonts_.end()) wanted_[key] = true;
}

// The bytes stay in files_ because the atlas reads them in place, and several sizes of a face
// share them. A file that cannot be opened is not remembered and is tried again next time.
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
  // Guarantees at least one font after the first call, so Find has something to return even if
  // nothing was asked for.
  if (fonts_.empty() && wanted_.empty()) wanted_[{FontFile(kDefaultFamily, FontStyle::Normal), 16}] = true;
  for (const auto& [key, unused] : wanted_) {
    const auto& [file, px] = key;
    if (fonts_.count(key)) continue;
    ImFont* font = nullptr;
    if (auto* data = file.empty() ? nullptr : FileData(file); data && !data->empty()) {
      ImFontConfig config;
      // The vector in files_ owns the bytes; the atlas would otherwise try to free them itself.
      config.FontDataOwnedByAtlas = false;
      config.OversampleH = 2;
      config.OversampleV = 1;
      // ImGui keeps the pointer to the glyph ranges until the build, which is why they are a
      // static table and not a local one.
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
    AddLockGlyph(font, px);
    changed = true;
  }
  wanted_.clear();
  if (changed || !texture_) {
    ++generation_;
    // Packs every font added so far, not just the new ones, and starts a fresh image, so all
    // padlocks have to be drawn again.
    io.Fonts->Build();
    DrawLockGlyphs();
    Upload();
  }
  return changed;
}

void FontLibrary::AddLockGlyph(ImFont* font, int pixels) {
  // At 20 pixels the cell is 12 x 14, set in by 2, and the advance is 12 + 5 = 17, which leaves 3
  // free on the right. The minimums keep a usable cell at the smallest sizes.
  const int w = std::max(4, static_cast<int>(std::lround(0.6 * pixels)));
  const int h = std::max(5, static_cast<int>(std::lround(0.7 * pixels)));
  // Sits on the baseline, about as tall as a capital letter.
  const ImVec2 offset(0.1f * static_cast<float>(pixels), 0.1f * static_cast<float>(pixels));
  lockRects_.push_back(ImGui::GetIO().Fonts->AddCustomRectFontGlyph(font, kLockCodepoint, w, h,
                                                                    static_cast<float>(w) + 0.25f * pixels, offset));
}

void FontLibrary::DrawLockGlyphs() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  unsigned char* alpha = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsAlpha8(&alpha, &width, &height);
  if (!alpha) return;
  constexpr int kSamples = 4;  // per axis, for smooth edges
  for (const int index : lockRects_) {
    const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(index);
    if (!rect || !rect->IsPacked()) continue;
    for (int y = 0; y < rect->Height; ++y) {
      for (int x = 0; x < rect->Width; ++x) {
        float sum = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            // Samples sit at the centres of a 4 x 4 grid within the pixel. With 8 of 16 covered
            // the pixel gets 127, a half-transparent edge.
            sum += LockCoverage(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples, rect->Width, rect->Height);
          }
        }
        alpha[(rect->Y + y) * width + rect->X + x] = static_cast<unsigned char>(255.0f * sum / (kSamples * kSamples));
      }
    }
  }
}

void FontLibrary::Upload() {
  ImGuiIO& io = ImGui::GetIO();
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // ImGui derives the colour image from the alpha image, so the padlocks must already be in the
  // latter.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  // Opened after the atlas call, so that memory ImGui allocates for the image stays visible to the
  // leak checker.
  GlDriverScope driver;
  if (!texture_) glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Gives the same texture a new size and content, so its id survives rebuilds.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  glBindTexture(GL_TEXTURE_2D, 0);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture_)));
}

ImFont* FontLibrary::Find(std::string_view family, FontStyle style, float pixels) const {
  const std::string& file = FaceFile(family, style);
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
