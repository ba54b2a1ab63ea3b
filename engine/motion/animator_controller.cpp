/*
 * Samples keyframe curves, finds states by name and checks that a controller's data is consistent.
 * The check goes through states, then parameters, then transitions and last the speed parameters,
 * and stops at the first fault, so each stage can rely on the ones before it. The key order it
 * demands is the order sampling needs for its binary search. Nothing here changes the controller
 * or keeps state between calls.
 */
#include "engine/motion/animator_controller.h"

#include <algorithm>

#include "engine/motion/animator.h"

namespace engine {

// Holds the first value before the first key and the last value after the last key; an empty curve
// gives zero. In between it blends the two keys around `time`: with value 0 at 1 s and 10 at 3 s,
// time 1.5 gives (1.5 - 1) / 2 = 0.25, so 2.5.
Vec3 Curve::Sample(float time) const {
  if (keys.empty()) return Vec3(0.0f);
  if (time <= keys.front().time) return keys.front().value;
  if (time >= keys.back().time) return keys.back().value;
  auto after = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
  // The early returns leave `time` strictly between the first and last key, so in a sorted curve
  // both neighbours exist. Where keys share a time, the last of them becomes `a`, which makes a
  // step in the curve.
  const Keyframe& b = *after;
  const Keyframe& a = *(after - 1);
  const float span = b.time - a.time;
  if (span <= 0.0f) return b.value;
  return LerpUnclamped(a.value, b.value, (time - a.time) / span);
}

namespace {

Error Fail(std::string message) { return Error{std::move(message)}; }

bool KeysInOrder(const Curve& c) {
  // Equal times pass, so a curve may hold a step.
  return std::is_sorted(c.keys.begin(), c.keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

bool ModeFits(ConditionMode mode, AnimatorParameterType type) {
  switch (mode) {
    case ConditionMode::If:
      return type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
    case ConditionMode::IfNot:
      return type == AnimatorParameterType::Bool;
    case ConditionMode::Greater:
    case ConditionMode::Less:
      return type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
    case ConditionMode::Equals:
    case ConditionMode::NotEqual:
      return type == AnimatorParameterType::Int;
  }
  return false;
}

}  // namespace

const AnimatorState* AnimatorController::FindState(std::string_view stateName) const {
  // The result points into `states`, so changing that vector can leave it dangling.
  for (const auto& s : states)
    if (s.name == stateName) return &s;
  return nullptr;
}

Status AnimatorController::Validate() const {
  // Every unit that spawns checks its controller: the messages are only put together when one
  // is needed, and the name checks look back over the earlier entries, so a sound controller
  // is checked without a heap allocation.
  auto where = [&] { return "animator controller \"" + name + "\": "; };
  auto isState = [&](const std::string& n) {
    return std::any_of(states.begin(), states.end(), [&](const AnimatorState& s) { return s.name == n; });
  };
  if (states.empty()) return Fail(where() + "has no states");
  for (auto si = states.begin(); si != states.end(); ++si) {
    const AnimatorState& s = *si;
    // Looks only at earlier entries, so a state is never compared with itself.
    if (std::any_of(states.begin(), si, [&](const AnimatorState& o) { return o.name == s.name; }))
      return Fail(where() + "two states are named \"" + s.name + "\"");
    const AnimationClip& c = s.clip;
    auto clipWhere = [&] { return where() + "state \"" + s.name + "\": "; };
    // Written as a negation so that a NaN length fails too.
    if (!(c.length > 0.0f)) return Fail(clipWhere() + "clip length must be above 0");
    // Lies below any time that passes the range check, so the first event is never out of order.
    float last = -1.0f;
    for (const auto& e : c.events) {
      if (e.time < 0.0f || e.time > c.length)
        return Fail(clipWhere() + "event \"" + e.functionName + "\" lies outside the clip");
      if (e.time < last) return Fail(clipWhere() + "events must be in time order");
      if (e.functionName.empty()) return Fail(clipWhere() + "an event has no function name");
      last = e.time;
    }
    for (const auto& p : c.parts)
      if (!KeysInOrder(p.localPosition) || !KeysInOrder(p.localEuler) || !KeysInOrder(p.localScale))
        return Fail(clipWhere() + "keys of part \"" + p.path + "\" are not in time order");
  }
  if (!defaultState.empty() && !isState(defaultState))
    return Fail(where() + "default state \"" + defaultState + "\" does not exist");

  for (auto pi = parameters.begin(); pi != parameters.end(); ++pi) {
    const auto& p = *pi;
    if (std::any_of(parameters.begin(), pi, [&](const auto& o) { return o.name == p.name; }))
      return Fail(where() + "two parameters are named \"" + p.name + "\"");
    const int id = Animator::StringToHash(p.name);
    // Different names can hash to the same id. Equal names were caught just above, so a match here
    // is a real collision.
    if (std::any_of(parameters.begin(), pi, [&](const auto& o) { return Animator::StringToHash(o.name) == id; }))
      return Fail(where() + "parameter \"" + p.name + "\" has the same id as another; rename one");
  }

  for (const auto& t : transitions) {
    auto tWhere = [&] {
      return where() + "transition \"" + (t.from.empty() ? "any state" : t.from) + "\" -> \"" + t.to + "\": ";
    };
    if (!t.from.empty() && !isState(t.from)) return Fail(tWhere() + "unknown source state");
    if (!isState(t.to)) return Fail(tWhere() + "unknown target state");
    // With neither, nothing would hold the transition back, since an empty list of conditions is
    // met at once.
    if (t.conditions.empty() && !t.hasExitTime) return Fail(tWhere() + "needs a condition or an exit time");
    if (t.duration < 0.0f) return Fail(tWhere() + "negative duration");
    for (const auto& c : t.conditions) {
      auto it = std::find_if(parameters.begin(), parameters.end(), [&](const auto& p) { return p.name == c.parameter; });
      if (it == parameters.end()) return Fail(tWhere() + "unknown parameter \"" + c.parameter + "\"");
      if (!ModeFits(c.mode, it->type)) return Fail(tWhere() + "condition does not fit the type of \"" + c.parameter + "\"");
    }
  }
  for (const auto& s : states)
    if (!s.speedParameter.empty()) {
      auto it = std::find_if(parameters.begin(), parameters.end(), [&](const auto& p) { return p.name == s.speedParameter; });
      // The end test comes first because `it` may only be read when a parameter was found.
      if (it == parameters.end() || it->type != AnimatorParameterType::Float)
        return Fail(where() + "state \"" + s.name + "\": speed parameter must be a float parameter");
    }
  return Status::Success();
}

}  // namespace engine
