#pragma once
// The visible bridge: planks with colliders along a curve through its first three points
// (start, sagging middle, end), so units really walk across and can be pushed off. It lays the
// planks again whenever the points move relative to the bridge.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace content {

class BridgeModel final : public engine::Component {
 public:
  std::vector<engine::Handle<engine::GameObject>> points;
  float plankLength = 0.5f;
  float width = 1.4f;
  float thickness = 0.15f;

  /// The point of the curve at `t` from 0 (start) to 1 (end), in the bridge's local space; it
  /// passes through the middle point at 0.5.
  engine::Vec3 CurvePoint(float t) const;
  size_t PlankCount() const { return _planks.size(); }

 protected:
  void OnEnable() override { Layout(); }
  void LateUpdate() override;

 private:
  bool PointsMoved() const;
  void Layout();
  std::vector<engine::Vec3> _laidFrom;
  std::vector<engine::Handle<engine::GameObject>> _planks;
};

}  // namespace content
