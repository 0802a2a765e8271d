// Pictures from PNG files reach the screen the right way up, in the GUI and
// on models, and a missing one is its flat colour.

#include <stb_image_write.h>

#include <fstream>

#include "DesktopTestSupport.h"
#include "platform/engine/ModelRenderer.h"

namespace platform::desktoptest {

namespace {

// Writes a small picture and a model that wears it into a temporary data root, draws them through
// the GUI or a ModelRenderer, and reads single pixels back from the finished frame. Near compares
// red, green and blue within a tolerance and ignores alpha.
bool Near(Color a, Color b, float tolerance = 0.05f) {
  return std::fabs(a.r - b.r) <= tolerance && std::fabs(a.g - b.g) <= tolerance && std::fabs(a.b - b.b) <= tolerance;
}

// Lets a test run its own drawing code inside OnGUI. An unset draw is skipped, since calling an
// empty std::function throws.
class Painter : public Component {
 public:
  std::function<void()> draw;
  void OnGUI() override {
    if (draw) draw();
  }
};

// Textures/quarters.png: red top left, green top right, blue bottom left,
// white bottom right; Models/poster.json: an unlit quad wearing it.
class PngTextureTest : public DesktopTest {
 protected:
  std::filesystem::path DataRoot() const override {
    const auto root = folder_.path();
    std::filesystem::create_directories(root / "Textures");
    std::filesystem::create_directories(root / "Models");
    constexpr int kSize = 8;
    std::vector<unsigned char> rgba(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        // Four bytes a pixel, top row first: x = 5, y = 1 starts at byte (8 + 5) * 4 = 52 and lies
        // in the green quarter.
        unsigned char* p = &rgba[static_cast<size_t>((y * kSize + x) * 4)];
        const bool right = x >= kSize / 2, bottom = y >= kSize / 2;
        // Red is set on one diagonal, green in the right half and blue in the bottom half, so the
        // bottom right gets all three and is white. With four different quarters, a flip or a
        // swapped channel shows up.
        p[0] = (!bottom && !right) || (bottom && right) ? 255 : 0;
        p[1] = (!bottom && right) || (bottom && right) ? 255 : 0;
        p[2] = bottom ? 255 : 0;
        p[3] = 255;
      }
    }
    stbi_write_png((root / "Textures" / "quarters.png").c_str(), kSize, kSize, 4, rgba.data(), kSize * 4);
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // root is returned.
    std::ofstream(root / "Models" / "poster.json")
        << R"({ "parts": [ { "shape": "quad", "scale": [2, 2, 1], "texture": "Textures/quarters", "unlit": true } ] })";
    return root;
  }
  TempFolder folder_;
};

}  // namespace

TEST_F(PngTextureTest, AGuiPictureIsDrawnUprightAndAMissingOneLeavesTheScreenAlone) {
  LogLines log;
  AddCamera({0, 0, 0});
  auto& painter = GameObject::Create("painter").AddComponent<Painter>();
  painter.draw = [] {
    GUI::DrawTexture({0, 0, 200, 200}, "quarters");
    GUI::DrawTexture({300, 0, 100, 100}, "no_such_picture");
  };
  // Two frames ask for the missing picture more than once, so the count of 1 below shows that its
  // log line is not repeated.
  RunFrames(2);
  // The picture covers 200 by 200 pixels from the top left corner, so 50 and 150 are the middles
  // of its quarters.
  EXPECT_TRUE(Near(frame().Pixel(50, 50), {1, 0, 0, 1}));
  EXPECT_TRUE(Near(frame().Pixel(150, 50), {0, 1, 0, 1}));
  EXPECT_TRUE(Near(frame().Pixel(50, 150), {0, 0, 1, 1}));
  EXPECT_TRUE(Near(frame().Pixel(150, 150), {1, 1, 1, 1}));
  EXPECT_TRUE(Near(frame().Pixel(350, 50), {0, 0, 0, 1}));
  EXPECT_EQ(log.Count("no_such_picture"), 1);
}

TEST_F(PngTextureTest, AModelsPictureFacesTheCameraUpright) {
  AddCamera({0, 0, -2});
  GameObject& poster = GameObject::Create("poster");
  poster.AddComponent<ModelRenderer>().model = "poster";
  RunFrames(1);
  // Rows count downwards from the top of the frame, so cy - 40 lies above the middle.
  const int cx = frame().width / 2, cy = frame().height / 2;
  EXPECT_TRUE(Near(frame().Pixel(cx - 40, cy - 40), {1, 0, 0, 1})) << "top left";
  EXPECT_TRUE(Near(frame().Pixel(cx + 40, cy - 40), {0, 1, 0, 1})) << "top right";
  EXPECT_TRUE(Near(frame().Pixel(cx - 40, cy + 40), {0, 0, 1, 1})) << "bottom left";
  EXPECT_TRUE(Near(frame().Pixel(cx + 40, cy + 40), {1, 1, 1, 1})) << "bottom right";
}

}  // namespace platform::desktoptest
