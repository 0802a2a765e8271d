/*
 * Turns a frame's UI elements and recorded GUI commands into Dear ImGui draw-list primitives,
 * elements first and commands over them. RequireFonts asks the font library for faces by font,
 * style and scaled size; the text methods look faces up by the same kind of key and draw nothing
 * when the main one is missing. Commands are pictures or styled boxes with text. Elements are text
 * or images, and an image becomes a polygon that may be partly filled or rotated. Both text paths
 * take line breaks from the style, but place each line by its measured glyph width.
 */
#include "backend/desktop/GuiRenderer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/gui/RichText.h"
#include "platform/gui/Text.h"

namespace platform {

namespace {

// Clamps each channel before packing, so a value outside 0..1, such as a tint of 1.5, ends at 255
// instead of spilling over.
ImU32 ToU32(Color c) {
  return ImGui::ColorConvertFloat4ToU32(
      {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f)});
}

// Carries the GL name inside ImGui's opaque texture id; ImGuiGlRenderer casts it back the same way
// before binding.
ImTextureID TexId(GLuint id) { return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(id)); }

// Keeps a clip rectangle on the draw list for as long as the scope lives, so the early returns in
// DrawCommand and DrawElement still pop it. The true argument intersects it with the clip already
// in force, so a nested clip can only narrow the area.
struct ClipScope {
  ClipScope(ImDrawList& l, const Rect& clip) : list(l) {
    list.PushClipRect({clip.x, clip.y}, {clip.xMax(), clip.yMax()}, true);
  }
  ~ClipScope() { list.PopClipRect(); }
  ImDrawList& list;
};

// A convex polygon with texture coordinates, as one fan.
void FillPolygon(ImDrawList& list, ImTextureID texture, const std::vector<ImVec2>& points, const std::vector<ImVec2>& uvs,
                 ImU32 color) {
  // Fewer than three points make no triangle, and the count n - 2 below would not be positive.
  if (points.size() < 3) return;
  // Comes before the reserve: a change of texture can open a new draw command, and reserved
  // indices are counted into the current one.
  list.PushTextureID(texture);
  const int n = static_cast<int>(points.size());
  list.PrimReserve((n - 2) * 3, n);
  // Read after the reserve, which may restart the vertex count, and before PrimWriteVtx moves it
  // on.
  const auto base = static_cast<ImDrawIdx>(list._VtxCurrentIdx);
  for (int i = 0; i < n; ++i) list.PrimWriteVtx(points[static_cast<size_t>(i)], uvs[static_cast<size_t>(i)], color);
  // Four points give the triangles 0-1-2 and 0-2-3, which are the six indices reserved above.
  for (int i = 1; i + 1 < n; ++i) {
    list.PrimWriteIdx(base);
    list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i));
    list.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
  }
  list.PopTextureID();
}

// Where a ray from c at angle a (radians, y down) leaves the rectangle.
ImVec2 RayToEdge(ImVec2 c, float a, const Rect& r) {
  // The nearest side the ray heads for decides t. From the middle of a 100 x 40 rectangle, a = 0
  // gives t = 50 at the right side.
  const float dx = std::cos(a), dy = std::sin(a);
  float t = FLT_MAX;
  // The thresholds do more than avoid a division by zero. With c on the left side, the cosine of
  // 90 degrees may come out as a tiny negative number; taken as heading left, it would give t = 0
  // and collapse the point onto c.
  if (dx > 1e-6f) t = std::min(t, (r.xMax() - c.x) / dx);
  if (dx < -1e-6f) t = std::min(t, (r.x - c.x) / dx);
  if (dy > 1e-6f) t = std::min(t, (r.yMax() - c.y) / dy);
  if (dy < -1e-6f) t = std::min(t, (r.y - c.y) / dy);
  if (t == FLT_MAX || t < 0) t = 0;
  return {c.x + dx * t, c.y + dy * t};
}

}  // namespace

namespace {

// Keeps the slant: the two italic styles give BoldAndItalic, the rest give Bold.
FontStyle Bolder(FontStyle style) {
  return style == FontStyle::Italic || style == FontStyle::BoldAndItalic ? FontStyle::BoldAndItalic : FontStyle::Bold;
}

// Which run of a tagged text each byte of its shown text belongs to; empty
// when the runs do not spell the shown text (then it is drawn plain).
std::vector<std::uint16_t> RunOfEachByte(const std::vector<RichRun>& runs, std::string_view text) {
  // Runs "ab" and "c" over the text "abc" give 0, 0, 1.
  std::vector<std::uint16_t> of;
  of.reserve(text.size());
  for (std::size_t r = 0; r < runs.size() && r < 0xffff; ++r) of.insert(of.end(), runs[r].text.size(), static_cast<std::uint16_t>(r));
  std::string joined;
  for (const auto& run : runs) joined += run.text;
  // DrawText looks bytes up by their offset in the shown text, so runs that spell something else
  // would style the wrong letters.
  if (joined != text) of.clear();
  return of;
}

}  // namespace

Color GuiRenderer::PictureTint(const GuiDrawCommand& c) { return c.tint; }

void GuiRenderer::RequireFonts(const std::vector<ui::UiElement>& elements, const std::vector<GuiDrawCommand>& commands) {
  for (const auto& e : elements) {
    if (e.kind != ui::ElementKind::Text) continue;
    const auto* text = dynamic_cast<const Text*>(e.graphic.get());
    const GUIStyle style = text ? text->ToStyle() : GUIStyle{};
    // A nominal size of 20 is asked for as 20 * 0.92 = 18.4.
    fonts_.Require(style.font, style.fontStyle, static_cast<float>(style.EffectiveFontSize()) * kGlyphScale);
    // The bold face is an extra request, made when the tags hold <b>; the normal face is needed
    // for the rest of the text.
    if (e.taggedText.find("<b>") != std::string::npos) {
      fonts_.Require(style.font, Bolder(style.fontStyle), static_cast<float>(style.EffectiveFontSize()) * kGlyphScale);
    }
  }
  for (const auto& c : commands) {
    if (c.text.empty()) continue;
    fonts_.Require(c.style.font, c.style.fontStyle, static_cast<float>(c.fontSize) * kGlyphScale);
    if (c.taggedText.find("<b>") != std::string::npos) {
      fonts_.Require(c.style.font, Bolder(c.style.fontStyle), static_cast<float>(c.fontSize) * kGlyphScale);
    }
  }
}

void GuiRenderer::Draw(ImDrawList& list, const std::vector<ui::UiElement>& elements,
                       const std::vector<GuiDrawCommand>& commands) {
  // Nothing is sorted here: both lists are painted in the order given, and later primitives cover
  // earlier ones.
  for (const auto& e : elements) DrawElement(list, e);
  for (const auto& c : commands) {
    if (c.Visible()) DrawCommand(list, c);
  }
}

void GuiRenderer::DrawPlainText(ImDrawList& list, const GUIStyle& style, const Rect& rect, std::string_view text,
                                Color color) {
  const float nominal = static_cast<float>(style.EffectiveFontSize());
  const float size = nominal * kGlyphScale;
  ImFont* font = fonts_.Find(style.font, style.fontStyle, size);
  if (!font) return;
  const Rect content = style.padding.Remove(rect);
  const auto lines = style.WrapLines(text, content.width);
  // Only the y of each origin is used; x is worked out below from the real glyph width, which
  // differs from the layout's metric.
  const auto origins = style.LineOrigins(lines, rect);
  // The alignments are taken to run row by row, so the remainder is the column: 0 left, 1 centre,
  // 2 right. Alignment 4 gives 1 and is centred.
  const int column = static_cast<int>(style.alignment) % 3;
  const ImU32 col = ToU32(color);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty()) continue;
    float s = size;
    float width = font->CalcTextSizeA(s, FLT_MAX, 0.0f, line.data(), line.data() + line.size()).x;
    if (width > content.width && content.width > 0) {
      // Shrinks a line to fit, but not below 70 percent. A line of 120 in a width of 100 is drawn
      // at 0.83 of its size; one of 200 stops at 0.7 and still runs over the edge.
      s *= std::max(0.7f, content.width / width);
      width = font->CalcTextSizeA(s, FLT_MAX, 0.0f, line.data(), line.data() + line.size()).x;
    }
    float x = content.x;
    if (column == 1) x = content.x + (content.width - width) / 2;
    if (column == 2) x = content.xMax() - width;
    // Centres the glyphs in the line height: with a height of 24 and s = 18.4 the line moves down
    // by 2.8.
    const float y = origins[i].y + (style.LineHeight() - s) / 2;
    list.AddText(font, s, {std::round(x), std::round(y)}, col, line.data(), line.data() + line.size());
  }
}

void GuiRenderer::DrawText(ImDrawList& list, const GUIStyle& style, const Rect& rect, std::string_view text, Color color,
                           std::string_view tagged, int caretByte) {
  // An empty text goes on when there is a caret, so an empty field still shows one.
  if (color.a <= 0 || (text.empty() && caretByte < 0)) return;
  if (tagged.empty() && caretByte < 0) {
    DrawPlainText(list, style, rect, text, color);
    return;
  }
  const float nominal = static_cast<float>(style.EffectiveFontSize());
  const float size = nominal * kGlyphScale;
  ImFont* font = fonts_.Find(style.font, style.fontStyle, size);
  if (!font) return;
  ImFont* boldFont = fonts_.Find(style.font, Bolder(style.fontStyle), size);
  // Without a bold face, bold runs appear in the normal one instead of being lost.
  if (!boldFont) boldFont = font;
  const std::vector<RichRun> runs = tagged.empty() ? std::vector<RichRun>{} : RichText::Parse(tagged);
  const std::vector<std::uint16_t> runOf = RunOfEachByte(runs, text);
  const Rect content = style.padding.Remove(rect);
  auto lines = style.WrapLines(text, content.width);
  // Gives the caret of an empty text a line to stand on. It has to happen before LineOrigins,
  // whose result is indexed by line.
  if (lines.empty()) lines.emplace_back();
  const auto origins = style.LineOrigins(lines, rect);
  const int column = static_cast<int>(style.alignment) % 3;
  const ImU32 col = ToU32(color);

  // The pieces of one line that share a look: [from, to) bytes of the line.
  struct Piece {
    std::size_t from, to;
    ImFont* font;
    ImU32 color;
  };
  std::size_t cursor = 0;  // where the next line is looked for in the text
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // Each line is looked up in the text again, as runs and caret count bytes of the whole text.
    // Starting at cursor keeps equal lines apart: for "ab ab" broken at the space, the second line
    // is found at 3, not at 0.
    const std::size_t at = text.find(line, cursor);
    if (at != std::string_view::npos) cursor = at + line.size();
    std::vector<Piece> pieces;
    for (std::size_t b = 0; b < line.size();) {
      std::size_t e = b + 1;
      // A line that is not found in the text cannot be tied to runs, so it becomes one piece in
      // the base look.
      const bool styled = at != std::string_view::npos && !runOf.empty();
      if (styled) {
        while (e < line.size() && runOf[at + e] == runOf[at + b]) ++e;
      } else {
        e = line.size();
      }
      Piece piece{b, e, font, col};
      if (styled) {
        const RichRun& run = runs[runOf[at + b]];
        if (run.bold) piece.font = boldFont;
        if (run.color) {
          Color c = *run.color;
          // A tag's colour replaces the base colour but keeps its opacity, so coloured runs fade
          // along with the text: tag alpha 1 with base alpha 0.5 gives 0.5.
          c.a *= color.a;
          piece.color = ToU32(c);
        }
      }
      pieces.push_back(piece);
      b = e;
    }
    float s = size;
    // Measures the line's first upTo bytes piece by piece, since bold glyphs have other widths.
    // Alignment needs the whole line, the caret only the part before it. With pieces [0, 3) and
    // [3, 8), upTo = 5 measures bytes 0 to 3 and 3 to 5.
    const auto widthOf = [&](float scale, std::size_t upTo) {
      float w = 0;
      for (const Piece& p : pieces) {
        const std::size_t to = std::min(p.to, upTo);
        if (to <= p.from) break;
        w += p.font->CalcTextSizeA(scale, FLT_MAX, 0.0f, line.data() + p.from, line.data() + to).x;
      }
      return w;
    };
    float width = widthOf(s, line.size());
    if (width > content.width && content.width > 0) {
      // One factor for the whole line, so that bold and normal pieces keep the same size.
      s *= std::max(0.7f, content.width / width);
      width = widthOf(s, line.size());
    }
    float x = content.x;
    if (column == 1) x = content.x + (content.width - width) / 2;
    if (column == 2) x = content.xMax() - width;
    const float y = origins[i].y + (style.LineHeight() - s) / 2;
    float penX = x;
    for (const Piece& p : pieces) {
      list.AddText(p.font, s, {std::round(penX), std::round(y)}, p.color, line.data() + p.from, line.data() + p.to);
      // The pen adds up unrounded widths and only the drawn position is rounded, so rounding
      // errors do not pile up along the line.
      penX += p.font->CalcTextSizeA(s, FLT_MAX, 0.0f, line.data() + p.from, line.data() + p.to).x;
    }
    // Both ends of the line count, so a caret behind its last byte shows there. An offset where
    // one line ends and the next begins goes to the earlier line.
    const bool caretHere = caretByte >= 0 && (text.empty() || (at != std::string_view::npos &&
                                                               static_cast<std::size_t>(caretByte) >= at &&
                                                               static_cast<std::size_t>(caretByte) <= at + line.size()));
    if (caretHere) {
      // Turns the offset in the text into one within the line.
      const float cx = std::round(x + widthOf(s, static_cast<std::size_t>(caretByte) - (text.empty() ? 0 : at)));
      list.AddLine({cx, y}, {cx, y + s}, col, 1.5f);
      caretByte = -1;  // once, on the first line that holds it
    }
  }
}

void GuiRenderer::DrawPicture(ImDrawList& list, std::string_view name, const Rect& rect, ScaleMode mode, Color tint,
                              bool flatWhenMissing) {
  if (tint.a <= 0) return;
  const TextureCache::Texture* texture = textures_.Get(name);
  if (!texture) {
    if (flatWhenMissing) list.AddRectFilled({rect.x, rect.y}, {rect.xMax(), rect.yMax()}, ToU32(tint));
    return;
  }
  // By default the whole picture covers the whole rectangle, which is the stretched case; the two
  // modes below each change a single axis.
  ImVec2 p0{rect.x, rect.y}, p1{rect.xMax(), rect.yMax()};
  ImVec2 uv0{0, 0}, uv1{1, 1};
  const float imageAspect = texture->height > 0 ? static_cast<float>(texture->width) / static_cast<float>(texture->height) : 1;
  const float rectAspect = rect.height > 0 ? rect.width / rect.height : 1;
  if (mode == ScaleMode::ScaleToFit) {
    if (imageAspect > rectAspect) {
      // A 200 x 100 picture in a 100 x 100 rectangle gets h = 50 and starts 25 below the top.
      const float h = rect.width / imageAspect;
      p0.y = rect.y + (rect.height - h) / 2;
      p1.y = p0.y + h;
    } else {
      const float w = rect.height * imageAspect;
      p0.x = rect.x + (rect.width - w) / 2;
      p1.x = p0.x + w;
    }
  } else if (mode == ScaleMode::ScaleAndCrop) {
    if (imageAspect > rectAspect) {
      // Cropping leaves the rectangle whole and narrows the UVs: a 200 x 100 picture in a square
      // shows its middle half, u from 0.25 to 0.75.
      const float visible = rectAspect / imageAspect;
      uv0.x = (1 - visible) / 2;
      uv1.x = uv0.x + visible;
    } else {
      const float visible = imageAspect / rectAspect;
      uv0.y = (1 - visible) / 2;
      uv1.y = uv0.y + visible;
    }
  }
  list.AddImage(TexId(texture->id), p0, p1, uv0, uv1, ToU32(tint));
}

void GuiRenderer::DrawCommand(ImDrawList& list, const GuiDrawCommand& c) {
  ClipScope clip(list, c.clip);
  const ImVec2 p0{c.rect.x, c.rect.y}, p1{c.rect.xMax(), c.rect.yMax()};
  if (c.kind == GuiCommandKind::Texture) {
    DrawPicture(list, c.texture, c.rect, c.scaleMode, c.tint, false);
    return;
  }
  // Tested after the picture case, so the flag drops styled boxes and their text but does not stop
  // a Texture command here.
  if (c.invisible) return;
  // Records whether anything was painted behind the text; a button with neither fill nor picture
  // gets no hover or press shade.
  bool background = false;
  if (c.backgroundColor.a > 0) {
    list.AddRectFilled(p0, p1, ToU32(c.backgroundColor));
    background = true;
  }
  if (!c.texture.empty()) {
    const Color tint = PictureTint(c);
    // Looked up here as well as in DrawPicture, because a picture that is not found must not count
    // as a background.
    if (textures_.Get(c.texture)) {
      DrawPicture(list, c.texture, c.rect, ScaleMode::StretchToFill, tint, false);
      background = true;
    }
  }
  if (c.kind == GuiCommandKind::Button && background && c.enabled) {
    // Pressed wins over hovered: the first darkens what lies below, the second lightens it, and
    // the text goes on top unshaded.
    if (c.active) {
      list.AddRectFilled(p0, p1, IM_COL32(0, 0, 0, 50));
    } else if (c.hover) {
      list.AddRectFilled(p0, p1, IM_COL32(255, 255, 255, 28));
    }
  }
  DrawText(list, c.style, c.rect, c.text, c.color, c.taggedText);
}

void GuiRenderer::DrawElement(ImDrawList& list, const ui::UiElement& e) {
  ClipScope clip(list, e.clip);
  if (e.kind == ui::ElementKind::Image) {
    DrawImage(list, e);
    return;
  }
  const auto* text = dynamic_cast<const Text*>(e.graphic.get());
  GUIStyle style = text ? text->ToStyle() : GUIStyle{};
  // Without a Text graphic, the element's own size, alignment and wrapping are put into a default
  // style.
  if (!text) {
    style.fontSize = e.fontSize;
    style.alignment = e.alignment;
    style.wordWrap = e.wordWrap;
  }
  DrawText(list, style, e.rect, e.text, e.color, e.taggedText, e.caretByte);
}

void GuiRenderer::DrawImage(ImDrawList& list, const ui::UiElement& e) {
  const TextureCache::Texture* texture = e.texture.empty() ? nullptr : textures_.Get(e.texture);
  // Without a texture, every vertex samples the white pixel of the font atlas, so the same polygon
  // code paints plain colour.
  const ImTextureID id = texture ? TexId(texture->id) : ImGui::GetIO().Fonts->TexID;
  const ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
  const Rect& r = e.rect;
  // Maps a point of the unrotated rectangle to 0..1, so a partial fill uncovers part of the
  // picture instead of squeezing it. With x = 100 and a width of 200, a point at 150 gets u =
  // 0.25.
  const auto uvOf = [&](ImVec2 p) {
    if (!texture) return white;
    return ImVec2{r.width > 0 ? (p.x - r.x) / r.width : 0, r.height > 0 ? (p.y - r.y) / r.height : 0};
  };

  std::vector<ImVec2> points;
  const auto* image = dynamic_cast<const Image*>(e.graphic.get());
  const int origin = image ? image->fillOrigin : 0;
  const bool clockwise = image ? image->fillClockwise : true;
  const float fill = std::clamp(e.fillAmount, 0.0f, 1.0f);
  // A full fill takes the plain rectangle as well, so the branches below deal with amounts under
  // 1.
  if (e.imageType != Image::Type::Filled || fill >= 1.0f) {
    points = {{r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}, {r.x, r.yMax()}};
  } else if (e.fillMethod == Image::FillMethod::Horizontal) {
    const float w = r.width * fill;
    const float x0 = origin == 1 ? r.xMax() - w : r.x;
    points = {{x0, r.y}, {x0 + w, r.y}, {x0 + w, r.yMax()}, {x0, r.yMax()}};
  } else if (e.fillMethod == Image::FillMethod::Vertical) {
    const float h = r.height * fill;
    // As y points down, the usual origin keeps the bottom edge fixed and grows upward; origin 1
    // grows down from the top.
    const float y0 = origin == 1 ? r.y : r.yMax() - h;
    points = {{r.x, y0}, {r.xMax(), y0}, {r.xMax(), y0 + h}, {r.x, y0 + h}};
  } else {
    // Radial fills sweep from a start direction about a centre: the middle
    // (360), the middle of an edge (180) or a corner (90); y points down,
    // so a growing angle turns clockwise on screen.
    constexpr float kDeg = math::kDeg2Rad;
    ImVec2 c{r.x + r.width / 2, r.y + r.height / 2};
    float start = 0, sweep = 360;
    // Folds any origin into 0..3 for the tables; C++ gives a negative remainder for negative
    // numbers, so -1 becomes 3.
    const int o = ((origin % 4) + 4) % 4;
    if (e.fillMethod == Image::FillMethod::Radial360) {
      constexpr float kStarts[4] = {90, 0, 270, 180};  // bottom, right, top, left
      start = kStarts[o];
    } else if (e.fillMethod == Image::FillMethod::Radial180) {
      sweep = 180;
      const ImVec2 centres[4] = {{c.x, r.yMax()}, {r.x, c.y}, {c.x, r.y}, {r.xMax(), c.y}};
      // Centres and starts belong together by index, so that a clockwise half turn stays inside
      // the rectangle. From the bottom middle, 180 to 360 runs left, up, right.
      constexpr float kStarts[4] = {180, 270, 0, 90};
      c = centres[o];
      start = kStarts[o];
    } else {
      sweep = 90;
      const ImVec2 corners[4] = {{r.x, r.yMax()}, {r.x, r.y}, {r.xMax(), r.y}, {r.xMax(), r.yMax()}};
      // Same pairing for the corners: from the bottom left, 270 to 360 runs from up to right.
      constexpr float kStarts[4] = {270, 0, 90, 180};
      c = corners[o];
      start = kStarts[o];
    }
    // Counter-clockwise begins at the far end of the same range and runs back, so a full sweep
    // covers the same area either way.
    if (!clockwise) start += sweep;
    const float direction = clockwise ? 1.0f : -1.0f;
    const float amount = sweep * fill;
    // The centre goes first and so becomes the apex of FillPolygon's fan. That lets a sweep of
    // more than 180 degrees, which is not convex, still fill properly.
    points.push_back(c);
    constexpr int kSteps = 48;
    for (int i = 0; i <= kSteps; ++i) {
      // Half of a full turn puts the points 180 / 48 = 3.75 degrees apart.
      const float a = (start + direction * amount * static_cast<float>(i) / kSteps) * kDeg;
      points.push_back(RayToEdge(c, a, r));
    }
  }
  if (e.rotation != 0.0f) {
    // The minus makes a positive rotation turn counter-clockwise on a screen whose y points down:
    // at 90, a point to the right of the centre moves above it.
    const float a = -e.rotation * math::kDeg2Rad;
    const float cs = std::cos(a), sn = std::sin(a);
    const ImVec2 centre{r.x + r.width / 2, r.y + r.height / 2};
    std::vector<ImVec2> turned;
    turned.reserve(points.size());
    for (const ImVec2& p : points) {
      const float dx = p.x - centre.x, dy = p.y - centre.y;
      turned.push_back({centre.x + dx * cs - dy * sn, centre.y + dx * sn + dy * cs});
    }
    // UVs come from the points before the turn, so the picture rotates with its polygon.
    std::vector<ImVec2> uvs;
    for (const ImVec2& p : points) uvs.push_back(uvOf(p));
    FillPolygon(list, id, turned, uvs, ToU32(e.color));
    return;
  }
  std::vector<ImVec2> uvs;
  uvs.reserve(points.size());
  for (const ImVec2& p : points) uvs.push_back(uvOf(p));
  FillPolygon(list, id, points, uvs, ToU32(e.color));
}

}  // namespace platform
