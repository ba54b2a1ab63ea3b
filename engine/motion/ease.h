#pragma once
// Easing curves: progress in [0, 1] to eased progress. Every curve maps 0 to 0 and 1 to 1; the
// back curves leave [0, 1] on the way (by how much is the overshoot).

namespace engine {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// The easing of every tween that names none.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
/// How far the back curves overshoot unless told otherwise (about 10 % of the distance).
inline constexpr float kDefaultOvershoot = 1.70158f;

/// The eased value of `t` (clamped to [0, 1]).
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot);

}  // namespace engine
