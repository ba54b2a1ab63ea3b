#pragma once
// What Image and RawImage share: a picture that can be drawn only partly, cut horizontally,
// vertically or by a sweep around its centre (a ring that empties).

#include "engine/motion/tween_targets.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_types.h"

namespace engine {

class FillableGraphic : public Graphic, public Fillable {
 public:
  ImageType Type() const { return _type; }
  void SetType(ImageType type) { _type = type; }
  FillMethod GetFillMethod() const { return _fillMethod; }
  void SetFillMethod(FillMethod method);
  /// In [0, 1]; used when Type() is Filled.
  float FillAmount() const override { return _fillAmount; }
  void SetFillAmount(float amount) override;
  /// See FillMethod for the values; out-of-range values are taken modulo the method's count.
  int FillOrigin() const { return _fillOrigin; }
  void SetFillOrigin(int origin);
  /// Radial only: the sweep runs clockwise from the origin. Default true.
  bool FillClockwise() const { return _fillClockwise; }
  void SetFillClockwise(bool clockwise) { _fillClockwise = clockwise; }

 protected:
  void DescribeFill(UiDrawItem& item) const;

 private:
  ImageType _type = ImageType::Simple;
  FillMethod _fillMethod = FillMethod::Radial360;
  float _fillAmount = 1.0f;
  int _fillOrigin = 0;
  bool _fillClockwise = true;
};

}  // namespace engine
