/*
 * Builds each primitive shape in code as a vertex list and a triangle index list.
 * GeneratePrimitive picks the shape's function and turns the detail level into segment, ring or
 * cell counts; that function fills a local Builder and moves its data out. Vertices are only
 * appended, so an index handed out by Add stays good while the triangles are put together. The
 * order of the corners in each triangle decides which side is outside, so it matters as much as
 * the positions.
 */
#include "render/primitive_mesh.h"

#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace render {

namespace {

using engine::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;

class Builder {
 public:
  /// A flat quad a-b-c-d going round its outward face.
  void FlatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    // The normal comes from a, b and c alone, so d must lie in their plane. For the box's top, b -
    // a is (0, 0, 1) and c - a is (1, 0, 1), whose cross product is (0, 1, 0): up and outward.
    const Vec3 n = engine::SafeNormalize(glm::cross(b - a, c - a));
    const uint32_t i = Add(a, n);
    Add(b, n);
    Add(c, n);
    Add(d, n);
    data.indices.insert(data.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
  }
  // Returns the new vertex's index for use in Triangle. Only the capsule passes a stretch; at 0 a
  // vertex belongs to neither half.
  uint32_t Add(Vec3 p, Vec3 n, float stretch = 0.0f) {
    data.vertices.push_back(Vertex(p, n, stretch));
    return static_cast<uint32_t>(data.vertices.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) { data.indices.insert(data.indices.end(), {a, b, c}); }

  MeshData data;

 private:
  static MeshVertex Vertex(Vec3 p, Vec3 n, float stretch) {
    return MeshVertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, stretch};
  }
};

Vec3 Ring(float angle, float radius, float y) { return {std::cos(angle) * radius, y, std::sin(angle) * radius}; }

MeshData Box() {
  Builder b;
  const float h = 0.5f;
  // Each face listed going round as seen from outside.
  b.FlatQuad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});      // top
  b.FlatQuad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});  // bottom
  b.FlatQuad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});      // +x
  b.FlatQuad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});  // -x
  b.FlatQuad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});      // +z
  b.FlatQuad({-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});  // -z
  // `data` is a member of a local, which a plain return would copy; the move hands over its
  // vectors instead.
  return std::move(b.data);
}

MeshData Sphere(bool split) {
  // An icosahedron split once: 80 facets, round enough to read as a ball, few enough to look
  // cut (unsplit, 20, for shadows). Corners are shared; the facets come from the shader's flat
  // normals.
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<Vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  // These index `v`, and the loop below adds the corners in the same order, so they serve as
  // vertex indices too.
  const std::array<std::array<uint32_t, 3>, 20> faces{{{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11},
                                                       {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                                       {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9},
                                                       {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}}};
  Builder b;
  for (const Vec3& p : v) b.Add(glm::normalize(p) * 0.5f, glm::normalize(p));
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> midpoints;
  auto mid = [&](uint32_t i, uint32_t j) {
    // Two faces share each edge and may walk it in opposite directions; the sorted key lets the
    // second find the first's midpoint. The split ball thus has 12 corners + 30 edge midpoints =
    // 42 vertices.
    const auto key = std::minmax(i, j);
    auto it = midpoints.find(key);
    if (it != midpoints.end()) return it->second;
    const MeshVertex& a = b.data.vertices[i];
    const MeshVertex& c = b.data.vertices[j];
    // Normalizing makes halving the sum needless and pushes the midpoint out onto the sphere. It
    // must be worked out before Add, which can move the vertex storage and leave `a` and `c`
    // dangling.
    const Vec3 n = glm::normalize(Vec3(a.position[0] + c.position[0], a.position[1] + c.position[1],
                                       a.position[2] + c.position[2]));
    const uint32_t index = b.Add(n * 0.5f, n);
    midpoints.emplace(key, index);
    return index;
  };
  for (const auto& f : faces) {
    if (!split) {
      b.Triangle(f[0], f[1], f[2]);
      continue;
    }
    const uint32_t ab = mid(f[0], f[1]), bc = mid(f[1], f[2]), ca = mid(f[2], f[0]);
    // Three corner triangles and the middle one, each going round the same way as the face they
    // replace.
    b.Triangle(f[0], ab, ca);
    b.Triangle(f[1], bc, ab);
    b.Triangle(f[2], ca, bc);
    b.Triangle(ab, bc, ca);
  }
  return std::move(b.data);
}

MeshData Capsule(int segments, int rings) {
  // Rows of `segments` corners from the top down, each half from its pole to the equator
  // (`rings` rows per half), the equator ring once in each half so the halves can part.
  Builder b;
  // Adds one ring at angle `phi` down from the top pole (half pi is the equator) and returns its
  // first index.
  auto row = [&](float phi, float stretch) {
    const auto first = static_cast<uint32_t>(b.data.vertices.size());
    for (int s = 0; s < segments; ++s) {
      const float theta = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      b.Add(n * 0.5f, n, stretch);
    }
    return first;
  };
  const uint32_t top = b.Add({0, 0.5f, 0}, {0, 1, 0}, 1.0f);
  std::vector<uint32_t> rows;
  for (int r = 1; r <= rings; ++r) rows.push_back(row(kPi * 0.5f * static_cast<float>(r) / static_cast<float>(rings), 1.0f));
  // Starts at r = 0 to repeat the equator, where the upper half ended. With 3 rings the rows lie
  // at 30, 60 and 90 degrees, then 90, 120 and 150; the poles are single vertices.
  for (int r = 0; r < rings; ++r)
    rows.push_back(row(kPi * 0.5f + kPi * 0.5f * static_cast<float>(r) / static_cast<float>(rings), -1.0f));
  const uint32_t bottom = b.Add({0, -0.5f, 0}, {0, -1, 0}, -1.0f);
  const auto n = static_cast<uint32_t>(segments);
  for (uint32_t s = 0; s < n; ++s) {
    const uint32_t next = (s + 1) % n;
    b.Triangle(top, rows.front() + next, rows.front() + s);
    // The two equator rows are joined like any others. Their quads have no area until the halves
    // part, and then become the capsule's straight wall.
    for (size_t r = 0; r + 1 < rows.size(); ++r) {
      // Going down (d below a) and round (c after a) winds a-c-e outward.
      const uint32_t a = rows[r] + s, c = rows[r] + next, d = rows[r + 1] + s, e = rows[r + 1] + next;
      b.Triangle(a, c, e);
      b.Triangle(a, e, d);
    }
    b.Triangle(rows.back() + s, rows.back() + next, bottom);
  }
  return std::move(b.data);
}

// A ring of `segments` corners at height y, plus its centre; returns the first corner's index.
uint32_t AddRing(Builder& b, int segments, float y, uint32_t& center) {
  // The centre goes in before the ring, so the ring starts at the index after it. The sign of y
  // turns its normal up or down.
  center = b.Add({0, y, 0}, {0, y > 0 ? 1.0f : -1.0f, 0});
  const uint32_t first = static_cast<uint32_t>(b.data.vertices.size());
  for (int s = 0; s < segments; ++s) {
    const Vec3 p = Ring(2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments), 0.5f, y);
    // The normal points sideways even though the caps use these corners too; that works because
    // the cylinder and cone are drawn faceted.
    b.Add(p, engine::SafeNormalize(Vec3(p.x, 0, p.z)));
  }
  return first;
}

MeshData Cylinder(uint32_t segments) {
  Builder b;
  uint32_t topCenter = 0, bottomCenter = 0;
  const uint32_t top = AddRing(b, static_cast<int>(segments), 0.5f, topCenter);
  const uint32_t bottom = AddRing(b, static_cast<int>(segments), -0.5f, bottomCenter);
  for (uint32_t s = 0; s < segments; ++s) {
    // The last segment wraps to corner 0, closing the side without a doubled seam. With 12
    // segments: 26 vertices and 48 triangles.
    const uint32_t n = (s + 1) % segments;
    b.Triangle(bottom + s, top + s, top + n);
    b.Triangle(bottom + s, top + n, bottom + n);
    // The two caps go round in opposite directions, since one faces up and the other down.
    b.Triangle(topCenter, top + n, top + s);
    b.Triangle(bottomCenter, bottom + s, bottom + n);
  }
  return std::move(b.data);
}

MeshData Cone(uint32_t segments) {
  Builder b;
  uint32_t bottomCenter = 0;
  const uint32_t bottom = AddRing(b, static_cast<int>(segments), -0.5f, bottomCenter);
  // One apex serves every side triangle; its upward normal fits none of them, which faceted
  // drawing makes harmless.
  const uint32_t apex = b.Add({0, 0.5f, 0}, {0, 1, 0});
  for (uint32_t s = 0; s < segments; ++s) {
    const uint32_t n = (s + 1) % segments;
    b.Triangle(bottom + s, apex, bottom + n);
    b.Triangle(bottomCenter, bottom + s, bottom + n);
  }
  return std::move(b.data);
}

MeshData Plane(int cells) {
  // A grid rather than one quad, so water can move its vertices.
  Builder b;
  for (int z = 0; z <= cells; ++z)
    for (int x = 0; x <= cells; ++x)
      b.Add({static_cast<float>(x) / static_cast<float>(cells) - 0.5f, 0.0f, static_cast<float>(z) / static_cast<float>(cells) - 0.5f}, {0, 1, 0});
  // Must match the loops above, which add z row by row with cells + 1 corners in each. With 16
  // cells, at(0, 1) is 17.
  auto at = [cells](int x, int z) { return static_cast<uint32_t>(z * (cells + 1) + x); };
  for (int z = 0; z < cells; ++z) {
    for (int x = 0; x < cells; ++x) {
      b.Triangle(at(x, z), at(x, z + 1), at(x + 1, z + 1));
      b.Triangle(at(x, z), at(x + 1, z + 1), at(x + 1, z));
    }
  }
  return std::move(b.data);
}

}  // namespace

// Has to agree with the generators: a shape whose shared corners carry normals that don't fit its
// faces belongs here. The box is left out because FlatQuad gives each face its own corners.
bool IsFaceted(engine::PrimitiveShape shape) {
  return shape == engine::PrimitiveShape::Sphere || shape == engine::PrimitiveShape::Cylinder ||
         shape == engine::PrimitiveShape::Cone;
}

MeshData GeneratePrimitive(engine::PrimitiveShape shape, MeshDetail detail) {
  const bool full = detail == MeshDetail::Full;
  switch (shape) {
    case engine::PrimitiveShape::Box: return Box();
    case engine::PrimitiveShape::Sphere: return Sphere(full);
    // Full is 74 vertices and 144 triangles, coarse 34 and 64.
    case engine::PrimitiveShape::Capsule: return full ? Capsule(12, 3) : Capsule(8, 2);
    case engine::PrimitiveShape::Cylinder: return Cylinder(full ? 12 : 8);
    case engine::PrimitiveShape::Cone: return Cone(full ? 10 : 6);
    case engine::PrimitiveShape::Plane: return Plane(full ? 16 : 1);
  }
  // Reached only by a value outside the enum, which gets a box rather than an empty mesh.
  return Box();
}

}  // namespace render
