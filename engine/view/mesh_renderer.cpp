#include "engine/view/mesh_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"

namespace engine {

MeshRenderer::MeshRenderer(PrimitiveShape shape, Vec3 size, Vec4 color, SurfaceStyle surface)
    : _shape(shape), _size(size), _color(color), _surface(surface) {}

void MeshRenderer::OnEnable() {
  _enabledIndex = _enabled.size();
  _enabled.push_back(this);
}

void MeshRenderer::OnDisable() {
  // OnDisable only follows an OnEnable, so this renderer is in the list at _enabledIndex.
  MeshRenderer* last = _enabled.back();
  _enabled[_enabledIndex] = last;
  last->_enabledIndex = _enabledIndex;
  _enabled.pop_back();
}

Mat4 MeshRenderer::MeshMatrix() const {
  Vec3 scale = _size;
  if (_shape == PrimitiveShape::Plane) scale.y = 1.0f;
  return Trs(_meshOffset, _meshRotation, scale);
}

Mat4 MeshRenderer::WorldMatrix() const { return transform().LocalToWorld() * MeshMatrix(); }

MeshRenderer::Bounds MeshRenderer::WorldBounds() const {
  // The unit primitives all fit the cube [-0.5, 0.5]^3 (the plane is flat at y = 0), and a
  // capsule keeps its total height, so the box of the transformed cube bounds the shape.
  Vec3 size = _size;
  if (_shape == PrimitiveShape::Plane) size.y = 0.0f;
  const Mat4 m = transform().LocalToWorld() * Trs(_meshOffset, _meshRotation, size);
  const Vec3 center = Vec3(m[3]);
  Vec3 extents{0.0f};
  for (int axis = 0; axis < 3; ++axis) {
    const Vec3 column = Vec3(m[axis]) * 0.5f;
    extents += glm::abs(column);
  }
  return Bounds{center, extents};
}

}  // namespace engine
