#pragma once
// The tween system: owns every running tween and advances them in the Tweens phase of each frame.
// Game code makes tweens through the Tween factories (tween.h); this class is what they feed.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/motion/ease.h"
#include "engine/motion/tween.h"

namespace engine {

namespace detail {

/// Writes the tweened value for a progress: `eased` went through the tween's easing (and may
/// leave [0, 1] for the back curves), `linear` is the plain progress of the current loop.
using TweenApply = std::function<void(float eased, float linear)>;
/// Runs when the tween starts (after its delay): reads the start value, returns the writer.
using TweenBegin = std::function<TweenApply()>;

/// The transform tweens (moves, scales and jumps) run without callbacks: which vector they
/// write, all of it or one axis, read at the start like the others. A jump writes the position
/// and lifts it in `jumps` arcs of `jumpPower`.
enum class TransformChannel : uint8_t { None, Position, LocalPosition, LocalScale, Jump };
/// A punch or shake of a transform channel: offsets from the start along a path made when the
/// tween starts, from the strength, swings and shape (elasticity, or randomness) it keeps.
enum class PathShape : uint8_t { None, Punch, Shake };

struct TweenState {
  Handle<Object> target;
  bool hasTarget = false;
  TweenBegin begin;
  TweenApply apply;
  TransformChannel channel = TransformChannel::None;  // when set: no begin or apply
  int axis = -1;                                      // 0..2, or -1 for the whole vector
  bool snapping = false;
  Handle<Transform> transform;
  Vec3 from{0.0f}, to{0.0f};
  float jumpPower = 0.0f;
  int jumps = 1;
  PathShape pathShape = PathShape::None;
  Vec3 pathStrength{0.0f};
  int swings = 0;
  float elasticityOrRandomness = 0.0f;
  bool fadeOut = false;
  pool::Vector<Vec3> path;
  double duration = 0.0;
  double delay = 0.0;
  double delayElapsed = 0.0;
  double elapsed = 0.0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  float overshoot = kDefaultOvershoot;
  bool ignoreTimeScale = false;
  bool started = false;
  bool finished = false;
  int completedLoops = 0;
  std::function<void()> onComplete;
  std::function<void()> onStepComplete;
};

}  // namespace detail

class TweenSystem;

namespace detail {
/// Offsets of a punch / a shake, into `path`; where a path tween is at progress t.
void PunchPath(Vec3 punch, int swings, float elasticity, pool::Vector<Vec3>& path);
void ShakePath(Vec3 strength, int swings, float randomness, bool fadeOut, TweenSystem& system, pool::Vector<Vec3>& path);
Vec3 SamplePath(const pool::Vector<Vec3>& path, float t);
}  // namespace detail

class TweenSystem : public Service {
 public:
  explicit TweenSystem(Runtime& runtime);
  ~TweenSystem() override;
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  /// The system of the current runtime (made on first use).
  static TweenSystem& Get();

  /// Takes a configured tween. Tweens added while the system advances start with the next frame.
  Tween Add(std::shared_ptr<detail::TweenState> state);

  /// Advances every tween: game-time tweens by `scaledDelta`, the others by `unscaledDelta`.
  /// Runs in the Tweens phase; tests may call it directly.
  void Advance(double scaledDelta, double unscaledDelta);

  /// Ends one tween (see Tween::Kill).
  void Kill(detail::TweenState& state, bool complete);
  int Kill(const Handle<Object>& target, bool complete);
  int KillAll(bool complete);
  int CountOf(const Handle<Object>& target) const;
  /// Tweens not yet finished.
  int ActiveCount() const;

  /// The shakes' own random numbers, kept apart from the game's so a shake never shifts the
  /// game's random sequence. Seeded from the runtime's seed.
  float RandomRange(float min, float max);

 private:
  void Step(detail::TweenState& state, double delta);
  void Start(detail::TweenState& state);
  void Finish(detail::TweenState& state);
  void ApplyAt(detail::TweenState& state, int loopIndex, float local);
  std::vector<std::shared_ptr<detail::TweenState>> Matching(const Handle<Object>& target) const;

  Runtime& _runtime;
  int _phaseHandler = 0;
  bool _advancing = false;
  uint64_t _random;
  std::vector<std::shared_ptr<detail::TweenState>> _tweens;
  std::vector<std::shared_ptr<detail::TweenState>> _added;
};

}  // namespace engine
