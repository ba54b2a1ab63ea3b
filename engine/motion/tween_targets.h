#pragma once
// What a tween needs from a target that is not a Transform. UI elements (labels, images,
// canvas groups, rect transforms) implement these so the motion module never has to know the
// UI classes. A tween keeps its target through a Handle, so the implementing class must also be
// an engine Object (a Component): a destroyed target then ends its tween silently.

#include "engine/core/math.h"

namespace engine {

/// Something with an opacity in [0, 1] (text colour alpha, image alpha, canvas group alpha).
class Fadeable {
 public:
  virtual ~Fadeable() = default;
  virtual float Alpha() const = 0;
  virtual void SetAlpha(float alpha) = 0;
};

/// Something drawn partly filled, from 0 (empty) to 1 (full).
class Fillable {
 public:
  virtual ~Fillable() = default;
  virtual float FillAmount() const = 0;
  virtual void SetFillAmount(float amount) = 0;
};

/// A UI rect placed by an anchored position in reference-resolution units.
class AnchoredPositionTarget {
 public:
  virtual ~AnchoredPositionTarget() = default;
  virtual Vec2 AnchoredPosition() const = 0;
  virtual void SetAnchoredPosition(Vec2 position) = 0;
};

}  // namespace engine
