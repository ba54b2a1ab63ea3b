/*
 * Keeps tweens in one list and steps each of them once per pass in the Tweens phase. Step waits
 * out the delay, lets Start capture the start value, then hands the loop progress to ApplyAt,
 * which eases it and writes it to the transform or through the tween's own function. Ending a
 * tween only marks it finished; the next Advance drops it from the list. Callbacks run in the
 * middle of a pass, so the code after them checks `finished` and the target again.
 */
#include "engine/motion/tween_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"

namespace engine {

namespace {
// Durations come in as floats (0.3f is 0.30000001...) while the clock adds exact 1/60 s frames;
// this much slack lets a tween end on the frame its duration names.
constexpr double kTimeSlack = 1e-6;
}  // namespace

TweenSystem::TweenSystem(Runtime& runtime)
    : _runtime(runtime), _random(runtime.Options().seed ^ 0x9e3779b97f4a7c15ULL) {
  // Xorshift never leaves zero, so a zero state would make every draw the same.
  if (_random == 0) _random = 1;
  _phaseHandler = runtime.AddPhaseHandler(Phase::Tweens, [this] {
    Advance(_runtime.DeltaTime(), _runtime.UnscaledDeltaTime());
  });
}

// The handler captures `this`, so it must not outlive the system.
TweenSystem::~TweenSystem() { _runtime.RemovePhaseHandler(_phaseHandler); }

TweenSystem& TweenSystem::Get() { return Runtime::Current().GetService<TweenSystem>(); }

// The list becomes the owner and the handle only observes. During a pass new tweens go to
// `_added`, since the loop in Advance would otherwise reach them in the same frame.
Tween TweenSystem::Add(std::shared_ptr<detail::TweenState> state) {
  Tween handle{state};
  (_advancing ? _added : _tweens).push_back(std::move(state));
  return handle;
}

void TweenSystem::Advance(double scaledDelta, double unscaledDelta) {
  _advancing = true;
  // Callbacks may add tweens (to _added) or kill any tween (marks it finished): index, don't
  // iterate. The list holds every tween in it until after the pass, so none goes while stepped.
  for (size_t i = 0; i < _tweens.size(); ++i) {
    detail::TweenState& state = *_tweens[i];
    if (!state.finished) Step(state, state.ignoreTimeScale ? unscaledDelta : scaledDelta);
  }
  _advancing = false;
  // Erasing first and appending `_added` afterwards keeps the list in the order the tweens were
  // made, which Matching and KillAll pass on to completion callbacks.
  std::erase_if(_tweens, [](const auto& s) { return s->finished; });
  for (auto& s : _added)
    if (!s->finished) _tweens.push_back(std::move(s));
  _added.clear();
}

void TweenSystem::Step(detail::TweenState& s, double delta) {
  if (s.hasTarget && !s.target) {
    s.finished = true;
    return;
  }
  double t = delta;
  if (s.delayElapsed < s.delay) {
    s.delayElapsed += t;
    if (s.delayElapsed < s.delay - kTimeSlack) return;
    // What is left of the frame after the delay counts toward the first loop: with a delay of 0.5
    // and steps of 0.3, the second step leaves 0.1.
    t = std::max(0.0, s.delayElapsed - s.delay);
    s.delayElapsed = s.delay;
  }
  if (!s.started) Start(s);
  s.elapsed += t;

  // Handled apart because the code below divides by the duration. An endless tween of no length
  // writes its end value every frame and never finishes.
  if (s.duration <= kTimeSlack) {
    if (s.loops < 0) {
      ApplyAt(s, 0, 1.0f);
      return;
    }
    Finish(s);
    return;
  }
  // Loops ended so far: 1.2 s elapsed at a duration of 0.5 gives 2, and the third loop stands at
  // 0.4.
  const int done = static_cast<int>(std::floor((s.elapsed + kTimeSlack) / s.duration));
  if (s.loops >= 0 && done >= s.loops) {
    Finish(s);
    return;
  }
  while (s.completedLoops < done) {
    ++s.completedLoops;
    if (s.onStepComplete) s.onStepComplete();
    // The step callback may have killed or completed this tween, and nothing may be written after
    // that.
    if (s.finished) return;
  }
  // The slack can count a loop as done just before its time, which would make the progress
  // slightly negative; the clamp holds it at 0.
  const double local = std::clamp((s.elapsed - done * s.duration) / s.duration, 0.0, 1.0);
  ApplyAt(s, done, static_cast<float>(local));
}

namespace {

Vec3 Read(const detail::TweenState& s) {
  const Transform* t = s.transform.Get();
  switch (s.channel) {
    case detail::TransformChannel::Position:
    case detail::TransformChannel::Jump: return t != nullptr ? t->Position() : kVecZero;
    case detail::TransformChannel::LocalPosition: return t != nullptr ? t->LocalPosition() : kVecZero;
    case detail::TransformChannel::LocalScale: return t != nullptr ? t->LocalScale() : kVecOne;
    case detail::TransformChannel::None: break;
  }
  return kVecZero;
}

void Write(const detail::TweenState& s, Vec3 v) {
  Transform* t = s.transform.Get();
  if (t == nullptr) return;
  switch (s.channel) {
    case detail::TransformChannel::Position:
    case detail::TransformChannel::Jump: t->SetPosition(v); return;
    case detail::TransformChannel::LocalPosition: t->SetLocalPosition(v); return;
    case detail::TransformChannel::LocalScale: t->SetLocalScale(v); return;
    case detail::TransformChannel::None: return;
  }
}

void ApplyTransform(const detail::TweenState& s, float eased, float linear) {
  // Tested before the channel, because punches and shakes have a channel too; their path holds
  // offsets from the start value.
  if (s.pathShape != detail::PathShape::None) {
    const Vec3 v = s.from + detail::SamplePath(s.path, eased);
    Write(s, s.snapping ? glm::round(v) : v);
    return;
  }
  if (s.channel == detail::TransformChannel::Jump) {
    // Each jump is a parabola over its share of the time, peaking at jumpPower halfway.
    const float x = linear * static_cast<float>(s.jumps);
    // `u` is the progress within the current arc: with 2 jumps, a linear progress of 0.25 gives
    // 0.5, the top of the first arc. The lift follows linear time, while the ground position
    // follows the ease.
    const float u = x - std::floor(x);
    const float lift = linear >= 1.0f ? 0.0f : s.jumpPower * 4.0f * u * (1.0f - u);
    const Vec3 v = LerpUnclamped(s.from, s.to, eased) + Vec3(0.0f, lift, 0.0f);
    Write(s, s.snapping ? glm::round(v) : v);
    return;
  }
  if (s.axis < 0) {
    const Vec3 v = LerpUnclamped(s.from, s.to, eased);
    Write(s, s.snapping ? glm::round(v) : v);
    return;
  }
  // The other axes are read afresh: tweens of different axes of one target combine.
  Vec3 v = Read(s);
  const float a = s.from[s.axis] + (s.to[s.axis] - s.from[s.axis]) * eased;
  v[s.axis] = s.snapping ? std::round(a) : a;
  Write(s, v);
}

}  // namespace

// Runs once, on the first step past the delay or from Kill when completing early. It must come
// before any ApplyAt, which needs `from`, the path or `apply`.
void TweenSystem::Start(detail::TweenState& s) {
  s.started = true;
  if (s.channel != detail::TransformChannel::None) {
    s.from = Read(s);
    if (s.pathShape == detail::PathShape::Punch) {
      detail::PunchPath(s.pathStrength, s.swings, s.elasticityOrRandomness, s.path);
    } else if (s.pathShape == detail::PathShape::Shake) {
      detail::ShakePath(s.pathStrength, s.swings, s.elasticityOrRandomness, s.fadeOut, *this, s.path);
    }
  } else if (s.begin) {
    s.apply = s.begin();
  }
}

void TweenSystem::Finish(detail::TweenState& s) {
  // A yoyo with an even loop count ends on a backward loop: with 2 loops, `last` is 1 and the
  // tween finishes at its start value.
  const int last = std::max(0, s.loops - 1);
  ApplyAt(s, last, 1.0f);
  // Set before the callbacks, so a Kill from inside one returns at once instead of finishing the
  // tween twice.
  s.finished = true;
  // Loops skipped over by a long frame still count, each with its step callback.
  const int total = std::max(1, s.loops);
  while (s.completedLoops < total) {
    ++s.completedLoops;
    if (s.onStepComplete) s.onStepComplete();
  }
  if (s.onComplete) {
    // Moved out first: the callback may drop the last reference to things it captured.
    auto callback = std::move(s.onComplete);
    s.onComplete = nullptr;
    callback();
  }
}

void TweenSystem::ApplyAt(detail::TweenState& s, int loopIndex, float local) {
  const bool transformTween = s.channel != detail::TransformChannel::None;
  // The target is checked again here because a step callback run just before may have destroyed
  // it.
  if ((!transformTween && !s.apply) || (s.hasTarget && !s.target)) return;
  const bool backwards = s.loopType == LoopType::Yoyo && (loopIndex % 2) == 1;
  const float linear = backwards ? 1.0f - local : local;
  if (transformTween) {
    ApplyTransform(s, Evaluate(s.ease, linear, s.overshoot), linear);
    return;
  }
  s.apply(Evaluate(s.ease, linear, s.overshoot), linear);
}

void TweenSystem::Kill(detail::TweenState& s, bool complete) {
  if (s.finished) return;
  if (s.hasTarget && !s.target) {
    s.finished = true;
    return;
  }
  if (!complete || s.loops < 0) {
    s.finished = true;
    return;
  }
  // A tween completed during its delay has no start value or path yet.
  if (!s.started) Start(s);
  Finish(s);
}

std::vector<std::shared_ptr<detail::TweenState>> TweenSystem::Matching(const Handle<Object>& target) const {
  std::vector<std::shared_ptr<detail::TweenState>> out;
  for (const auto* list : {&_tweens, &_added})
    for (const auto& s : *list)
      if (!s->finished && s->hasTarget && s->target && s->target.SameTarget(target)) out.push_back(s);
  return out;
}

int TweenSystem::Kill(const Handle<Object>& target, bool complete) {
  // Collected first: completion callbacks may make or kill tweens.
  const auto matching = Matching(target);
  int count = 0;
  for (const auto& s : matching)
    if (!s->finished) {
      Kill(*s, complete);
      ++count;
    }
  return count;
}

int TweenSystem::KillAll(bool complete) {
  std::vector<std::shared_ptr<detail::TweenState>> all;
  for (const auto* list : {&_tweens, &_added})
    for (const auto& s : *list)
      if (!s->finished) all.push_back(s);
  int count = 0;
  for (const auto& s : all)
    if (!s->finished) {
      Kill(*s, complete);
      ++count;
    }
  return count;
}

int TweenSystem::CountOf(const Handle<Object>& target) const { return static_cast<int>(Matching(target).size()); }

// Also leaves out tweens whose target is gone but which no step has marked finished yet.
int TweenSystem::ActiveCount() const {
  int count = 0;
  for (const auto* list : {&_tweens, &_added})
    for (const auto& s : *list)
      if (!s->finished && !(s->hasTarget && !s->target)) ++count;
  return count;
}

float TweenSystem::RandomRange(float min, float max) {
  // xorshift64*: small, fast, and good enough for the look of a shake.
  _random ^= _random >> 12;
  _random ^= _random << 25;
  _random ^= _random >> 27;
  const uint64_t bits = (_random * 0x2545F4914F6CDD1DULL) >> 40;  // 24 bits
  // A float holds 24 bits exactly, so `unit` stays below 1.
  const float unit = static_cast<float>(bits) / static_cast<float>(1u << 24);
  return min + (max - min) * unit;
}

}  // namespace engine
