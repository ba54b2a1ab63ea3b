/*
 * Puts a mesh into GPU buffers once and then draws many copies of it with one call. Upload records
 * the mesh's own attributes (locations 0 to 2) in a vertex array object, and BindInstances aims
 * locations 3 to 13 at a slice of a buffer that the caller owns. DrawInstanced draws from the
 * vertex array that is bound at that moment, so it has to follow BindInstances on the same mesh.
 */
#include "render/gpu_mesh.h"

#include <cstdint>

namespace render {

namespace {
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }
}  // namespace

GpuMesh::~GpuMesh() {
  if (_ebo != 0) glDeleteBuffers(1, &_ebo);
  if (_vbo != 0) glDeleteBuffers(1, &_vbo);
  if (_vao != 0) glDeleteVertexArrays(1, &_vao);
}

// Call once per object, with a GL context current: each call generates new names.
void GpuMesh::Upload(const MeshData& data) {
  glGenVertexArrays(1, &_vao);
  glGenBuffers(1, &_vbo);
  glGenBuffers(1, &_ebo);
  // Bound before the rest because it records the element buffer binding and the attribute
  // pointers.
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, _vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  constexpr GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, Offset(offsetof(MeshVertex, stretch)));
  // Divisor 1 advances these once per instance instead of once per vertex. Their pointers wait for
  // BindInstances, as buffer and offset vary.
  for (GLuint location = 3; location <= 13; ++location) {
    glEnableVertexAttribArray(location);
    glVertexAttribDivisor(location, 1);
  }
  glBindVertexArray(0);
  _indexCount = static_cast<int>(data.indices.size());
}

void GpuMesh::BindInstances(GLuint instanceBuffer, size_t byteOffset) const {
  glBindVertexArray(_vao);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  constexpr GLsizei stride = sizeof(InstanceData);
  // A matrix takes one location per column: model fills 3 to 6, normalMatrix 7 to 9. Column 2 of
  // model starts 2 * 4 * 4 = 32 bytes into it.
  for (GLuint column = 0; column < 4; ++column)
    glVertexAttribPointer(3 + column, 4, GL_FLOAT, GL_FALSE, stride,
                          Offset(byteOffset + offsetof(InstanceData, model) + column * 4 * sizeof(float)));
  for (GLuint column = 0; column < 3; ++column)
    glVertexAttribPointer(7 + column, 3, GL_FLOAT, GL_FALSE, stride,
                          Offset(byteOffset + offsetof(InstanceData, normalMatrix) + column * 3 * sizeof(float)));
  glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, Offset(byteOffset + offsetof(InstanceData, size)));
  glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, Offset(byteOffset + offsetof(InstanceData, color)));
  glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride, Offset(byteOffset + offsetof(InstanceData, detail)));
  glVertexAttribPointer(13, 4, GL_FLOAT, GL_FALSE, stride, Offset(byteOffset + offsetof(InstanceData, emission)));
}

void GpuMesh::DrawInstanced(int count) const {
  if (count <= 0) return;
  glDrawElementsInstanced(GL_TRIANGLES, _indexCount, GL_UNSIGNED_INT, nullptr, count);
}

}  // namespace render
