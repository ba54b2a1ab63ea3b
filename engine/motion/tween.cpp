/*
 * Creates tweens and gives callers handles to adjust, query and kill them. A handle does not own
 * its tween: each call locks the shared state first, and does nothing or returns a zero value when
 * that state is gone. Factories fill a TweenState and pass it to the TweenSystem. Moves, scales,
 * jumps, punches and shakes of a transform are described by plain fields, while rotations, UI
 * values and getter/setter tweens carry a begin callback that reads the start value and returns
 * the function that applies each step. Kills and counts by target are answered by the system.
 */
#include "engine/motion/tween.h"

// Sections: handle calls; shared shapes (punch and shake paths); transform factories; UI and
// getter/setter factories; calls by target.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/recycling_allocator.h"
#include "engine/core/transform.h"
#include "engine/motion/tween_system.h"

namespace engine {

using detail::TweenApply;
using detail::TweenState;

// --- Handle calls ---------------------------------------------------------------------------

Tween Tween::SetEase(Ease ease, float overshoot) const {
  // There is no check for a started tween here, so the curve can also be changed while it runs.
  if (auto s = _state.lock()) {
    s->ease = ease;
    s->overshoot = overshoot;
  }
  return *this;
}

Tween Tween::SetDelay(double seconds) const {
  // A delay counts only until the tween has started; later calls change nothing. Negative delays
  // become 0.
  if (auto s = _state.lock(); s && !s->started) s->delay = std::max(0.0, seconds);
  return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
  if (auto s = _state.lock()) {
    // Any negative count is stored as -1 and 0 is raised to 1, so -5 becomes -1 and the stored
    // value is never 0.
    s->loops = loops < 0 ? -1 : std::max(1, loops);
    s->loopType = type;
  }
  return *this;
}

Tween Tween::SetIgnoreTimeScale(bool ignore) const {
  if (auto s = _state.lock()) s->ignoreTimeScale = ignore;
  return *this;
}

Tween Tween::SetTarget(const Object& target) const {
  if (auto s = _state.lock()) {
    // The handle takes a non-const pointer, hence the cast. `hasTarget` is kept beside it because
    // an empty handle alone could mean either that no target was set or that the target is gone.
    s->target = Handle<Object>(const_cast<Object*>(&target));
    s->hasTarget = true;
  }
  return *this;
}

Tween Tween::OnComplete(std::function<void()> callback) const {
  // Holds one callback, so a second call replaces the first. Once the tween has finished the
  // callback is dropped.
  if (auto s = _state.lock(); s && !s->finished) s->onComplete = std::move(callback);
  return *this;
}

Tween Tween::OnStepComplete(std::function<void()> callback) const {
  if (auto s = _state.lock(); s && !s->finished) s->onStepComplete = std::move(callback);
  return *this;
}

bool Tween::IsActive() const {
  auto s = _state.lock();
  // A tween whose target has gone counts as inactive at once, even if it has not been marked
  // finished yet. One that never had a target passes this test.
  return s && !s->finished && !(s->hasTarget && !s->target);
}

void Tween::Kill(bool complete) const {
  // The locked pointer keeps the state alive for the whole call, even if the system lets go of it
  // meanwhile.
  if (auto s = _state.lock()) TweenSystem::Get().Kill(*s, complete);
}

double Tween::Elapsed() const {
  auto s = _state.lock();
  // 0 can mean either that no time has passed or that the tween is gone; IsActive tells them
  // apart.
  return s ? s->elapsed : 0.0;
}

int Tween::CompletedLoops() const {
  auto s = _state.lock();
  return s ? s->completedLoops : 0;
}

// --- Shared shapes --------------------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265358979f;

// Tweens come and go with every effect: their records are kept for the next ones.
std::shared_ptr<TweenState> NewState() { return std::allocate_shared<TweenState>(RecyclingAllocator<TweenState>()); }

// Common path for tweens driven by callbacks. A null `target` is allowed and gives a tween tied to
// no object.
Tween Make(Handle<Object> target, float duration, detail::TweenBegin begin) {
  auto state = NewState();
  // Must be read before the next line moves `target` away.
  state->hasTarget = static_cast<bool>(target);
  state->target = std::move(target);
  // A negative duration counts as 0.
  state->duration = std::max(0.0f, duration);
  state->begin = std::move(begin);
  return TweenSystem::Get().Add(std::move(state));
}

// Transform tweens are filed under the game object, not the transform, which is why Kill and
// CountOf for a transform pass on its game object.
Handle<Object> OwnerOf(Transform& t) { return Handle<Object>(&t.gameObject()); }
Handle<Transform> HandleOf(Transform& t) { return Handle<Transform>(&t, &t.gameObject()); }

// Snapping rounds to whole units, component by component: (1.4, 2.6, 0) becomes (1, 3, 0).
Vec3 Snap(Vec3 v, bool snapping) { return snapping ? glm::round(v) : v; }
Vec2 Snap(Vec2 v, bool snapping) { return snapping ? glm::round(v) : v; }
float Snap(float v, bool snapping) { return snapping ? std::round(v) : v; }

// How many swings a punch or shake makes: `vibrato` per second, never fewer than two.
int SwingCount(int vibrato, float duration) {
  // The product is cut, not rounded: 10 per second over 0.37 s gives 3 swings. A negative
  // `vibrato` counts as 0 and so ends up at the minimum of two.
  return std::max(2, static_cast<int>(static_cast<float>(std::max(0, vibrato)) * duration));
}

}  // namespace

// Offsets of a punch: full strength out, then back past the start by `elasticity`, each swing
// weaker than the last, ending on zero.
void detail::PunchPath(Vec3 punch, int swings, float elasticity, pool::Vector<Vec3>& path) {
  elasticity = std::clamp(elasticity, 0.0f, 1.0f);
  // Clears whatever a reused path held and starts it at zero offset, so the motion begins without
  // a jump.
  path.assign(1, kVecZero);
  for (int i = 0; i < swings; ++i) {
    // Worked through for a punch of 8, 4 swings and elasticity 0.5: strengths 1, 0.75, 0.5 and
    // 0.25 with signs 1, -0.5, 1 and -0.5 give the path 0, 8, -3, 4, -1, 0. The result has
    // `swings` + 2 points.
    const float strength = 1.0f - static_cast<float>(i) / static_cast<float>(swings);
    const float sign = (i % 2 == 0) ? 1.0f : -elasticity;
    path.push_back(punch * strength * sign);
  }
  path.push_back(kVecZero);
}

namespace {
// A unit vector perpendicular to `v` (any one).
Vec3 Perpendicular(Vec3 v) {
  // The cross product of parallel vectors is zero, so a `v` that lies close to the x axis is
  // crossed with up instead of right. Expects `v` to have unit length.
  const Vec3 other = std::abs(v.x) < 0.9f ? kVecRight : kVecUp;
  return SafeNormalize(glm::cross(v, other));
}
}  // namespace

// Offsets of a shake: each move heads roughly back the way the last came, turned by up to
// `randomness` degrees, ending on zero.
void detail::ShakePath(Vec3 strength, int swings, float randomness, bool fadeOut, TweenSystem& system,
                       pool::Vector<Vec3>& path) {
  randomness = std::clamp(randomness, 0.0f, 180.0f);
  // Braces evaluate their arguments from left to right, so the three draws go to x, y and z in a
  // fixed order.
  Vec3 dir{system.RandomRange(-1, 1), system.RandomRange(-1, 1), system.RandomRange(-1, 1)};
  dir = SafeNormalize(dir);
  // A zero direction would leave the shake without motion and without an axis to turn about, so
  // right stands in for it.
  if (dir == kVecZero) dir = kVecRight;
  path.assign(1, kVecZero);
  for (int i = 0; i < swings; ++i) {
    // When fading, 4 swings have sizes 1, 0.75, 0.5 and 0.25; otherwise all have full size.
    const float size = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(swings) : 1.0f;
    // `strength` scales each axis separately, so a zero component keeps that axis still.
    path.push_back(dir * strength * size);
    // Picks a random axis at right angles to `dir`. Turning the reversed direction about it tilts
    // it by exactly the drawn angle; with `randomness` 0 the shake runs back and forth along one
    // line.
    const Vec3 axis = AngleAxis(system.RandomRange(0, 360), dir) * Perpendicular(dir);
    dir = SafeNormalize(AngleAxis(system.RandomRange(-randomness, randomness), axis) * -dir);
    if (dir == kVecZero) dir = kVecRight;
  }
  path.push_back(kVecZero);
}

// The point of an offset path at progress t, eased in and out between its points.
Vec3 detail::SamplePath(const pool::Vector<Vec3>& path, float t) {
  // Easings that leave [0, 1] are held at the ends of the path. The path must not be empty.
  t = std::clamp(t, 0.0f, 1.0f);
  // Points are spread evenly over time. With 5 points, t = 0.6 gives x = 2.4, so segment 2 at u =
  // 0.4, which the cosine below smooths to about 0.35.
  const float x = t * static_cast<float>(path.size() - 1);
  const size_t i = static_cast<size_t>(x);
  // At t = 1 the index is that of the last point, which has no next one to blend with.
  if (i + 1 >= path.size()) return path.back();
  const float u = x - static_cast<float>(i);
  const float smooth = 0.5f - 0.5f * std::cos(u * kPi);
  return path[i] + (path[i + 1] - path[i]) * smooth;
}

namespace {

using Vec3Get = std::function<Vec3()>;
using Vec3Set = std::function<void(Vec3)>;

// The start value is read and the path made inside the begin callback, not when the factory is
// called. Offsets are added to that start, and since a path ends on zero the value returns to
// where it began.
Tween PathTween(Handle<Object> owner, float duration, Vec3Get get, Vec3Set set, std::function<pool::Vector<Vec3>()> makePath,
                bool snapping) {
  return Make(std::move(owner), duration, [get, set, makePath = std::move(makePath), snapping]() -> TweenApply {
    const Vec3 start = get();
    return [set, start, path = makePath(), snapping](float eased, float) {
      set(Snap(start + detail::SamplePath(path, eased), snapping));
    };
  });
}

// `end` is fixed at the call, but the start is read when the begin callback runs. The blend is
// unclamped so that back curves can overshoot.
Tween Vec3Tween(Handle<Object> owner, float duration, Vec3Get get, Vec3Set set, Vec3 end, bool snapping) {
  return Make(std::move(owner), duration, [get, set, end, snapping]() -> TweenApply {
    const Vec3 start = get();
    return [set, start, end, snapping](float eased, float) { set(Snap(LerpUnclamped(start, end, eased), snapping)); };
  });
}

Vec3 AxisEnd(int axis, float end) {
  // The state holds its end as a Vec3 even for a single axis: AxisEnd(1, 5) gives (0, 5, 0), and
  // the axis number travels beside it.
  Vec3 v(0.0f);
  v[axis] = end;
  return v;
}

// The state every tween of a transform's own channels starts from.
std::shared_ptr<TweenState> TransformState(Transform& target, float duration, detail::TransformChannel channel,
                                           bool snapping) {
  // Fills the fields shared by moves, scales, jumps, punches and shakes; callers add their own and
  // then hand the state to the system. No begin callback is set, as `channel` and `transform` say
  // what to write.
  auto state = NewState();
  state->hasTarget = true;
  state->target = OwnerOf(target);
  state->duration = std::max(0.0f, duration);
  state->channel = channel;
  state->snapping = snapping;
  state->transform = HandleOf(target);
  return state;
}

// A move or scale of a transform, all three axes (axis -1) or one.
Tween TransformTween(Transform& target, float duration, detail::TransformChannel channel, int axis, Vec3 end,
                     bool snapping) {
  auto state = TransformState(target, duration, channel, snapping);
  state->axis = axis;
  state->to = end;
  return TweenSystem::Get().Add(std::move(state));
}

// Punches and shakes of a transform come with every hit: transform tweens too, their path made
// when they start, in the tween's own (kept) state.
Tween PathTransformTween(Transform& target, float duration, detail::TransformChannel channel, detail::PathShape shape,
                         Vec3 strength, int swings, float elasticityOrRandomness, bool fadeOut, bool snapping) {
  auto state = TransformState(target, duration, channel, snapping);
  state->pathShape = shape;
  state->pathStrength = strength;
  state->swings = swings;
  // One field serves both shapes: elasticity for a punch, degrees of randomness for a shake.
  state->elasticityOrRandomness = elasticityOrRandomness;
  state->fadeOut = fadeOut;
  return TweenSystem::Get().Add(std::move(state));
}

Tween RotateTween(Transform& target, Vec3 endEuler, float duration, RotateMode mode, bool local) {
  const Handle<Transform> h = HandleOf(target);
  return Make(OwnerOf(target), duration, [h, endEuler, mode, local]() -> TweenApply {
    // With the transform gone there is nothing to read a start from, so no apply function is
    // returned.
    if (!h) return nullptr;
    const Quat start = local ? h->LocalRotation() : h->Rotation();
    auto write = [h, local](Quat q) {
      // Checked again at each write, because the transform can be destroyed between two steps.
      if (!h) return;
      if (local)
        h->SetLocalRotation(q);
      else
        h->SetRotation(q);
    };
    // Full turns blend the Euler angles themselves, so going from 0 to 360 degrees really spins
    // once. As quaternions both ends are the same orientation and nothing would move.
    if (mode == RotateMode::FullTurn) {
      const Vec3 startEuler = ToEuler(start);
      return [write, startEuler, endEuler](float eased, float) {
        write(Euler(LerpUnclamped(startEuler, endEuler, eased)));
      };
    }
    const Quat end = Euler(endEuler);
    // Slerp takes the shorter way round, so 0 to 270 degrees turns 90 degrees backwards.
    // Normalising keeps rounding errors out of the rotation that is written.
    return [write, start, end](float eased, float) { write(glm::normalize(glm::slerp(start, end, eased))); };
  });
}

}  // namespace

// --- Transform factories --------------------------------------------------------------------

Tween Tween::Move(Transform& target, Vec3 end, float duration, bool snapping) {
  // Axis -1 stands for all three axes; the single-axis variants below pass 0, 1 or 2 for x, y or
  // z.
  return TransformTween(target, duration, detail::TransformChannel::Position, -1, end, snapping);
}
Tween Tween::MoveX(Transform& target, float end, float duration, bool snapping) {
  return TransformTween(target, duration, detail::TransformChannel::Position, 0, AxisEnd(0, end), snapping);
}
Tween Tween::MoveY(Transform& target, float end, float duration, bool snapping) {
  return TransformTween(target, duration, detail::TransformChannel::Position, 1, AxisEnd(1, end), snapping);
}
Tween Tween::MoveZ(Transform& target, float end, float duration, bool snapping) {
  return TransformTween(target, duration, detail::TransformChannel::Position, 2, AxisEnd(2, end), snapping);
}
// Same as Move, but on the channel for the position relative to the parent.
Tween Tween::LocalMove(Transform& target, Vec3 end, float duration, bool snapping) {
  return TransformTween(target, duration, detail::TransformChannel::LocalPosition, -1, end, snapping);
}
Tween Tween::LocalMoveX(Transform& target, float end, float duration, bool snapping) {
  return TransformTween(target, duration, detail::TransformChannel::LocalPosition, 0, AxisEnd(0, end), snapping);
}
Tween Tween::LocalMoveY(Transform& target, float end, float duration, bool snapping) {
  return TransformTween(target, duration, detail::TransformChannel::LocalPosition, 1, AxisEnd(1, end), snapping);
}
Tween Tween::LocalMoveZ(Transform& target, float end, float duration, bool snapping) {
  return TransformTween(target, duration, detail::TransformChannel::LocalPosition, 2, AxisEnd(2, end), snapping);
}

Tween Tween::Scale(Transform& target, Vec3 end, float duration) {
  // Scales are never snapped, since rounding to whole units would make them leap.
  return TransformTween(target, duration, detail::TransformChannel::LocalScale, -1, end, false);
}
Tween Tween::Scale(Transform& target, float end, float duration) { return Scale(target, Vec3(end), duration); }

Tween Tween::Rotate(Transform& target, Vec3 endEuler, float duration, RotateMode mode) {
  return RotateTween(target, endEuler, duration, mode, false);
}
Tween Tween::LocalRotate(Transform& target, Vec3 endEuler, float duration, RotateMode mode) {
  return RotateTween(target, endEuler, duration, mode, true);
}

Tween Tween::Jump(Transform& target, Vec3 end, float jumpPower, int numJumps, float duration, bool snapping) {
  // Arrows and flying pieces jump all the time: a transform tween, with no callbacks to make.
  auto state = TransformState(target, duration, detail::TransformChannel::Jump, snapping);
  state->to = end;
  state->jumpPower = jumpPower;
  // Zero or negative counts still make one jump.
  state->jumps = std::max(1, numJumps);
  return TweenSystem::Get().Add(std::move(state));
}

Tween Tween::PunchPosition(Transform& target, Vec3 punch, float duration, int vibrato, float elasticity,
                           bool snapping) {
  // The swing count is settled here from the given duration. Punches pass false for `fadeOut`,
  // because their path always weakens on its own.
  return PathTransformTween(target, duration, detail::TransformChannel::LocalPosition, detail::PathShape::Punch, punch,
                            SwingCount(vibrato, duration), elasticity, false, snapping);
}

Tween Tween::PunchScale(Transform& target, Vec3 punch, float duration, int vibrato, float elasticity) {
  return PathTransformTween(target, duration, detail::TransformChannel::LocalScale, detail::PathShape::Punch, punch,
                            SwingCount(vibrato, duration), elasticity, false, false);
}

Tween Tween::ShakePosition(Transform& target, float duration, Vec3 strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut) {
  // Only shakes pass on the caller's `fadeOut`; `randomness` goes into the field that punches use
  // for elasticity.
  return PathTransformTween(target, duration, detail::TransformChannel::LocalPosition, detail::PathShape::Shake, strength,
                            SwingCount(vibrato, duration), randomness, fadeOut, snapping);
}
Tween Tween::ShakePosition(Transform& target, float duration, float strength, int vibrato, float randomness,
                           bool snapping, bool fadeOut) {
  return ShakePosition(target, duration, Vec3(strength), vibrato, randomness, snapping, fadeOut);
}

Tween Tween::ShakeScale(Transform& target, float duration, Vec3 strength, int vibrato, float randomness,
                        bool fadeOut) {
  return PathTransformTween(target, duration, detail::TransformChannel::LocalScale, detail::PathShape::Shake, strength,
                            SwingCount(vibrato, duration), randomness, fadeOut, false);
}
Tween Tween::ShakeScale(Transform& target, float duration, float strength, int vibrato, float randomness,
                        bool fadeOut) {
  return ShakeScale(target, duration, Vec3(strength), vibrato, randomness, fadeOut);
}

// --- UI and getter/setter factories ---------------------------------------------------------

Tween Tween::FadeOf(Handle<Fadeable> target, Handle<Object> owner, float end, float duration) {
  // `target` is the part that gets written, while `owner` is the object the tween is filed under
  // for kills and counts.
  return Make(std::move(owner), duration, [target, end]() -> TweenApply {
    if (!target) return nullptr;
    // Read when the tween begins, so a fade carries on from the current alpha. From 0.8 to 0.2, an
    // eased progress of 0.25 writes 0.8 - 0.6 * 0.25 = 0.65.
    const float start = target->Alpha();
    return [target, start, end](float eased, float) {
      if (target) target->SetAlpha(start + (end - start) * eased);
    };
  });
}

Tween Tween::FillOf(Handle<Fillable> target, Handle<Object> owner, float end, float duration) {
  return Make(std::move(owner), duration, [target, end]() -> TweenApply {
    if (!target) return nullptr;
    // Works like the fade: the start is the fill at the time of beginning, and the handle is
    // tested again at each step.
    const float start = target->FillAmount();
    return [target, start, end](float eased, float) {
      if (target) target->SetFillAmount(start + (end - start) * eased);
    };
  });
}

Tween Tween::AnchorOf(Handle<AnchoredPositionTarget> target, Handle<Object> owner, Vec2 end, float duration, int axis,
                      bool snapping) {
  return Make(std::move(owner), duration, [target, end, axis, snapping]() -> TweenApply {
    if (!target) return nullptr;
    const Vec2 start = target->AnchoredPosition();
    return [target, start, end, axis, snapping](float eased, float) {
      if (!target) return;
      const Vec2 full = start + (end - start) * eased;
      // A negative axis writes both components; 0 or 1 writes just x or y.
      if (axis < 0) {
        target->SetAnchoredPosition(Snap(full, snapping));
        return;
      }
      Vec2 now = target->AnchoredPosition();  // the other axis may be moved by someone else
      // Only this component comes from the tween. Moving x while other code sets y to 7 keeps the
      // 7.
      now[axis] = Snap(full[axis], snapping);
      target->SetAnchoredPosition(now);
    };
  });
}

// The getter is called once per begin and the setter at each step. With no target the tween is
// bound to no object, so whatever the callables refer to must outlive it, unless SetTarget ties it
// to one.
Tween Tween::To(std::function<float()> getter, std::function<void(float)> setter, float end, float duration) {
  return Make(nullptr, duration, [getter = std::move(getter), setter = std::move(setter), end]() -> TweenApply {
    const float start = getter();
    return [setter, start, end](float eased, float) { setter(start + (end - start) * eased); };
  });
}

Tween Tween::To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end, float duration) {
  return Vec3Tween(nullptr, duration, std::move(getter), std::move(setter), end, false);
}

Tween Tween::Punch(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 punch, float duration,
                   int vibrato, float elasticity) {
  // Computed outside the lambda, which then captures the finished count by value.
  const int swings = SwingCount(vibrato, duration);
  return PathTween(nullptr, duration, std::move(getter), std::move(setter),
                   [punch, swings, elasticity] {
                     pool::Vector<Vec3> path;
                     // PunchPath fills a vector it is given, so a local one is made here and
                     // handed to the apply function.
                     detail::PunchPath(punch, swings, elasticity, path);
                     return path;
                   },
                   false);
}

Tween Tween::Shake(std::function<Vec3()> getter, std::function<void(Vec3)> setter, float duration, Vec3 strength,
                   int vibrato, float randomness, bool fadeOut) {
  const int swings = SwingCount(vibrato, duration);
  return PathTween(nullptr, duration, std::move(getter), std::move(setter),
                   [strength, swings, randomness, fadeOut] {
                     pool::Vector<Vec3> path;
                     // The system supplies the random numbers. They are drawn when the path is
                     // made, so creating the tween uses none.
                     detail::ShakePath(strength, swings, randomness, fadeOut, TweenSystem::Get(), path);
                     return path;
                   },
                   false);
}

// --- By target ------------------------------------------------------------------------------

int Tween::Kill(const Object& target, bool complete) {
  // The cast only serves to build the handle that the system looks up; the object itself is not
  // changed here.
  return TweenSystem::Get().Kill(Handle<Object>(const_cast<Object*>(&target)), complete);
}
// Reaches the tweens made by the transform factories, since those are filed under the game object.
// Other tweens with the same target are included.
int Tween::Kill(const Transform& target, bool complete) { return Kill(target.gameObject(), complete); }
int Tween::KillAll(bool complete) { return TweenSystem::Get().KillAll(complete); }
int Tween::CountOf(const Object& target) {
  return TweenSystem::Get().CountOf(Handle<Object>(const_cast<Object*>(&target)));
}
// Counts for the whole game object, not just for tweens that move its transform.
int Tween::CountOf(const Transform& target) { return CountOf(target.gameObject()); }

}  // namespace engine
