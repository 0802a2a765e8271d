#pragma once

#include <array>
#include <vector>

#include "backend/desktop/FigurePoseLibrary.h"
#include "backend/desktop/ModelLibrary.h"
#include "backend/desktop/RenderMath.h"
#include "platform/engine/FigureRenderer.h"

namespace platform {

// Turns a pose into the body pieces of a jointed figure and the frames its
// models hang from. The figure stands on the origin of `root`, facing +z,
// its right hand on +x, FigureRenderer::kStandardHeight high at scale 1.
class FigureRig {
 public:
  struct Piece {
    PrimitiveShape shape = PrimitiveShape::Box;
    Mat4 world;
    Color color;
  };
  struct Colors {
    Color skin;
    Color tunic;
    Color trousers;
    Color boots;
  };
  static constexpr int kMountCount = 6;
  using Mounts = std::array<Mat4, kMountCount>;

  static Colors ColorsOf(const FigureRenderer& figure);
  static void Build(const FigurePose& pose, const Mat4& root, const Colors& colors, std::vector<Piece>& pieces,
                    Mounts& mounts);
  static const Mat4& MountFrame(const Mounts& mounts, FigureRenderer::Mount mount) {
    return mounts[static_cast<size_t>(mount)];
  }
};

}  // namespace platform
