/*
 * Draws the scene's models, figures and world texts for each camera. Render first has Gather
 * flatten the scene into lists of opaque parts, transparent parts and texts, then goes through the
 * cameras by depth, and DrawCamera draws from those same lists, culled and ordered for its own
 * view. Drawing keeps pointers into the lists, so they must not change until the last camera is
 * done. The program, mesh, texture and some uniform values last set are remembered to spare GL
 * calls; whatever changes that state by another way has to reset the matching member.
 */
#include "backend/desktop/SceneRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <string_view>

#include "backend/desktop/GlDriverScope.h"
#include "platform/engine/CameraViewport.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Cloth.h"
#include "platform/engine/FigureRenderer.h"
#include "platform/engine/Light.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ModelRenderer.h"
#include "platform/gui/GUIStyle.h"
#include "platform/gui/TextMesh.h"
#include "platform/gui/UiQuery.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"

namespace platform {

namespace {

// Normals go through their own matrix because an uneven scale in uModel would tilt them off the
// surface. The world position is passed on so the fragment shader can tell which side faces the
// eye.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  gl_Position = uViewProj * world;
}
)";

// Surfaces are lit on the side the camera sees, so planes, quads and open
// shapes need no back faces. The plain variant (no TEXTURED) is for surfaces
// of one colour: without the sampling and the alpha test (decided for the
// whole draw before it is made), the rasteriser can test depth before it
// shades, which a software rasteriser feels on every covered pixel.
const char* kFragmentBody = R"(
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform bool uLit;
uniform bool uFlipV;
uniform vec2 uUvOffset;
uniform float uAlphaCut;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
out vec4 fragColor;
void main() {
  vec4 c = uColor;
#ifdef TEXTURED
  c *= texture(uTexture, (uFlipV ? vec2(vUv.x, 1.0 - vUv.y) : vUv) + uUvOffset);
  if (c.a < uAlphaCut) discard;
#endif
  if (uLit) {
    vec3 n = normalize(vNormal);
    if (dot(n, uEye - vWorld) < 0.0) n = -n;
    float d = max(dot(n, -uLightDir), 0.0);
    c.rgb *= uAmbient + uLightColor * d;
  }
  fragColor = c;
}
)";

// GLSL wants #version ahead of everything else, so the define is slipped in between that line and
// the shared body, which therefore carries no version of its own.
std::string FragmentSource(bool textured) {
  return std::string("#version 330 core\n") + (textured ? "#define TEXTURED\n" : "") + kFragmentBody;
}

// Covers the screen with one triangle made from the vertex number alone: (-1, -1), (3, -1) and
// (-1, 3) enclose the whole square from -1 to 1, so no vertex buffer is needed.
const char* kFilterVertex = R"(#version 330 core
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kFilterFragment = R"(#version 330 core
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

std::string Lower(std::string_view s) {
  std::string out(s);
  // Taking each char as unsigned matters: std::tolower is undefined for negative values, which
  // bytes above 127 can be.
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool Sees(const Camera& camera, int layer) {
  // The layer is a bit number in the mask: mask 5 (binary 101) sees layers 0 and 2. The range
  // check comes first because shifting by 32 or more, or by a negative count, is undefined.
  return layer >= 0 && layer < 32 && ((static_cast<unsigned>(camera.cullingMask) >> layer) & 1u) != 0;
}

// Decodes one UTF-8 code point; malformed bytes read as '?'.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  // Needs i < s.size(), and moves i past what it reads, so a loop over the text always gets on.
  const auto c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = 0;
  char32_t cp = 0;
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    return U'?';
  }
  for (int k = 0; k < extra; ++k) {
    // The byte that breaks a sequence is not consumed, so it is decoded afresh by the next call. A
    // whole one such as C3 A9 gives (3 << 6) | 0x29 = 0xE9.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return U'?';
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

// The world box of a shape's local box under a matrix.
void WorldBox(const PrimitiveMeshes::Bounds& local, const Mat4& world, Vector3& min, Vector3& max) {
  const Vector3 centre = world.TransformPoint((local.min + local.max) * 0.5f);
  const Vector3 half = (local.max - local.min) * 0.5f;
  Vector3 reach;
  // Taking absolute values adds up the farthest any corner can reach on each world axis without
  // transforming all eight. A unit cube turned 45 degrees about y reaches 0.707 * 0.5 + 0.707 *
  // 0.5 = 0.707 along x.
  for (int row = 0; row < 3; ++row) {
    const float r = std::fabs(world.at(row, 0)) * half.x + std::fabs(world.at(row, 1)) * half.y +
                    std::fabs(world.at(row, 2)) * half.z;
    (row == 0 ? reach.x : row == 1 ? reach.y : reach.z) = r;
  }
  min = centre - reach;
  max = centre + reach;
}

// How far along the view a box reaches: its nearest and farthest depth.
struct DepthSpan {
  // Both ends are signed distances from the eye, negative for what lies behind it.
  float nearest;
  float farthest;
};
DepthSpan Span(Vector3 min, Vector3 max, Vector3 eye, Vector3 forward) {
  const Vector3 centre = (min + max) * 0.5f;
  const Vector3 half = (max - min) * 0.5f;
  const float middle = Vector3::Dot(centre - eye, forward);
  // The box's half size measured along the view, which needs a forward of length 1. A box from z =
  // 4 to 6 seen from the origin along +z gives middle 5, reach 1 and the span 4 to 6.
  const float reach = std::fabs(forward.x) * half.x + std::fabs(forward.y) * half.y + std::fabs(forward.z) * half.z;
  return {middle - reach, middle + reach};
}

// The gap between two boxes along the axis that parts them most (0 or less
// where they touch or overlap).
float Gap(Vector3 aMin, Vector3 aMax, Vector3 bMin, Vector3 bMax) {
  // For the ranges 0 to 1 and 3 to 4 this is max(3 - 1, 0 - 4) = 2. The largest of the three axis
  // gaps is never more than the true distance, so relying on it errs towards calling boxes close.
  const auto axis = [](float lo0, float hi0, float lo1, float hi1) { return std::max(lo1 - hi0, lo0 - hi1); };
  return std::max({axis(aMin.x, aMax.x, bMin.x, bMax.x), axis(aMin.y, aMax.y, bMin.y, bMax.y),
                   axis(aMin.z, aMax.z, bMin.z, bMax.z)});
}

// Whether a box lies wholly outside one side of a camera's view (clip space
// keeps -w <= x, y, z <= w): then nothing of what is inside it can reach a
// pixel, and drawing it would only cost the driver its vertices.
bool OutsideView(const Mat4& viewProj, Vector3 min, Vector3 max) {
  std::array<std::array<float, 4>, 8> clip{};
  for (int c = 0; c < 8; ++c) {
    // The bits of c choose the corner: c = 5 takes max.x, min.y and max.z.
    const Vector3 p{(c & 1) ? max.x : min.x, (c & 2) ? max.y : min.y, (c & 4) ? max.z : min.z};
    for (int row = 0; row < 4; ++row) {
      clip[static_cast<size_t>(c)][static_cast<size_t>(row)] =
          viewProj.at(row, 0) * p.x + viewProj.at(row, 1) * p.y + viewProj.at(row, 2) * p.z + viewProj.at(row, 3);
    }
  }
  // All eight corners must be beyond the same side. A box with corners past different sides may
  // still cross the view, so it counts as visible. Comparing with w instead of dividing by it
  // keeps the test valid for corners behind the eye.
  for (int axis = 0; axis < 3; ++axis) {
    bool allBelow = true;
    bool allAbove = true;
    for (const auto& v : clip) {
      const float w = v[3];
      const float value = v[static_cast<size_t>(axis)];
      allBelow = allBelow && value < -w;
      allAbove = allAbove && value > w;
    }
    if (allBelow || allAbove) return true;
  }
  return false;
}

float Largest(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }

}  // namespace

// Uniform locations belong to one program, so each variant looks up its own once, here, instead of
// at every draw.
SceneRenderer::Surface::Surface(bool withTexture)
    : program(kVertex, FragmentSource(withTexture).c_str()) {
  u.model = program.Uniform("uModel");
  u.viewProj = program.Uniform("uViewProj");
  u.normal = program.Uniform("uNormalMatrix");
  u.color = program.Uniform("uColor");
  u.lit = program.Uniform("uLit");
  u.flipV = program.Uniform("uFlipV");
  u.texture = program.Uniform("uTexture");
  u.lightDir = program.Uniform("uLightDir");
  u.lightColor = program.Uniform("uLightColor");
  u.ambient = program.Uniform("uAmbient");
  u.eye = program.Uniform("uEye");
  u.uvOffset = program.Uniform("uUvOffset");
  u.alphaCut = program.Uniform("uAlphaCut");
}

SceneRenderer::SceneRenderer(FontLibrary& fonts, TextureCache& textures)
    : fonts_(fonts),
      textures_(textures),
      textured_(true),
      plain_(false),
      filterProgram_(kFilterVertex, kFilterFragment) {
  filterColor_ = filterProgram_.Uniform("uColor");
  // The filter's triangle reads no attributes, but a core profile context draws nothing without a
  // vertex array bound, so an empty one is kept for it.
  glGenVertexArrays(1, &filterVao_);
  models_.LoadAll();
  poses_.LoadAll();
}

SceneRenderer::~SceneRenderer() { glDeleteVertexArrays(1, &filterVao_); }

// Asks for the same font, style and pixel size that Gather later passes to Find; the two must
// change together, since a text whose font is not found is left out of the picture.
void SceneRenderer::RequireFonts() {
  for (const TextMesh* t : ui::VisibleTextMeshes()) {
    fonts_.Require(t->font, t->fontStyle, static_cast<float>(FontLibrary::kWorldTextPixels));
  }
}

// Climbs the parents to the root on each call, applying the local matrix first and the outermost
// parent last. Nothing is cached, so a deep hierarchy costs one step per level each time.
Mat4 SceneRenderer::WorldMatrix(const Transform& t) {
  const Mat4 local = Mat4::TRS(t.localPosition, t.localRotation, t.localScale);
  return t.parent() ? WorldMatrix(*t.parent()) * local : local;
}

// Lays the text out as one quad per visible glyph in its own xy plane, with normals towards -z.
// Lines run downwards from the block's top edge, and the anchor decides where the block lies
// around the origin.
MeshData SceneRenderer::BuildText(const TextMesh& text, const ImFont& font) {
  MeshData mesh;
  // A font size of 0 or less means the default. Size 20 with characterSize 1 gives 20 * 1 * 0.1 =
  // 2 units.
  const float size = static_cast<float>(text.fontSize > 0 ? text.fontSize : TextMesh::kDefaultFontSize) *
                     text.characterSize * 0.1f;
  const float lineAdvance = GUIStyle::kLineHeight * text.lineSpacing * size;
  const float glyphSize = size * 0.92f;
  // Turns the font's pixels into units: at size 2 the glyphs are 1.84 high, so a font of 46 pixels
  // gives k = 0.04.
  const float k = glyphSize / font.FontSize;
  const Vector2 block = text.LocalSize();
  // The anchor counts row by row, three to a row: anchor % 3 shifts the block left by none, half
  // or all of its width, and anchor / 3 shifts it up likewise. Anchor 4 centres it; anchor 8 puts
  // its lower right corner at the origin.
  const int anchor = static_cast<int>(text.anchor);
  const float x0 = -block.x * 0.5f * static_cast<float>(anchor % 3);
  const float y0 = block.y * 0.5f * static_cast<float>(anchor / 3);

  std::vector<std::string_view> lines;
  const std::string_view all(text.text);
  // Ends only when no further newline is found, so an empty text still gives one empty line, and a
  // trailing newline adds one.
  for (size_t start = 0;;) {
    const size_t nl = all.find('\n', start);
    lines.push_back(all.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  for (size_t li = 0; li < lines.size(); ++li) {
    std::string_view line = lines[li];
    // Drops the carriage return of a Windows line ending, which would otherwise count towards the
    // width.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    float width = 0;
    // The width has to be known before the first glyph is placed, as centred and right-aligned
    // lines start from it; hence two passes over the line.
    for (size_t i = 0; i < line.size();) width += font.GetCharAdvance(static_cast<ImWchar>(NextCodePoint(line, i))) * k;
    float pen = x0;
    if (text.alignment == TextMesh::Alignment::Center) pen = x0 + (block.x - width) / 2;
    if (text.alignment == TextMesh::Alignment::Right) pen = x0 + block.x - width;
    // Half of the line's spare height goes above the glyphs, so they sit in the middle of the
    // line.
    const float top = y0 - static_cast<float>(li) * lineAdvance - (lineAdvance - glyphSize) / 2;
    for (size_t i = 0; i < line.size();) {
      const auto cp = static_cast<ImWchar>(NextCodePoint(line, i));
      const ImFontGlyph* g = font.FindGlyph(cp);
      if (!g) continue;
      // Blank glyphs such as the space get no quad and only move the pen.
      if (g->Visible) {
        const float gx0 = pen + g->X0 * k, gx1 = pen + g->X1 * k;
        // Glyph offsets in the font grow downwards while y grows upwards here, so they are
        // subtracted.
        const float gy0 = top - g->Y0 * k, gy1 = top - g->Y1 * k;
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back({gx0, gy0, 0, 0, 0, -1, g->U0, g->V0});
        mesh.vertices.push_back({gx1, gy0, 0, 0, 0, -1, g->U1, g->V0});
        mesh.vertices.push_back({gx1, gy1, 0, 0, 0, -1, g->U1, g->V1});
        mesh.vertices.push_back({gx0, gy1, 0, 0, 0, -1, g->U0, g->V1});
        for (std::uint32_t idx : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + idx);
      }
      pen += g->AdvanceX * k;
    }
  }
  return mesh;
}

// Turns a model into one Item per part. The material's texture goes before the override, which
// goes before the part's own, and the material's outline colour applies to every part.
void SceneRenderer::AddModel(const ModelDefinition& model, const Mat4& frame, Color tint,
                             const std::string& textureOverride, int layer, const Material* material) {
  const std::string& texture0 = material && !material->mainTexture.empty() ? material->mainTexture : textureOverride;
  const Color materialTint = material ? material->color : Color::white();
  const bool outlined = material && material->HasProperty(kOutlineColor);
  for (const ModelPart& part : model.parts) {
    Item item;
    item.shape = part.shape;
    item.world = frame * Mat4::TRS(part.position, Quaternion::Euler(part.rotation), part.scale);
    // The placeholder keeps its own colours, so a missing model looks the same whatever tint or
    // material its object has.
    item.color = models_.IsPlaceholder(model) ? part.color : part.color * tint * materialTint;
    const std::string& texture = texture0.empty() ? part.texture : texture0;
    // Without a loaded texture the item keeps its default, and DrawItem picks the program by that
    // field.
    if (const auto* t = textures_.Get(texture)) item.texture = t->id;
    item.unlit = part.unlit;
    item.layer = layer;
    if (material) item.uvOffset = material->mainTextureOffset;
    if (outlined) {
      item.outlined = true;
      item.outline = material->GetColor(kOutlineColor);
    }
    Push(item);
  }
}

// Completes an item with its world box, used for culling and ordering, and files it by alpha.
// DrawOutline tests the same 0.999 limit to know which pass it is in, so the two must agree.
void SceneRenderer::Push(Item item) {
  // An outlined part reaches as far as its shell.
  const Mat4 reach = item.outlined ? item.world * Mat4::Scale({kOutlineScale, kOutlineScale, kOutlineScale}) : item.world;
  WorldBox(meshes_.LocalBounds(item.shape), reach, item.boundsMin, item.boundsMax);
  // Joining the shell's box with the part's own keeps the bounds right whatever kOutlineScale is.
  if (item.outlined) {
    Vector3 min;
    Vector3 max;
    WorldBox(meshes_.LocalBounds(item.shape), item.world, min, max);
    item.boundsMin = {std::min(min.x, item.boundsMin.x), std::min(min.y, item.boundsMin.y), std::min(min.z, item.boundsMin.z)};
    item.boundsMax = {std::max(max.x, item.boundsMax.x), std::max(max.y, item.boundsMax.y), std::max(max.z, item.boundsMax.z)};
  }
  (item.color.a < 0.999f ? transparent_ : opaque_).push_back(item);
}

// Two parts drawn in either order give the same pixels unless some pixel
// holds both at one stored depth (the later one wins a tie). Parts whose
// boxes lie apart by more than the depth buffer's step where they are
// (times a margin for the rasteriser's rounding and for rays slanting
// across the view) can never tie, so only such pairs change places. Outlined
// parts (whose shells leave depth alone) keep their place, and so does
// everything relative to them.
void SceneRenderer::OrderFrontToBack(std::vector<const Item*>& parts, const View& view) {
  constexpr float kDepthSteps = 16777216.0f;  // a 24-bit depth buffer
  constexpr float kSafeSteps = 32.0f;
  // However many parts a scene has, a part moves at most this many places
  // nearer the front, which keeps the ordering's cost in step with the parts.
  constexpr size_t kFurthestMove = 48;
  struct Entry {
    const Item* item;
    float key;       // the depth of its box's middle
    float farthest;  // the depth of its box's far end
    float largest;   // its largest coordinate, for the rounding of its vertices
  };
  std::vector<Entry> entries;
  entries.reserve(parts.size());
  for (const Item* part : parts) {
    const DepthSpan span = Span(part->boundsMin, part->boundsMax, view.position, view.forward);
    entries.push_back({part, (span.nearest + span.farthest) * 0.5f, span.farthest,
                       std::max(Largest(part->boundsMin), Largest(part->boundsMax))});
  }
  // One depth step in perspective grows with the square of the distance. With a near plane of 0.1,
  // at distance 100 it is 10000 / (0.1 * 16777216), about 0.006, so boxes there must be some 0.19
  // apart, plus the rounding allowance. In orthographic view the step is the same everywhere.
  const auto apart = [&](const Entry& a, const Entry& b) {
    // Including nearZ keeps the distance positive for boxes that lie behind the eye.
    const float farthest = std::max({a.farthest, b.farthest, view.nearZ});
    const float step = view.orthographic ? (view.farZ - view.nearZ) / kDepthSteps
                                         : farthest * farthest / (view.nearZ * kDepthSteps);
    const float rounding = 1.0e-5f * (1.0f + std::max(a.largest, b.largest));
    return Gap(a.item->boundsMin, a.item->boundsMax, b.item->boundsMin, b.item->boundsMax) >
           kSafeSteps * step + rounding;
  };
  size_t runStart = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    // An outlined part starts a new run behind it, and no later part can move past that point.
    if (entries[i].item->outlined) {
      runStart = i + 1;
      continue;
    }
    const Entry moving = entries[i];
    // With i = 100 and a run starting at 90 the part can go back to 90; with a run starting at 0
    // it stops at 52.
    const size_t limit = i - std::min(i - runStart, kFurthestMove);
    size_t at = i;
    // An insertion sort that halts at the first neighbour it may not pass, even if parts beyond it
    // are farther away. Stepping over it would swap a pair that could tie, and the picture could
    // change.
    while (at > limit && moving.key < entries[at - 1].key && apart(moving, entries[at - 1])) {
      entries[at] = entries[at - 1];
      --at;
    }
    entries[at] = moving;
  }
  for (size_t i = 0; i < entries.size(); ++i) parts[i] = entries[i].item;
}

// Rebuilds the frame's lists from the live scene. The order in which parts are pushed matters,
// since it settles ties in depth between opaque parts.
void SceneRenderer::Gather() {
  opaque_.clear();
  transparent_.clear();
  texts_.clear();
  for (ModelRenderer* r : GameObject::FindObjectsOfType<ModelRenderer>()) {
    if (!r->IsShown()) continue;
    Mat4 frame = WorldMatrix(r->transform());
    // A cloth sways about its object's origin (the banner's top edge).
    if (const Cloth* cloth = r->GetComponent<Cloth>(); cloth && cloth->SwayAngle() != 0.0f) {
      frame = frame * Mat4::Rotate(Quaternion::Euler({cloth->SwayAngle(), 0, 0}));
    }
    AddModel(models_.Resolve(r->model), frame, r->color, r->texture, r->gameObject().layer, r->sharedMaterial().get());
  }
  for (FigureRenderer* f : GameObject::FindObjectsOfType<FigureRenderer>()) {
    if (!f->IsShown()) continue;
    // A ragdoll is shown by its colliders, so the pose, the weapon and the shield are skipped.
    if (f->ragdoll) {
      AddRagdoll(*f);
      continue;
    }
    const FigureRenderer::Shown shown = f->ShownPoses();
    FigurePose pose = poses_.Sample(shown.main.pose, shown.main.time, shown.main.normalized);
    // The earlier pose is sampled only while a blend is under way; with no name, or once blend
    // reaches 1, the main pose stands alone.
    if (!shown.from.pose.empty() && shown.blend < 1.0f) {
      pose = FigurePoseLibrary::Blend(poses_.Sample(shown.from.pose, shown.from.time, shown.from.normalized), pose,
                                      shown.blend);
    }
    // Scales the figure evenly about its origin: one twice the standard height gets a scale of 2.
    const float scale = f->height / FigureRenderer::kStandardHeight;
    const Mat4 root = WorldMatrix(f->transform()) * Mat4::Scale({scale, scale, scale});
    // pieces_ is a scratch list shared by all figures, so it must be emptied before each one.
    pieces_.clear();
    FigureRig::Mounts mounts;
    FigureRig::Build(pose, root, FigureRig::ColorsOf(*f), pieces_, mounts);
    const int layer = f->gameObject().layer;
    const Material* material = f->sharedMaterial().get();
    const bool outlined = material && material->HasProperty(kOutlineColor);
    for (const auto& piece : pieces_) {
      Item item;
      item.shape = piece.shape;
      item.world = piece.world;
      item.color = piece.color;
      item.layer = layer;
      if (outlined) {
        item.outlined = true;
        item.outline = material->GetColor(kOutlineColor);
      }
      Push(item);
    }
    // Hung models need the mounts that Build has just filled in. They take the figure's layer but
    // not its material, so its outline does not extend to them.
    const auto hang = [&](FigureRenderer::Mount mount, const std::string& model, Color color) {
      if (!model.empty()) AddModel(models_.Resolve(model), FigureRig::MountFrame(mounts, mount), color, {}, layer);
    };
    hang(FigureRenderer::Mount::RightHand, f->weaponModel, Color::white());
    hang(FigureRenderer::Mount::LeftForearm, f->shieldModel, Color::white());
    for (const auto& a : f->attachments) hang(a.mount, a.model, a.color);
  }
  // Every entry starts as unseen, TextMeshFor marks those in use, and the rest are erased after
  // the loop. The pointers in texts_ stay valid because only unmarked entries go.
  for (auto& [text, cached] : textCache_) cached.seen = false;
  for (const TextMesh* t : ui::VisibleTextMeshes()) {
    const ImFont* font = fonts_.Find(t->font, t->fontStyle, static_cast<float>(FontLibrary::kWorldTextPixels));
    if (!font) continue;
    TextItem item;
    item.mesh = TextMeshFor(*t, *font);
    if (!item.mesh) continue;
    item.world = WorldMatrix(t->transform());
    item.color = t->color;
    item.layer = t->gameObject().layer;
    texts_.push_back(item);
  }
  // A text no longer shown gives its buffers back.
  std::erase_if(textCache_, [](const auto& entry) { return !entry.second.seen; });
}

// Keeps one mesh per text object, keyed by address, and rebuilds it when anything in its TextShape
// differs. The font pointer and the library's generation are part of that, so a change of fonts
// renews the texture coordinates even if the text is unchanged.
const GlMesh* SceneRenderer::TextMeshFor(const TextMesh& text, const ImFont& font) {
  TextShape shape{text.text,
                  text.font,
                  text.fontSize,
                  text.characterSize,
                  text.lineSpacing,
                  text.color,
                  static_cast<int>(text.anchor),
                  static_cast<int>(text.alignment),
                  static_cast<int>(text.fontStyle),
                  &font,
                  fonts_.generation()};
  CachedText& cached = textCache_[&text];
  cached.seen = true;
  if (!cached.mesh || !(cached.shape == shape)) {
    const MeshData mesh = BuildText(text, font);
    // A text without visible glyphs is remembered as empty, so it gives null without being laid
    // out again each frame.
    cached.empty = mesh.indices.empty();
    GlDriverScope driver;
    if (cached.mesh) {
      cached.mesh->Upload(mesh);
    } else {
      cached.mesh = std::make_unique<GlMesh>(mesh);
    }
    cached.shape = std::move(shape);
  }
  return cached.empty ? nullptr : cached.mesh.get();
}

// Draws one primitive for each enabled box, sphere or capsule collider under the figure, coloured
// by words in the body's name.
void SceneRenderer::AddRagdoll(const FigureRenderer& figure) {
  const FigureRig::Colors colors = FigureRig::ColorsOf(figure);
  const int layer = figure.gameObject().layer;
  for (const Collider* collider : figure.gameObject().GetComponentsInChildren<Collider>()) {
    if (!collider->enabled()) continue;
    const GameObject& body = collider->gameObject();
    const std::string part = Lower(body.name);
    const auto named = [&](std::initializer_list<const char*> words) {
      return std::any_of(words.begin(), words.end(), [&](const char* w) { return part.find(w) != std::string::npos; });
    };
    // Later matches overwrite earlier ones, so the order of these lines is a rule: a name with
    // both "leg" and "boot" gets the boots' colour, and one that matches nothing the tunic's.
    Color color = colors.tunic;
    if (named({"head", "hand", "forearm"})) color = colors.skin;
    if (named({"leg", "thigh", "calf", "knee", "shin"})) color = colors.trousers;
    if (named({"foot", "boot"})) color = colors.boots;
    const Mat4 frame = WorldMatrix(body.transform()) * Mat4::Translate(collider->center);
    Item item;
    item.color = color;
    item.layer = layer;
    if (const auto* box = dynamic_cast<const BoxCollider*>(collider)) {
      item.shape = PrimitiveShape::Box;
      item.world = frame * Mat4::Scale(box->size);
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(collider)) {
      item.shape = PrimitiveShape::Sphere;
      // The sphere mesh is 1 across, so it is scaled by the diameter: radius 0.25 gives 0.5.
      const float d = 2 * sphere->radius;
      item.world = frame * Mat4::Scale({d, d, d});
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(collider)) {
      item.shape = PrimitiveShape::Capsule;
      // The capsule mesh stands along y; direction 0 lays it along x and 2 along z.
      const Vector3 turn = capsule->direction == 0 ? Vector3{0, 0, -90} : capsule->direction == 2 ? Vector3{90, 0, 0} : Vector3{};
      const float d = 2 * capsule->radius;
      // The mesh is 2 high and 1 wide, hence the halved height: height 1.8 with radius 0.25 scales
      // by (0.5, 0.9, 0.5). A height below the diameter is raised to it.
      item.world = frame * Mat4::Rotate(Quaternion::Euler(turn)) *
                   Mat4::Scale({d, std::max(capsule->height, d) / 2, d});
    } else {
      continue;
    }
    Push(item);
    // Only attachments mounted on the head are kept, placed at the head collider's centre.
    if (named({"head"})) {
      for (const auto& a : figure.attachments) {
        if (a.mount == FigureRenderer::Mount::Head && !a.model.empty()) {
          AddModel(models_.Resolve(a.model), WorldMatrix(body.transform()) * Mat4::Translate(collider->center), a.color, {},
                   layer);
        }
      }
    }
  }
}

SceneRenderer::Surface& SceneRenderer::Use(Surface& surface) {
  if (current_ != &surface) {
    surface.program.Use();
    current_ = &surface;
  }
  return surface;
}

// Uniform values stay with their program, so the last one is remembered per surface. The surface
// must already be in use, since glUniform writes to the current program; the same goes for
// SetUvOffset, SetFlipV and SetTransform.
void SceneRenderer::SetLit(Surface& s, bool lit) {
  if (s.lit == static_cast<int>(lit)) return;
  glUniform1i(s.u.lit, lit);
  s.lit = lit;
}

void SceneRenderer::SetUvOffset(Surface& s, Vector2 offset) {
  if (s.uvOffset.x == offset.x && s.uvOffset.y == offset.y) return;
  glUniform2f(s.u.uvOffset, offset.x, offset.y);
  s.uvOffset = offset;
}

void SceneRenderer::SetFlipV(Surface& s, bool flip) {
  if (s.flipV == static_cast<int>(flip)) return;
  glUniform1i(s.u.flipV, flip);
  s.flipV = flip;
}

void SceneRenderer::SetAlphaCut(Surface& s, float cut) {
  if (s.alphaCut == cut) return;
  Use(s);  // uniforms go to the program in use
  glUniform1f(s.u.alphaCut, cut);
  s.alphaCut = cut;
}

// Skips binding when the same shape was drawn last. boundMesh_ must be cleared whenever another
// vertex array gets bound.
void SceneRenderer::DrawShape(PrimitiveShape shape) {
  const GlMesh& mesh = meshes_.Get(shape);
  if (boundMesh_ != &mesh) {
    mesh.Bind();
    boundMesh_ = &mesh;
  }
  mesh.DrawBound();
}

void SceneRenderer::BindTexture(GLuint texture) {
  if (boundTexture_ == texture) return;
  glBindTexture(GL_TEXTURE_2D, texture);
  boundTexture_ = texture;
}

void SceneRenderer::SetTransform(const Surface& s, const Mat4& world) {
  glUniformMatrix4fv(s.u.model, 1, GL_FALSE, world.m.data());
  const auto normal = world.NormalMatrix();
  glUniformMatrix3fv(s.u.normal, 1, GL_FALSE, normal.data());
}

// The outline comes first: it leaves no depth behind, so the part drawn next covers its middle.
void SceneRenderer::DrawItem(const Item& item, const View& view) {
  if (item.outlined) DrawOutline(item, view);
  // A surface of one colour below the alpha cut-off would lose every pixel
  // to the alpha test: it draws nothing.
  if (!item.texture && item.color.a < alphaCut_) return;
  Surface& s = Use(item.texture ? textured_ : plain_);
  if (item.texture) {
    SetUvOffset(s, item.uvOffset);
    BindTexture(item.texture);
  }
  SetTransform(s, item.world);
  glUniform4f(s.u.color, item.color.r, item.color.g, item.color.b, item.color.a);
  SetLit(s, !item.unlit);
  DrawShape(item.shape);
}

// The outline: a slightly larger shell of the part in the outline colour,
// drawn unlit behind the part without writing depth, so only its rim shows.
// The shell is of one colour and leaves depth alone, so where a closed,
// convex shell lies wholly in front of the near plane its back faces add
// nothing its front faces do not already cover (the front is nearer, so it
// passes the depth test wherever the back does): they are culled, sparing
// the rasteriser half the shell's triangles.
void SceneRenderer::DrawOutline(const Item& item, const View& view) {
  const Mat4 shell = item.world * Mat4::Scale({kOutlineScale, kOutlineScale, kOutlineScale});
  glDepthMask(GL_FALSE);
  Surface& s = Use(plain_);
  SetTransform(s, shell);
  glUniform4f(s.u.color, item.outline.r, item.outline.g, item.outline.b, 1.0f);
  SetLit(s, false);
  const GLenum cull = ShellCulling(item.shape, shell, view);
  if (cull != GL_NONE) {
    glEnable(GL_CULL_FACE);
    glCullFace(cull);
  }
  DrawShape(item.shape);
  // Everything else is drawn from both sides, so culling must not stay on.
  if (cull != GL_NONE) glDisable(GL_CULL_FACE);
  // Gives back the depth writing of the pass the part belongs to: on for opaque parts, off for
  // transparent ones.
  glDepthMask(item.color.a < 0.999f ? GL_FALSE : GL_TRUE);
}

// The faces of a shell to cull, or GL_NONE to draw them all. The shapes face
// outwards counter-clockwise as the cameras see them; a mirroring matrix
// turns that round.
GLenum SceneRenderer::ShellCulling(PrimitiveShape shape, const Mat4& shell, const View& view) const {
  if (!PrimitiveMeshes::ClosedAndConvex(shape)) return GL_NONE;
  Vector3 min;
  Vector3 max;
  WorldBox(meshes_.LocalBounds(shape), shell, min, max);
  // If the shell reaches the near plane, its front may be clipped away and only the back faces
  // would cover those pixels, so all are drawn. The extra 1% allows for rounding.
  if (Span(min, max, view.position, view.forward).nearest <= view.nearZ * 1.01f) return GL_NONE;
  const Vector3 x{shell.at(0, 0), shell.at(1, 0), shell.at(2, 0)};
  const Vector3 y{shell.at(0, 1), shell.at(1, 1), shell.at(2, 1)};
  const Vector3 z{shell.at(0, 2), shell.at(1, 2), shell.at(2, 2)};
  // The determinant of the shell's axes: positive when the matrix keeps handedness, negative when
  // it mirrors, as a scale of (1, 1, -1) does.
  const float turn = Vector3::Dot(Vector3::Cross(x, y), z);
  const float size = x.magnitude() * y.magnitude() * z.magnitude();
  // Compared with the product of the axis lengths, so that a tiny part is not taken for a flat
  // one. Written as a negation, it also catches NaN.
  if (!(std::fabs(turn) > 1.0e-4f * size)) return GL_NONE;  // flattened: no side to tell
  return turn > 0 ? GL_BACK : GL_FRONT;
}

void SceneRenderer::DrawCamera(const Camera& camera, int fullWidth, int fullHeight, bool first) {
  // A camera with a viewport draws (and clears) only its own part of the picture.
  int x0 = 0;
  int y0 = 0;
  int width = fullWidth;
  int height = fullHeight;
  if (const auto* viewport = camera.GetComponent<CameraViewport>()) {
    const Rect pixels = viewport->PixelRect(fullWidth, fullHeight);
    x0 = static_cast<int>(std::lround(pixels.x));
    y0 = static_cast<int>(std::lround(pixels.y));
    width = static_cast<int>(std::lround(pixels.width));
    height = static_cast<int>(std::lround(pixels.height));
    if (width <= 0 || height <= 0) return;
  }
  glViewport(x0, y0, width, height);
  // glClear ignores the viewport but obeys the scissor, so this is what confines the clearing to
  // the camera's part.
  glEnable(GL_SCISSOR_TEST);
  glScissor(x0, y0, width, height);
  // Clearing depth has no effect while depth writes are masked off.
  glDepthMask(GL_TRUE);
  switch (camera.clearFlags) {
    // A skybox camera is cleared to its background colour, like a solid one.
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor: {
      const Color& bg = camera.backgroundColor;
      glClearColor(bg.r, bg.g, bg.b, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing:
      // The first camera of a frame still starts from a clean depth buffer.
      if (first) glClear(GL_DEPTH_BUFFER_BIT);
      break;
  }
  const Transform& t = camera.transform();
  const Mat4 cameraWorld = WorldMatrix(t);
  const Vector3 position = cameraWorld.TransformPoint({});
  const Quaternion rotation = t.rotation();
  const float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
  // Keeps near above zero and far beyond near, as the projection divides by both their difference
  // and, through the depth step, near itself.
  const float nearZ = std::max(1e-3f, camera.nearClipPlane);
  const float farZ = std::max(nearZ + 1e-3f, camera.farClipPlane);
  const Mat4 projection = camera.orthographic ? Mat4::Orthographic(camera.orthographicSize, aspect, nearZ, farZ)
                                              : Mat4::Perspective(camera.fieldOfView, aspect, nearZ, farZ);
  const Mat4 viewProj = projection * Mat4::View(position, rotation);
  const Vector3 forward = rotation * Vector3::forward();
  // An orthographic view has parallel rays, so the eye is moved 100000 units back; the shader's
  // test of which side faces the camera then comes out nearly alike across the picture.
  const Vector3 eye = camera.orthographic ? position - forward * 1.0e5f : position;

  const Lighting& lighting = frameLighting_;
  const Vector3 light = lighting.direction.normalized();
  current_ = nullptr;  // other programs were in use since the last camera
  boundMesh_ = nullptr;
  for (Surface* s : {&plain_, &textured_}) {
    Use(*s);
    glUniformMatrix4fv(s->u.viewProj, 1, GL_FALSE, viewProj.m.data());
    glUniform3f(s->u.lightDir, light.x, light.y, light.z);
    glUniform3f(s->u.lightColor, lighting.color.r, lighting.color.g, lighting.color.b);
    glUniform3f(s->u.ambient, lighting.ambient.r, lighting.ambient.g, lighting.ambient.b);
    glUniform3f(s->u.eye, eye.x, eye.y, eye.z);
    SetUvOffset(*s, {});
    glUniform1i(s->u.texture, 0);
    SetFlipV(*s, true);
  }
  glActiveTexture(GL_TEXTURE0);
  // The GUI and texture uploads bind textures too: start from a known one.
  glBindTexture(GL_TEXTURE_2D, 0);
  boundTexture_ = 0;

  glEnable(GL_DEPTH_TEST);
  // Equal depth passes, so the later part wins a tie, which is the rule OrderFrontToBack is built
  // on.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  // Opaque parts are not blended, so texels below half alpha are cut out instead. DrawItem applies
  // the same limit to untextured parts.
  alphaCut_ = 0.5f;
  SetAlphaCut(textured_, alphaCut_);
  const View view{position, forward, nearZ, farZ, camera.orthographic};
  order_.clear();
  const auto shown = [&](const Item& item) {
    return Sees(camera, item.layer) && !OutsideView(viewProj, item.boundsMin, item.boundsMax);
  };
  for (const Item& item : opaque_) {
    if (shown(item)) order_.push_back(&item);
  }
  OrderFrontToBack(order_, view);
  for (const Item* item : order_) DrawItem(*item, view);

  glEnable(GL_BLEND);
  // Alpha gets its own factors so the picture stays opaque: alpha 0.5 over 1 gives 0.5 + 1 * 0.5 =
  // 1, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent parts are still hidden by opaque ones in front but do not hide each other, so they
  // have to be drawn from far to near.
  glDepthMask(GL_FALSE);
  alphaCut_ = 0.0f;
  SetAlphaCut(textured_, alphaCut_);
  std::vector<const Item*> sorted;
  for (const Item& item : transparent_) {
    if (shown(item)) sorted.push_back(&item);
  }
  // Measured to the part's origin, not its nearest point, so large overlapping parts are ordered
  // only roughly.
  const auto distance = [&](const Item* i) { return (i->world.TransformPoint({}) - position).sqrMagnitude(); };
  std::sort(sorted.begin(), sorted.end(), [&](const Item* a, const Item* b) { return distance(a) > distance(b); });
  for (const Item* item : sorted) DrawItem(*item, view);

  glBindVertexArray(0);
  boundMesh_ = nullptr;
  if (!texts_.empty()) {
    Surface& s = Use(textured_);
    SetLit(s, false);
    // Glyph coordinates come straight from the font's texture and need no flip. The loop at the
    // start of each camera turns it on again for the models.
    SetFlipV(s, false);
    SetUvOffset(s, {});
    BindTexture(fonts_.texture());
    for (const TextItem& text : texts_) {
      if (!Sees(camera, text.layer)) continue;
      SetTransform(s, text.world);
      glUniform4f(s.u.color, text.color.r, text.color.g, text.color.b, text.color.a);
      text.mesh->Draw();
    }
  }
  // The next camera's depth clear and opaque parts need depth writes back on.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  BindTexture(0);
}

// Falls back to the renderer's own lighting_ when the scene has no light.
SceneRenderer::Lighting SceneRenderer::SceneLighting() const {
  const Light* light = Light::SceneLight();
  if (!light) return lighting_;
  return {light->direction(), light->EffectiveColor(), light->ambient};
}

void SceneRenderer::ApplyFilter(Color filter) {
  if (filter.r >= 0.999f && filter.g >= 0.999f && filter.b >= 0.999f) return;
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  // Multiplies the picture by the filter: a channel at 0.8 under a filter of 0.5 becomes 0.4.
  // Nearly white changes nothing and has returned above.
  glBlendFunc(GL_DST_COLOR, GL_ZERO);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  filterProgram_.Use();
  // The filter program was bound without Use, so the remembered surface no longer holds.
  current_ = nullptr;
  glUniform4f(filterColor_, std::clamp(filter.r, 0.0f, 1.0f), std::clamp(filter.g, 0.0f, 1.0f),
              std::clamp(filter.b, 0.0f, 1.0f), 1.0f);
  glBindVertexArray(filterVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDisable(GL_BLEND);
}

void SceneRenderer::Render(int width, int height, Color colorFilter) {
  Gather();
  // One look for the scene's light a frame, not one per camera.
  frameLighting_ = SceneLighting();
  std::vector<Camera*> cameras = Camera::allCameras();
  // Cameras with a higher depth draw later and so on top; the stable sort keeps the given order
  // among equals.
  std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  if (cameras.empty()) {
    GlDriverScope driver;
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  // The filter belongs to the main camera's picture; without one it covers them all.
  const Camera* main = Camera::main();
  GlDriverScope driver;
  bool filtered = false;
  for (size_t i = 0; i < cameras.size(); ++i) {
    DrawCamera(*cameras[i], width, height, i == 0);
    // Undoes the camera's viewport, so that the filter covers the whole picture and not just that
    // camera's part.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    // The filter tints everything drawn so far, including earlier cameras, while later cameras
    // draw over it untinted.
    if (cameras[i] == main) {
      ApplyFilter(colorFilter);
      filtered = true;
    }
  }
  if (!filtered) ApplyFilter(colorFilter);
}

}  // namespace platform
