#pragma once

#include <imgui.h>

#include "backend/desktop/GlProgram.h"

namespace platform {

// Draws Dear ImGui's draw data with the 3.3 core pipeline: one streamed
// vertex buffer, scissored per command, textures by GL name.
class ImGuiGlRenderer {
 public:
  ImGuiGlRenderer();
  ~ImGuiGlRenderer();
  ImGuiGlRenderer(const ImGuiGlRenderer&) = delete;
  ImGuiGlRenderer& operator=(const ImGuiGlRenderer&) = delete;

  void Render(const ImDrawData& data, int framebufferWidth, int framebufferHeight);

 private:
  GlProgram program_;
  GLint projection_ = -1;
  GLint texture_ = -1;
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  GLuint ibo_ = 0;
};

}  // namespace platform
