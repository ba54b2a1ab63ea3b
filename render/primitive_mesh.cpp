#include "render/primitive_mesh.h"

#include <array>
#include <cmath>
#include <numbers>

namespace render {

namespace {

using engine::Vec3;

constexpr float kPi = std::numbers::pi_v<float>;

class Builder {
 public:
  /// One flat triangle: its own three vertices with the face normal.
  void FlatTriangle(Vec3 a, Vec3 b, Vec3 c, float stretch = 0.0f) {
    const Vec3 n = engine::SafeNormalize(glm::cross(b - a, c - a));
    const auto base = static_cast<uint32_t>(data.vertices.size());
    for (const Vec3& p : {a, b, c}) data.vertices.push_back(Vertex(p, n, stretch));
    data.indices.insert(data.indices.end(), {base, base + 1, base + 2});
  }
  /// A flat quad a-b-c-d going round its outward face.
  void FlatQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    FlatTriangle(a, b, c);
    FlatTriangle(a, c, d);
  }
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
  return std::move(b.data);
}

MeshData Sphere() {
  // An icosahedron split once: 80 facets, round enough to read as a ball, few enough to look cut.
  const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<Vec3> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                         {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
  const std::array<std::array<int, 3>, 20> faces{{{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11},
                                                  {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                                  {3, 9, 4}, {3, 4, 2}, {3, 2, 6}, {3, 6, 8}, {3, 8, 9},
                                                  {4, 9, 5}, {2, 4, 11}, {6, 2, 10}, {8, 6, 7}, {9, 8, 1}}};
  Builder b;
  auto onSphere = [](Vec3 p) { return glm::normalize(p) * 0.5f; };
  for (const auto& f : faces) {
    const Vec3 a = onSphere(v[f[0]]), c1 = onSphere(v[f[1]]), c2 = onSphere(v[f[2]]);
    const Vec3 ab = onSphere(a + c1), bc = onSphere(c1 + c2), ca = onSphere(c2 + a);
    b.FlatTriangle(a, ab, ca);
    b.FlatTriangle(c1, bc, ab);
    b.FlatTriangle(c2, ca, bc);
    b.FlatTriangle(ab, bc, ca);
  }
  return std::move(b.data);
}

MeshData Capsule() {
  constexpr int kSegments = 14;
  constexpr int kRings = 4;  // per half, pole excluded
  Builder b;
  // Rows from the top pole down; the equator appears twice, once for each half.
  std::vector<std::vector<uint32_t>> rows;
  auto addRow = [&](float phi, float stretch) {
    std::vector<uint32_t> row;
    for (int s = 0; s <= kSegments; ++s) {
      const float theta = 2.0f * kPi * static_cast<float>(s) / kSegments;
      const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
      row.push_back(b.Add(n * 0.5f, n, stretch));
    }
    rows.push_back(std::move(row));
  };
  for (int r = 0; r <= kRings; ++r) addRow(kPi * 0.5f * static_cast<float>(r) / kRings, 1.0f);
  for (int r = 0; r <= kRings; ++r) addRow(kPi * 0.5f + kPi * 0.5f * static_cast<float>(r) / kRings, -1.0f);
  for (size_t r = 0; r + 1 < rows.size(); ++r) {
    for (int s = 0; s < kSegments; ++s) {
      const uint32_t a = rows[r][s], c = rows[r][s + 1], d = rows[r + 1][s], e = rows[r + 1][s + 1];
      // Going down (d below a) and round (c after a) winds a-c-e outward.
      b.Triangle(a, c, e);
      b.Triangle(a, e, d);
    }
  }
  return std::move(b.data);
}

MeshData Cylinder() {
  constexpr int kSegments = 12;
  Builder b;
  for (int s = 0; s < kSegments; ++s) {
    const float a0 = 2.0f * kPi * static_cast<float>(s) / kSegments;
    const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / kSegments;
    const Vec3 t0 = Ring(a0, 0.5f, 0.5f), t1 = Ring(a1, 0.5f, 0.5f);
    const Vec3 b0 = Ring(a0, 0.5f, -0.5f), b1 = Ring(a1, 0.5f, -0.5f);
    b.FlatQuad(b0, t0, t1, b1);
    b.FlatTriangle({0, 0.5f, 0}, t1, t0);
    b.FlatTriangle({0, -0.5f, 0}, b0, b1);
  }
  return std::move(b.data);
}

MeshData Cone() {
  constexpr int kSegments = 10;
  Builder b;
  const Vec3 apex{0, 0.5f, 0};
  for (int s = 0; s < kSegments; ++s) {
    const float a0 = 2.0f * kPi * static_cast<float>(s) / kSegments;
    const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / kSegments;
    const Vec3 b0 = Ring(a0, 0.5f, -0.5f), b1 = Ring(a1, 0.5f, -0.5f);
    b.FlatTriangle(b0, apex, b1);
    b.FlatTriangle({0, -0.5f, 0}, b0, b1);
  }
  return std::move(b.data);
}

MeshData Plane() {
  // A grid rather than one quad, so water can move its vertices.
  constexpr int kCells = 16;
  Builder b;
  for (int z = 0; z <= kCells; ++z)
    for (int x = 0; x <= kCells; ++x)
      b.Add({static_cast<float>(x) / kCells - 0.5f, 0.0f, static_cast<float>(z) / kCells - 0.5f}, {0, 1, 0});
  auto at = [](int x, int z) { return static_cast<uint32_t>(z * (kCells + 1) + x); };
  for (int z = 0; z < kCells; ++z) {
    for (int x = 0; x < kCells; ++x) {
      b.Triangle(at(x, z), at(x, z + 1), at(x + 1, z + 1));
      b.Triangle(at(x, z), at(x + 1, z + 1), at(x + 1, z));
    }
  }
  return std::move(b.data);
}

}  // namespace

MeshData GeneratePrimitive(engine::PrimitiveShape shape) {
  switch (shape) {
    case engine::PrimitiveShape::Box: return Box();
    case engine::PrimitiveShape::Sphere: return Sphere();
    case engine::PrimitiveShape::Capsule: return Capsule();
    case engine::PrimitiveShape::Cylinder: return Cylinder();
    case engine::PrimitiveShape::Cone: return Cone();
    case engine::PrimitiveShape::Plane: return Plane();
  }
  return Box();
}

}  // namespace render
