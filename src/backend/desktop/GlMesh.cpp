/*
 * Keeps one indexed triangle mesh in GL buffers, with a vertex array that remembers its layout.
 * The constructor records the layout once and then fills the buffers through Upload, which can be
 * called again with new data of any size. Creation, use and destruction all need the GL context
 * current.
 */
#include "backend/desktop/GlMesh.h"

#include <cstddef>

namespace platform {

GlMesh::GlMesh(const MeshData& data, bool streamed) : usage_(streamed ? GL_STREAM_DRAW : GL_STATIC_DRAW) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Bound while the vertex array is, which stores the index buffer in it; the draw calls rely on
  // that.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
  glEnableVertexAttribArray(0);
  // Also ties the attribute to the vertex buffer bound at this moment, so the buffer must be bound
  // first.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, px)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, u)));
  glBindVertexArray(0);
  Upload(data);
}

GlMesh::~GlMesh() {
  glDeleteBuffers(1, &ibo_);
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void GlMesh::Upload(const MeshData& data) {
  // Comes before the index buffer's binding, which would otherwise change whichever vertex array
  // was bound.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), usage_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)),
               data.indices.data(), usage_);
  glBindVertexArray(0);
  indexCount_ = static_cast<int>(data.indices.size());
}

void GlMesh::Draw() const {
  if (indexCount_ == 0) return;
  glBindVertexArray(vao_);
  glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
  glBindVertexArray(0);
}

// The caller must have bound this mesh's vertex array, which stays bound afterwards; this saves
// rebinding between repeated draws.
void GlMesh::DrawBound() const {
  if (indexCount_ == 0) return;
  glDrawElements(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr);
}

}  // namespace platform
