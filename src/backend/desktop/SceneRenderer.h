#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backend/desktop/FigurePoseLibrary.h"
#include "backend/desktop/FigureRig.h"
#include "backend/desktop/FontLibrary.h"
#include "backend/desktop/GlMesh.h"
#include "backend/desktop/GlProgram.h"
#include "backend/desktop/ModelLibrary.h"
#include "backend/desktop/PrimitiveMeshes.h"
#include "backend/desktop/RenderMath.h"
#include "backend/desktop/TextureCache.h"
#include "platform/engine/Math.h"

namespace platform {

class Camera;
class Material;
class FigureRenderer;
class Transform;
class TextMesh;

// The forward renderer of scene objects: every enabled camera in depth order
// draws the models, figures and 3D texts on the layers it sees, lit by one
// directional light (the scene's Light, else a default) and an ambient term;
// each camera clears as its clear flags say. After the main camera the
// brightness colour filter multiplies the picture.
class SceneRenderer {
 public:
  struct Lighting {
    Vector3 direction = Quaternion::Euler(50, -30, 0) * Vector3::forward();  // where the light shines to
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    Color ambient{0.42f, 0.42f, 0.46f, 1.0f};
  };

  SceneRenderer(FontLibrary& fonts, TextureCache& textures);
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  ModelLibrary& models() { return models_; }
  FigurePoseLibrary& poses() { return poses_; }
  Lighting& lighting() { return lighting_; }

  // The light the scene is drawn with: its Light component, else the
  // default daylight above.
  Lighting SceneLighting() const;

  // Asks the font library for the face 3D text is drawn with.
  void RequireFonts();
  // Draws the scene into the bound framebuffer of the given size.
  void Render(int width, int height, Color colorFilter);

  // The world matrix of an object, its parents' transforms included.
  static Mat4 WorldMatrix(const Transform& transform);
  // The 3D text of a TextMesh in its object's space (glyph quads, atlas UVs).
  static MeshData BuildText(const TextMesh& text, const ImFont& font);

 private:
  struct Item {
    PrimitiveShape shape = PrimitiveShape::Box;
    Mat4 world;
    Color color;
    GLuint texture = 0;
    bool unlit = false;
    int layer = 0;
    Vector2 uvOffset;
    bool outlined = false;
    Color outline;
    // The world box of what the part draws (its outline shell included).
    Vector3 boundsMin;
    Vector3 boundsMax;
  };
  struct TextItem {
    const GlMesh* mesh = nullptr;
    Mat4 world;
    Color color;
    int layer = 0;
  };
  // What a text's glyph quads are made from; the quads are built and sent to
  // the GPU again only when one of these changes.
  struct TextShape {
    std::string text;
    std::string font;
    int fontSize = 0;
    float characterSize = 0;
    float lineSpacing = 0;
    Color color;
    int anchor = 0;
    int alignment = 0;
    int fontStyle = 0;
    const ImFont* face = nullptr;
    int atlas = 0;
    bool operator==(const TextShape&) const = default;
  };
  struct CachedText {
    TextShape shape;
    std::unique_ptr<GlMesh> mesh;
    bool empty = true;
    bool seen = false;
  };
  const GlMesh* TextMeshFor(const TextMesh& text, const ImFont& font);

  void Gather();
  static constexpr const char* kOutlineColor = "_OutlineColor";
  static constexpr float kOutlineScale = 1.08f;

  void AddModel(const ModelDefinition& model, const Mat4& frame, Color tint, const std::string& textureOverride, int layer,
                const Material* material = nullptr);
  void AddRagdoll(const FigureRenderer& figure);
  // What a camera's view needs to order and cull the parts it draws.
  struct View {
    Vector3 position;
    Vector3 forward;
    float nearZ = 0;
    float farZ = 0;
    bool orthographic = false;
  };
  // Files a part as opaque or see-through, with its world box.
  void Push(Item item);
  // Nearest parts first within each run of parts without an outline, so the
  // rasteriser's depth test turns away what lies behind them before it is
  // shaded; a part passes another only where no pixel can hold both at the
  // same depth, so the picture stays the same.
  static void OrderFrontToBack(std::vector<const Item*>& parts, const View& view);
  void DrawCamera(const Camera& camera, int width, int height, bool first);
  void DrawItem(const Item& item, const View& view);
  void DrawOutline(const Item& item, const View& view);
  GLenum ShellCulling(PrimitiveShape shape, const Mat4& shell, const View& view) const;
  void ApplyFilter(Color filter);

  FontLibrary& fonts_;
  TextureCache& textures_;
  ModelLibrary models_;
  FigurePoseLibrary poses_;
  Lighting lighting_;
  PrimitiveMeshes meshes_;
  // One variant of the surface shader, where its uniforms are, and the
  // values last given to the ones that change seldom (so unchanged ones are
  // not sent to the driver again for every draw).
  struct Surface {
    explicit Surface(bool withTexture);
    GlProgram program;
    struct {
      GLint model = -1, viewProj = -1, normal = -1, color = -1, lit = -1, flipV = -1, texture = -1;
      GLint lightDir = -1, lightColor = -1, ambient = -1, eye = -1, uvOffset = -1, alphaCut = -1;
    } u;
    int lit = -1;
    int flipV = -1;
    float alphaCut = -1.0f;
    Vector2 uvOffset{-1.0e9f, -1.0e9f};
  };
  Surface& Use(Surface& surface);
  // These set a uniform of the program in use, which must be s.
  static void SetLit(Surface& s, bool lit);
  static void SetUvOffset(Surface& s, Vector2 offset);
  static void SetFlipV(Surface& s, bool flip);
  void SetAlphaCut(Surface& s, float cut);
  static void SetTransform(const Surface& s, const Mat4& world);
  void BindTexture(GLuint texture);
  // Draws a primitive, binding its vertices only when the last draw was of
  // another shape.
  void DrawShape(PrimitiveShape shape);

  Surface textured_;
  Surface plain_;
  Surface* current_ = nullptr;
  GLuint boundTexture_ = 0;
  const GlMesh* boundMesh_ = nullptr;
  float alphaCut_ = 0.5f;  // the alpha test of the pass being drawn
  GlProgram filterProgram_;
  GLuint filterVao_ = 0;
  GLint filterColor_ = -1;

  std::vector<Item> opaque_;
  std::vector<Item> transparent_;
  std::vector<TextItem> texts_;
  std::vector<const Item*> order_;  // the opaque parts one camera draws, in drawing order
  std::unordered_map<const TextMesh*, CachedText> textCache_;
  Lighting frameLighting_;
  std::vector<FigureRig::Piece> pieces_;
};

}  // namespace platform
