#pragma once
// Tweens: a value of a target carried from where it is to an end value over a duration.
//
//   Tween::Move(transform(), goal, 1.0f).SetEase(Ease::OutBack).SetDelay(2).OnComplete([this] { Land(); });
//
// Timing. A tween captures its start value when it starts (after its delay), not when it is
// made. The tween system advances every tween in the Tweens phase of the frame (after Update and
// the routines): by the scaled frame delta, or by the unscaled one after SetIgnoreTimeScale(),
// so game-time tweens stand still at time scale 0. A tween made before that phase advances in
// the same frame; one made during it (from a callback) begins with the next frame. A tween of
// duration 0 takes its end value at its first advance.
//
// Targets. A tween keeps its target through a handle: once the target is destroyed the tween
// ends silently (no value written, no callback). Tweens of a Transform belong to its scene
// object, so Kill(gameObject) and Kill(transform) both end them; tweens of a UI element belong
// to that element's component.
//
// Punches and shakes oscillate around the value they start from and end exactly on it; a jump
// lands exactly on its end point. Killing without completing leaves the value where it is;
// completing sets the end value (for punches and shakes, the start) and runs OnComplete.

#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/motion/ease.h"
#include "engine/motion/tween_targets.h"

namespace engine {

class Transform;

enum class LoopType {
  Restart,  // every loop runs from the start value to the end value again
  Yoyo,     // odd loops run back from the end value to the start value
};

enum class RotateMode {
  Fast,      // the shortest way to the end rotation (never more than 180 degrees)
  FullTurn,  // Euler angles move from the current ones to the given ones as numbers, so 0 to 360 is a full turn
};

namespace detail {
struct TweenState;
}

/// A handle to one tween. Empty or finished handles accept every call and do nothing; the
/// setters return the handle so calls chain. Configure a tween in the frame it is made.
class Tween {
 public:
  Tween() = default;

  Tween SetEase(Ease ease, float overshoot = kDefaultOvershoot) const;
  /// Seconds to wait before the first loop starts (on the tween's own clock).
  Tween SetDelay(double seconds) const;
  /// How many times to run; -1 runs forever (such a tween never completes).
  Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
  /// Advance by the unscaled delta, so the tween runs while the game is paused.
  Tween SetIgnoreTimeScale(bool ignore = true) const;
  /// Ties a getter/setter tween to `target`: Kill(target) ends it, and so does destroying it.
  Tween SetTarget(const Object& target) const;
  /// Runs once, after the last loop has ended (or when completed early). Replaces an earlier one.
  Tween OnComplete(std::function<void()> callback) const;
  /// Runs at the end of every loop, before OnComplete on the last.
  Tween OnStepComplete(std::function<void()> callback) const;

  /// Made, not yet finished, killed or ended with its target.
  bool IsActive() const;
  /// Ends the tween. With `complete`, first sets its end value and runs its callbacks (an
  /// endless tween is only ended).
  void Kill(bool complete = false) const;
  void Complete() const { Kill(true); }
  /// Seconds since the first loop started (delay excluded, every loop included).
  double Elapsed() const;
  int CompletedLoops() const;

  // --- Transforms -------------------------------------------------------------------------
  static Tween Move(Transform& target, Vec3 end, float duration, bool snapping = false);
  static Tween MoveX(Transform& target, float end, float duration, bool snapping = false);
  static Tween MoveY(Transform& target, float end, float duration, bool snapping = false);
  static Tween MoveZ(Transform& target, float end, float duration, bool snapping = false);
  static Tween LocalMove(Transform& target, Vec3 end, float duration, bool snapping = false);
  static Tween LocalMoveX(Transform& target, float end, float duration, bool snapping = false);
  static Tween LocalMoveY(Transform& target, float end, float duration, bool snapping = false);
  static Tween LocalMoveZ(Transform& target, float end, float duration, bool snapping = false);
  /// Local scale.
  static Tween Scale(Transform& target, Vec3 end, float duration);
  static Tween Scale(Transform& target, float end, float duration);
  /// World rotation to Euler angles in degrees.
  static Tween Rotate(Transform& target, Vec3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
  static Tween LocalRotate(Transform& target, Vec3 endEuler, float duration, RotateMode mode = RotateMode::Fast);
  /// World position along `numJumps` arcs, each rising `jumpPower` above the straight line
  /// from the start to `end`; the ease shapes the progress along that line.
  static Tween Jump(Transform& target, Vec3 end, float jumpPower, int numJumps, float duration,
                    bool snapping = false);
  /// Local position pushed by `punch` and swinging back: `vibrato` swings per second (at
  /// least two in all); `elasticity` 0 to 1 is how far each swing goes past the start.
  static Tween PunchPosition(Transform& target, Vec3 punch, float duration, int vibrato = 10,
                             float elasticity = 1.0f, bool snapping = false);
  static Tween PunchScale(Transform& target, Vec3 punch, float duration, int vibrato = 10,
                          float elasticity = 1.0f);
  /// Local position shaken up to `strength` per axis: `vibrato` moves per second (at least two
  /// in all), each turning up to `randomness` degrees away from straight back; `fadeOut`
  /// shrinks the moves toward the end.
  static Tween ShakePosition(Transform& target, float duration, Vec3 strength, int vibrato = 10,
                             float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
  static Tween ShakePosition(Transform& target, float duration, float strength = 1.0f, int vibrato = 10,
                             float randomness = 90.0f, bool snapping = false, bool fadeOut = true);
  static Tween ShakeScale(Transform& target, float duration, Vec3 strength, int vibrato = 10,
                          float randomness = 90.0f, bool fadeOut = true);
  static Tween ShakeScale(Transform& target, float duration, float strength = 1.0f, int vibrato = 10,
                          float randomness = 90.0f, bool fadeOut = true);

  // --- UI targets (components that implement the interfaces of tween_targets.h) --------------
  template <class T>
    requires std::is_base_of_v<Object, T> && std::is_base_of_v<Fadeable, T>
  static Tween Fade(T& target, float endAlpha, float duration) {
    return FadeOf(Handle<Fadeable>(&target), Handle<Object>(&target), endAlpha, duration);
  }
  template <class T>
    requires std::is_base_of_v<Object, T> && std::is_base_of_v<Fillable, T>
  static Tween FillAmount(T& target, float end, float duration) {
    return FillOf(Handle<Fillable>(&target), Handle<Object>(&target), end, duration);
  }
  template <class T>
    requires std::is_base_of_v<Object, T> && std::is_base_of_v<AnchoredPositionTarget, T>
  static Tween AnchorPos(T& target, Vec2 end, float duration, bool snapping = false) {
    return AnchorOf(Handle<AnchoredPositionTarget>(&target), Handle<Object>(&target), end, duration, -1, snapping);
  }
  template <class T>
    requires std::is_base_of_v<Object, T> && std::is_base_of_v<AnchoredPositionTarget, T>
  static Tween AnchorPosX(T& target, float end, float duration, bool snapping = false) {
    return AnchorOf(Handle<AnchoredPositionTarget>(&target), Handle<Object>(&target), Vec2(end), duration, 0, snapping);
  }
  template <class T>
    requires std::is_base_of_v<Object, T> && std::is_base_of_v<AnchoredPositionTarget, T>
  static Tween AnchorPosY(T& target, float end, float duration, bool snapping = false) {
    return AnchorOf(Handle<AnchoredPositionTarget>(&target), Handle<Object>(&target), Vec2(end), duration, 1, snapping);
  }

  // --- Any value, through a getter and a setter --------------------------------------------
  // Without SetTarget these belong to nothing: only their handle or KillAll ends them, and the
  // getter and setter must stay safe to call until then. A tween whose functions capture a
  // component should SetTarget(that component), so that destroying it ends the tween.
  static Tween To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration);
  static Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration);
  static Tween Punch(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 punch, float duration,
                     int vibrato = 10, float elasticity = 1.0f);
  static Tween Shake(std::function<Vec3()> getter, std::function<void(Vec3)> setter, float duration, Vec3 strength,
                     int vibrato = 10, float randomness = 90.0f, bool fadeOut = true);

  // --- By target ---------------------------------------------------------------------------
  /// Ends every tween of `target`; returns how many. With `complete`, each takes its end value
  /// and runs its callbacks first, in the order the tweens were made.
  static int Kill(const Object& target, bool complete = false);
  static int Kill(const Transform& target, bool complete = false);
  static int KillAll(bool complete = false);
  /// Active tweens of `target`.
  static int CountOf(const Object& target);
  static int CountOf(const Transform& target);

  explicit Tween(std::weak_ptr<detail::TweenState> state) : _state(std::move(state)) {}

 private:
  static Tween FadeOf(Handle<Fadeable> target, Handle<Object> owner, float end, float duration);
  static Tween FillOf(Handle<Fillable> target, Handle<Object> owner, float end, float duration);
  static Tween AnchorOf(Handle<AnchoredPositionTarget> target, Handle<Object> owner, Vec2 end, float duration,
                        int axis, bool snapping);

  std::weak_ptr<detail::TweenState> _state;
};

}  // namespace engine
