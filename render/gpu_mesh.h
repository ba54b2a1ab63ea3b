#pragma once
// A primitive mesh on the GPU, set up for instanced drawing: the mesh's own vertex attributes
// plus the per-instance attributes, which point into the frame's instance buffer.

#include <cstddef>

#include "render/gl.h"
#include "render/primitive_mesh.h"

namespace render {

/// One instance as the shaders read it (see kInstanceInputs in shaders.h).
struct InstanceData {
  float model[16];
  float normalMatrix[9];
  float size[4];      // w: capsule stretch
  float color[4];
  float detail[4];
  float emission[4];  // w: per-object variation in [0, 1)
};

class GpuMesh {
 public:
  GpuMesh() = default;
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  void Upload(const MeshData& data);
  /// Points the instance attributes at `byteOffset` in `instanceBuffer` (leaves the VAO bound).
  void BindInstances(GLuint instanceBuffer, size_t byteOffset) const;
  void DrawInstanced(int count) const;
  int IndexCount() const { return _indexCount; }

 private:
  GLuint _vao = 0, _vbo = 0, _ebo = 0;
  int _indexCount = 0;
};

}  // namespace render
