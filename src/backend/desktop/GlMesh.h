#pragma once

#include <cstdint>
#include <vector>

#include "backend/desktop/GlHeaders.h"

namespace platform {

struct MeshVertex {
  float px, py, pz;
  float nx, ny, nz;
  float u, v;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint32_t> indices;
};

// Vertices and triangles on the GPU: positions (0), normals (1), UVs (2).
// A streamed mesh is refilled as often as needed (3D text).
class GlMesh {
 public:
  explicit GlMesh(const MeshData& data, bool streamed = false);
  ~GlMesh();
  GlMesh(const GlMesh&) = delete;
  GlMesh& operator=(const GlMesh&) = delete;

  void Upload(const MeshData& data);
  void Draw() const;
  // Draws with this mesh's vertex array already bound (see Bind), so a run
  // of draws of one shape does not make the driver take up its vertex
  // layout again for each.
  void Bind() const { glBindVertexArray(vao_); }
  void DrawBound() const;
  int indexCount() const { return indexCount_; }

 private:
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  GLuint ibo_ = 0;
  GLenum usage_ = GL_STATIC_DRAW;
  int indexCount_ = 0;
};

}  // namespace platform
