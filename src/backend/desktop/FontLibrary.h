#pragma once

#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <imgui.h>

#include "backend/desktop/GlHeaders.h"
#include "platform/gui/GUIStyle.h"

namespace platform {

// The DejaVu faces (fonts-dejavu-core) baked into Dear ImGui's font atlas at
// the pixel sizes the frame needs. Sizes are asked for with Require before a
// frame is built and baked by Prepare; Find then gives the face at that size,
// or the nearest one baked so far.
class FontLibrary {
 public:
  static constexpr const char* kFontFolder = "/usr/share/fonts/truetype/dejavu";
  static constexpr const char* kDefaultFamily = "DejaVuSans";
  // 3D text is drawn from one large bake, scaled into the world.
  static constexpr int kWorldTextPixels = 64;
  // The game's texts write "¨" for a lock (before the names of locked perks);
  // every face gets a drawn padlock in its place.
  static constexpr ImWchar kLockCodepoint = 0x00A8;

  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  void Require(std::string_view family, FontStyle style, float pixels);
  // Bakes what was required and is missing, and uploads the atlas; true when
  // the atlas changed. Call outside an ImGui frame.
  bool Prepare();
  ImFont* Find(std::string_view family, FontStyle style, float pixels) const;
  GLuint texture() const { return texture_; }
  // Counts the atlas's rebuilds: glyph places from an older atlas are stale.
  int generation() const { return generation_; }

  static int Quantize(float pixels);
  // The font file for a family and style, falling back to the plainer style
  // and then to DejaVuSans; empty when no DejaVu face is installed.
  static std::string FontFile(std::string_view family, FontStyle style);

 private:
  using Key = std::tuple<std::string, int>;  // file, pixels

  void Upload();
  // Reserves the padlock's place in the atlas for one face.
  void AddLockGlyph(ImFont* font, int pixels);
  // Draws every reserved padlock into the freshly built atlas.
  void DrawLockGlyphs();
  std::vector<unsigned char>* FileData(const std::string& file);

  std::map<Key, ImFont*> fonts_;
  std::map<Key, bool> wanted_;
  std::map<std::string, std::vector<unsigned char>> files_;
  std::vector<int> lockRects_;
  GLuint texture_ = 0;
  int generation_ = 0;
  bool warnedNoFont_ = false;
  // Where each family and style's face was found: looked up once, not for
  // every text of every frame.
  mutable std::map<std::string, std::string> faceFiles_;  // family and style (one char) -> file
  const std::string& FaceFile(std::string_view family, FontStyle style) const;
};

}  // namespace platform
