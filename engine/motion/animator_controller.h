#pragma once
// An animator controller: the parameters, states and transitions an Animator runs. Plain data
// that content code builds once and shares between every animator that uses it.
//
// Each frame an animator (not already cross-fading) takes the first transition whose conditions
// all hold: transitions from any state first, then those of the current state, each list in
// order. A transition with an exit time waits for the current state's normalised time to reach
// it (for a looping state with an exit time below 1, once in every loop). Triggers that a
// transition tests are used up when it is taken.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/motion/animation_clip.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  /// The value the parameter has whenever the animator is (re)enabled; bools and triggers are
  /// true when it is not 0.
  float defaultValue = 0.0f;
};

enum class ConditionMode {
  If,        // bool or trigger set
  IfNot,     // bool clear
  Greater,   // float or int above the threshold
  Less,      // float or int below the threshold
  Equals,    // int equal to the threshold
  NotEqual,  // int not equal to the threshold
};

struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
};

struct AnimatorTransition {
  std::string from;  // empty: from any state (never into the state it is already in)
  std::string to;
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1.0f;  // normalised time of the state left
  float duration = 0.0f;  // seconds of cross-fade
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  float speed = 1.0f;
  /// A float parameter that multiplies `speed` (empty: none). Negative products count as 0.
  std::string speedParameter;
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorState> states;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorTransition> transitions;

  /// Checks that every name used refers to something and that clips are well formed: unique
  /// state and parameter names, transitions between known states, conditions on known
  /// parameters with a mode that fits their type, positive clip lengths, events inside their
  /// clip, keys in time order. The failure names the first problem found.
  Status Validate() const;
  const AnimatorState* FindState(std::string_view stateName) const;
};

}  // namespace engine
