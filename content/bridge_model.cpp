/*
 * Lays box planks along a quadratic curve and replaces the whole set when a point shifts.
 * LateUpdate asks PointsMoved, which compares the points with _laidFrom, the positions recorded by
 * the last Layout. Everything is measured in the bridge's local space, so moving the bridge
 * together with its points rebuilds nothing.
 */
#include "content/bridge_model.h"

#include <cmath>

#include "content/palette.h"
#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/runtime.h"
#include "engine/physics/box_collider.h"
#include "engine/view/mesh_renderer.h"

namespace content {

using engine::Vec3;

namespace {
Vec3 LocalOf(const engine::Transform& bridge, const engine::Handle<engine::GameObject>& point) {
  return bridge.InverseTransformPoint(point->transform().Position());
}
}  // namespace

engine::Vec3 BridgeModel::CurvePoint(float t) const {
  if (points.size() < 3 || !points[0] || !points[1] || !points[2]) return Vec3(0.0f);
  const Vec3 a = LocalOf(transform(), points[0]);
  const Vec3 m = LocalOf(transform(), points[1]);
  const Vec3 b = LocalOf(transform(), points[2]);
  // A quadratic curve from a to b whose control point makes it pass through m at t = 0.5.
  const Vec3 c = 2.0f * m - 0.5f * (a + b);
  // With a and b at height 0 and m at -1, c is at -2, and t = 0.5 gives 2 * 0.5 * 0.5 * -2 = -1,
  // the height of m.
  const float u = 1.0f - t;
  return u * u * a + 2.0f * u * t * c + t * t * b;
}

bool BridgeModel::PointsMoved() const {
  // Nothing laid yet counts as moved, so LateUpdate keeps retrying until all three points exist.
  if (_laidFrom.size() != 3) return true;
  for (size_t i = 0; i < 3; ++i)
    if (!points[i] || glm::distance(LocalOf(transform(), points[i]), _laidFrom[i]) > 1e-4f) return true;
  return false;
}

void BridgeModel::LateUpdate() {
  if (PointsMoved()) Layout();
}

void BridgeModel::Layout() {
  // Returns before the old planks are destroyed, so a lost point leaves the standing bridge in
  // place.
  if (points.size() < 3 || !points[0] || !points[1] || !points[2]) return;
  for (auto& plank : _planks)
    if (auto* p = plank.Get()) engine::DestroyImmediate(*p);
  _planks.clear();
  _laidFrom = {LocalOf(transform(), points[0]), LocalOf(transform(), points[1]), LocalOf(transform(), points[2])};

  // Arc length from a fine sampling, then one plank per plankLength.
  constexpr int kSamples = 64;
  float length = 0.0f;
  for (int i = 0; i < kSamples; ++i)
    length += glm::distance(CurvePoint(static_cast<float>(i) / kSamples), CurvePoint(static_cast<float>(i + 1) / kSamples));
  // Rounds up, so planks are spaced at about plankLength or less: a length of 3.2 at 0.5 gives
  // 6.4, hence 7 planks.
  const int count = std::max(1, static_cast<int>(std::ceil(length / plankLength)));
  engine::Scene& scene = gameObject().GetScene();
  for (int i = 0; i < count; ++i) {
    const Vec3 from = CurvePoint(static_cast<float>(i) / count);
    const Vec3 to = CurvePoint(static_cast<float>(i + 1) / count);
    const Vec3 along = to - from;
    const float segment = glm::length(along);
    engine::GameObject& plank = scene.CreateObject("Plank" + std::to_string(i), &transform());
    // Lowered by half the thickness so that the walking surface, not the plank's centre, follows
    // the curve.
    plank.transform().SetLocalPosition((from + to) * 0.5f - Vec3(0.0f, thickness * 0.5f, 0.0f));
    plank.transform().SetLocalRotation(engine::LookRotation(along, engine::kVecUp));
    // Equal steps of t cover unequal distances, so each plank takes its own segment's length. The
    // extra 0.04 makes neighbours overlap slightly instead of leaving gaps at the joints.
    const Vec3 size{width, thickness, segment + 0.04f};
    auto& collider = plank.AddComponent<engine::BoxCollider>();
    collider.SetSize(size);
    auto& look = plank.AddComponent<engine::MeshRenderer>(engine::PrimitiveShape::Box, size,
                                                          i % 2 == 0 ? content::Palette::kBridgeWood : content::Palette::kTrunk);
    look.SetCastShadows(true);
    _planks.emplace_back(&plank);
  }
}

}  // namespace content
