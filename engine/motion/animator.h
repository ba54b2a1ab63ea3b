#pragma once
// The animator: runs an animator controller on its object. Parameters (by name or by the id
// StringToHash gives) choose the state; the state's clip time moves on each frame in the
// Animators phase (after the tweens, before LateUpdate), its animation events call methods by
// name on the components of this object, and the sampled pose is written to the local
// transforms of the model's named parts (and kept in Pose() for whoever draws them).
//
// Enabling the animator (also re-activating its object) starts it afresh: parameters back to
// their defaults, the default state from its beginning, unless SetKeepStateOnDisable(true).
// A disabled animator stands still and leaves the parts where they are.
//
// A controller is not changed once an animator runs it: animators running the same one share
// what they work out from it.
//
// Every part any clip of the controller moves is driven in every state: a channel the current
// state's clip does not animate returns to the value the part had when the animator first
// looked at it (its rest pose).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/block_pool.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/result.h"
#include "engine/motion/animator_controller.h"

namespace engine {

class GameObject;

class Animator : public Component {
 public:
  enum class UpdateMode { Normal, UnscaledTime };

  /// The sampled local pose of one part; only the channels the controller animates are set.
  struct PartPose {
    std::string path;
    Handle<GameObject> part;  // absent when the path names no object
    bool hasPosition = false, hasRotation = false, hasScale = false;
    Vec3 localPosition{0.0f};
    Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale{1.0f};
  };

  /// The id of a parameter name (32-bit FNV-1a). The same name gives the same id in every run.
  static int StringToHash(std::string_view name);

  /// Starts `controller` from its default state with default parameters. A controller that
  /// fails Validate() is refused (the animator is left without one) and the reason returned.
  Status SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return _controller.get(); }

  // Parameters. Unknown ids and type mismatches are logged once and ignored (reads give 0).
  void SetBool(int id, bool value);
  void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
  bool GetBool(int id) const;
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  void SetFloat(int id, float value);
  void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
  float GetFloat(int id) const;
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  void SetInteger(int id, int value);
  void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
  int GetInteger(int id) const;
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  /// A trigger stays set until a transition uses it or ResetTrigger clears it. The bool calls
  /// read and set triggers too.
  void SetTrigger(int id);
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
  void ResetTrigger(int id);
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
  bool HasParameter(int id) const;

  // States.
  /// Jumps to a state at once (no cross-fade), at a normalised time. Unknown states are logged.
  void Play(std::string_view stateName, float normalizedTime = 0.0f);
  /// Empty without a controller.
  const std::string& CurrentStateName() const;
  bool IsInState(std::string_view stateName) const { return CurrentStateName() == stateName; }
  /// Seconds of the current state's clip played since it was entered, over its length (keeps
  /// growing across loops and past the end of a clip that does not loop).
  float NormalizedTime() const;
  bool IsInTransition() const { return _next.state != nullptr; }
  /// The state being faded to; empty when not in a transition.
  const std::string& NextStateName() const;

  const pool::Vector<PartPose>& Pose() const { return _pose; }

  UpdateMode GetUpdateMode() const { return _updateMode; }
  void SetUpdateMode(UpdateMode mode) { _updateMode = mode; }
  bool KeepStateOnDisable() const { return _keepStateOnDisable; }
  void SetKeepStateOnDisable(bool keep) { _keepStateOnDisable = keep; }

  /// One step of `delta` seconds: transitions, clip time, events, pose. The animator system
  /// calls it every frame for each enabled animator; tests may call it directly.
  void Advance(double delta);

 protected:
  void Awake() override;
  void OnEnable() override;

 private:
  struct Param {
    int id;
    std::string name;
    AnimatorParameterType type;
    float value;
  };
  struct Playback {
    const AnimatorState* state = nullptr;
    int stateIndex = -1;
    double time = 0.0;          // seconds since the state was entered, times its speed
    double previousTime = 0.0;  // `time` before the last step
    bool fresh = true;          // not stepped yet: events at time 0 are still due
  };
  struct Binding {
    std::string path;
    Handle<GameObject> part;
    bool position = false, rotation = false, scale = false;
    Vec3 restPosition{0.0f};
    Quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 restScale{1.0f};
  };

  void ResetToDefaults();
  struct TransitionIndex;
  /// The controller's names resolved to indices, for the step's transition checks: made once
  /// per controller and shared by every animator that runs it.
  static std::shared_ptr<const TransitionIndex> IndexOf(const std::shared_ptr<const AnimatorController>& controller);
  Param* FindParam(int id, AnimatorParameterType type, const char* operation);
  const Param* FindParam(int id, AnimatorParameterType type, const char* operation) const;
  void WarnOnce(int id, const std::string& message) const;
  Playback Enter(int stateIndex, double time) const;
  double Speed(const AnimatorState& state) const;
  void TryTransitions();
  bool ConditionsHold(size_t transition) const;
  bool ExitTimeReached(const Playback& playback, float exitTime) const;
  void StartTransition(size_t transition);
  /// Fires the events between the last two times of `playback`. False when an event handler
  /// replaced the state, disabled or destroyed the animator: the step must stop there.
  bool FireEvents(Playback& playback, uint64_t serial);
  void SendEvent(const std::string& functionName);
  void Bind();
  /// Seconds into the clip of `playback`: wrapped for a loop, held at the end otherwise.
  static float ClipTime(const Playback& playback);
  void SamplePart(const Playback& playback, float clipTime, size_t binding, Vec3& position, Quat& rotation,
                  Vec3& scale) const;
  void ApplyPose();

  std::shared_ptr<const AnimatorController> _controller;
  // Units come and go with their animators: the per-animator lists take room from the block pool.
  pool::Vector<Param> _params;
  std::shared_ptr<const TransitionIndex> _index;  // of _controller
  // For each state, for each binding: the curves of that part in the state's clip, or null
  // (_curves[state * bindings + binding]).
  pool::Vector<const PartCurves*> _curves;
  pool::Vector<Binding> _bindings;
  pool::Vector<PartPose> _pose;
  bool _bound = false;
  Playback _current;
  Playback _next;
  double _fadeElapsed = 0.0;
  double _fadeDuration = 0.0;
  uint64_t _serial = 0;  // moves on whenever the state is replaced from outside the step
  UpdateMode _updateMode = UpdateMode::Normal;
  bool _keepStateOnDisable = false;
  mutable std::vector<int> _warned;
  std::vector<std::string> _unreceived;
};

}  // namespace engine
