/*
 * Runs one object's animation state machine: it picks states from parameters, moves clip times on,
 * fires clip events and writes the blended pose to the named parts. SetController resolves the
 * controller's names to indices once and fills the parameters. Advance then works by index: it
 * tries a transition if no fade is running, steps the current state and the one being faded to,
 * sends the events each passed, and ends with ApplyPose, which binds paths to objects on first
 * use. Event handlers run in the middle of that step and may call back into the animator, so
 * _serial, raised by each outside replacement of the state, tells the step to stop.
 */
#include "engine/motion/animator.h"

// Sections: parameters; states and transitions; the step and its events; binding and pose.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/motion/animator_system.h"

namespace engine {

namespace {
// Stands in for a zero or negative clip length, so the divisions by length below stay finite. A
// looping clip of length 0 then passes about 200 loops in a step of 0.02 seconds, which is why the
// loops walked per step are capped as well.
constexpr double kMinLength = 1e-4;
// More loops than this in one step (a tiny looping clip after a long frame) fire their events
// only for the last loops: the animation cannot show them anyway.
constexpr int kMaxLoopsPerStep = 64;

const char* TypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

// Code that divides by or wraps at a clip's length must take it from here, not from the clip, so
// that normalised time, loop counts, event times and sampling agree on very short clips.
double ClipLength(const AnimatorState& s) { return std::max<double>(s.clip.length, kMinLength); }

// Bit for bit: a write that would store the same bits changes nothing (not even a zero's sign).
template <class T>
bool SameBits(const T& a, const T& b) {
  // T must be plain values without padding, since padding bytes would be compared too. A NaN with
  // unchanged bits counts as the same.
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Bytes are taken as unsigned, so a character above 127 hashes the same whether char is signed or
// not. The product wraps at 32 bits, and the cast can give a negative id, so a negative id is not
// a sign of a missing parameter.
int Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

void Animator::Awake() { AnimatorSystem::Get().Register(*this); }

void Animator::OnEnable() {
  // The first enable has no state yet, so it resets even when state is to be kept. A reset also
  // raises _serial, so an event handler that disables and re-enables the animator still stops the
  // step it was called from.
  if (!_keepStateOnDisable || _current.state == nullptr) ResetToDefaults();
}

Status Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // The old controller's state goes first, whatever follows, so a null or refused controller
  // leaves the animator with nothing to step. _bindings stays on purpose: the next Bind reads the
  // parts' rest poses from it.
  _controller.reset();
  _index.reset();
  _params.clear();
  _curves.clear();
  _bound = false;
  _current = {};
  _next = {};
  // An event handler may swap controllers during a step; this makes that step stop instead of
  // going on with the old state.
  ++_serial;
  if (!controller) return Status::Success();
  if (Status s = controller->Validate(); !s) {
    Log::Error("animator on \"", gameObject().Name(), "\": ", s.ErrorMessage());
    return s;
  }
  // The index must be taken before the pointer is moved into _controller, and both must be set
  // before ResetToDefaults leaves a state that Advance can step.
  _index = IndexOf(controller);
  _controller = std::move(controller);
  ResetToDefaults();
  return Status::Success();
}

// Flat arrays in place of name searches, since transitions are checked every step. Entries are
// positions in the controller's own lists, so they hold only as long as the controller is not
// changed.
struct Animator::TransitionIndex {
  // For each state, the transitions it may take, in the order they are tried (from any state,
  // then from it): tried[triedStart[s]] up to tried[triedStart[s + 1]].
  std::vector<uint32_t> tried;
  // One entry more than there are states, so the last state also has an end. Two states with 2 and
  // 1 transitions to try give 0, 2, 3.
  std::vector<uint32_t> triedStart;
  std::vector<int> to;  // each transition's target state
  // Each transition's conditions' parameters, as indices into the controller's parameters (-1:
  // none has that id): conditionParams[conditionStart[t] + c].
  std::vector<int> conditionParams;
  std::vector<uint32_t> conditionStart;
};

std::shared_ptr<const Animator::TransitionIndex> Animator::IndexOf(
    const std::shared_ptr<const AnimatorController>& controller) {
  // A few controllers in all (one per kind of figure); a copy that is gone drops out of the
  // list when the next one is made. A weak reference keeps its controller's control block, so
  // a later controller never takes over a gone one's entry.
  static std::vector<std::pair<std::weak_ptr<const AnimatorController>, std::shared_ptr<const TransitionIndex>>> known;
  // Two pointers match when neither orders before the other by owner. That compares control
  // blocks, not addresses, and works for expired entries without locking them.
  for (const auto& [c, index] : known)
    if (!c.owner_before(controller) && !controller.owner_before(c)) return index;
  std::erase_if(known, [](const auto& e) { return e.first.expired(); });

  auto index = std::make_shared<TransitionIndex>();
  const auto& states = controller->states;
  const auto& transitions = controller->transitions;
  for (const auto& state : states) {
    index->triedStart.push_back(static_cast<uint32_t>(index->tried.size()));
    // Two passes set the priority: pass 0 takes the transitions with an empty source, except those
    // leading back to this state, and pass 1 takes the state's own. Within a pass the controller's
    // order stands.
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < transitions.size(); ++i) {
        const AnimatorTransition& t = transitions[i];
        if (pass == 0 ? t.from.empty() && t.to != state.name : t.from == state.name)
          index->tried.push_back(static_cast<uint32_t>(i));
      }
  }
  index->triedStart.push_back(static_cast<uint32_t>(index->tried.size()));
  for (const auto& t : transitions) {
    // The last state of that name, as a search by name would find it; the first state if none.
    int to = 0;
    for (size_t i = 0; i < states.size(); ++i)
      if (states[i].name == t.to) to = static_cast<int>(i);
    index->to.push_back(to);
    index->conditionStart.push_back(static_cast<uint32_t>(index->conditionParams.size()));
    for (const auto& c : t.conditions) {
      // The animator's parameters are made in the controller's order (ResetToDefaults).
      const int id = StringToHash(c.parameter);
      int param = -1;
      // The search stops at the first parameter with the id, the same one FindParam settles on, so
      // setters and conditions meet at the same value.
      for (size_t p = 0; p < controller->parameters.size() && param < 0; ++p)
        if (StringToHash(controller->parameters[p].name) == id) param = static_cast<int>(p);
      index->conditionParams.push_back(param);
    }
  }
  index->conditionStart.push_back(static_cast<uint32_t>(index->conditionParams.size()));
  known.emplace_back(controller, index);
  return index;
}

void Animator::ResetToDefaults() {
  if (!_controller) return;
  _params.clear();
  // The order must stay the controller's: conditions find their parameter in _params by position.
  // Values are brought into their type's form here, so a bool default of 0.5 becomes 1 and an int
  // default of 2.6 becomes 3.
  for (const auto& p : _controller->parameters) {
    float v = p.defaultValue;
    if (p.type == AnimatorParameterType::Bool || p.type == AnimatorParameterType::Trigger) v = v != 0.0f ? 1.0f : 0.0f;
    if (p.type == AnimatorParameterType::Int) v = std::round(v);
    _params.push_back({StringToHash(p.name), p.name, p.type, v});
  }
  // State 0 is the start when no default is named or the name is not found, so the controller must
  // have at least one state.
  int index = 0;
  if (!_controller->defaultState.empty())
    for (size_t i = 0; i < _controller->states.size(); ++i)
      if (_controller->states[i].name == _controller->defaultState) index = static_cast<int>(i);
  _current = Enter(index, 0.0);
  _next = {};
  ++_serial;
}

// --- Parameters -----------------------------------------------------------------------------

void Animator::WarnOnce(int id, const std::string& message) const {
  // One warning per id for each animator, whichever call raised it, so a mistake repeated every
  // frame does not flood the log.
  if (std::find(_warned.begin(), _warned.end(), id) != _warned.end()) return;
  _warned.push_back(id);
  Log::Warning("animator on \"", gameObject().Name(), "\": ", message);
}

const Animator::Param* Animator::FindParam(int id, AnimatorParameterType type, const char* operation) const {
  for (const auto& p : _params)
    if (p.id == id) {
      // A trigger is a bool that transitions clear, so bool calls may read and set it.
      const bool triggerAsBool = type == AnimatorParameterType::Bool && p.type == AnimatorParameterType::Trigger;
      // The allowance goes one way: bool calls accept a trigger, but trigger calls on a bool are a
      // mismatch.
      if (p.type == type || triggerAsBool) return &p;
      WarnOnce(id, std::string(operation) + ": parameter \"" + p.name + "\" is a " + TypeName(p.type) + ", not a " +
                       TypeName(type));
      return nullptr;
    }
  // Without a controller there are no parameters at all, so calls made before one is set are
  // ignored silently.
  if (_controller) WarnOnce(id, std::string(operation) + ": no parameter with id " + std::to_string(id));
  return nullptr;
}

Animator::Param* Animator::FindParam(int id, AnimatorParameterType type, const char* operation) {
  return const_cast<Param*>(static_cast<const Animator*>(this)->FindParam(id, type, operation));
}

void Animator::SetBool(int id, bool value) {
  if (Param* p = FindParam(id, AnimatorParameterType::Bool, "SetBool")) p->value = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(int id) const {
  const Param* p = FindParam(id, AnimatorParameterType::Bool, "GetBool");
  return p != nullptr && p->value != 0.0f;
}
void Animator::SetFloat(int id, float value) {
  if (Param* p = FindParam(id, AnimatorParameterType::Float, "SetFloat")) p->value = value;
}
float Animator::GetFloat(int id) const {
  const Param* p = FindParam(id, AnimatorParameterType::Float, "GetFloat");
  return p != nullptr ? p->value : 0.0f;
}
void Animator::SetInteger(int id, int value) {
  // Every type shares one float field, which holds whole numbers exactly up to 16777216 in size.
  if (Param* p = FindParam(id, AnimatorParameterType::Int, "SetInteger")) p->value = static_cast<float>(value);
}
int Animator::GetInteger(int id) const {
  const Param* p = FindParam(id, AnimatorParameterType::Int, "GetInteger");
  return p != nullptr ? static_cast<int>(p->value) : 0;
}
void Animator::SetTrigger(int id) {
  if (Param* p = FindParam(id, AnimatorParameterType::Trigger, "SetTrigger")) p->value = 1.0f;
}
void Animator::ResetTrigger(int id) {
  if (Param* p = FindParam(id, AnimatorParameterType::Trigger, "ResetTrigger")) p->value = 0.0f;
}
bool Animator::HasParameter(int id) const {
  return std::any_of(_params.begin(), _params.end(), [id](const Param& p) { return p.id == id; });
}

// --- States and transitions -----------------------------------------------------------------

Animator::Playback Animator::Enter(int stateIndex, double time) const {
  // The state pointer goes into the controller's list, so it is good only while _controller holds
  // that controller. The caller must pass an index within the list.
  Playback pb;
  pb.state = &_controller->states[static_cast<size_t>(stateIndex)];
  pb.stateIndex = stateIndex;
  pb.time = time;
  // Equal times mean nothing has been passed yet; fresh is what lets an event or exit time lying
  // exactly on the start count.
  pb.previousTime = time;
  pb.fresh = true;
  return pb;
}

void Animator::Play(std::string_view stateName, float normalizedTime) {
  if (!_controller) return;
  for (size_t i = 0; i < _controller->states.size(); ++i)
    if (_controller->states[i].name == stateName) {
      // Times below 0 start at 0, and times above 1 are kept: 1.5 on a looping 2 second clip
      // enters at 3 seconds, halfway through its second loop. Events before the entry time are not
      // sent.
      _current = Enter(static_cast<int>(i), std::max(0.0f, normalizedTime) * ClipLength(_controller->states[i]));
      _next = {};
      ++_serial;
      return;
    }
  Log::Warning("animator on \"", gameObject().Name(), "\": Play: no state named \"", stateName, "\"");
}

const std::string& Animator::CurrentStateName() const {
  // The caller gets a reference, so the empty name must outlive the call.
  static const std::string none;
  return _current.state != nullptr ? _current.state->name : none;
}

const std::string& Animator::NextStateName() const {
  static const std::string none;
  return _next.state != nullptr ? _next.state->name : none;
}

float Animator::NormalizedTime() const {
  if (_current.state == nullptr) return 0.0f;
  return static_cast<float>(_current.time / ClipLength(*_current.state));
}

double Animator::Speed(const AnimatorState& state) const {
  double speed = state.speed;
  // The parameter multiplies the state's own speed: 1.5 with a parameter of 2 plays at 3. It must
  // be a float parameter; any other reads as 0, and the clip stands still.
  if (!state.speedParameter.empty()) speed *= GetFloat(StringToHash(state.speedParameter));
  // Time never runs backwards, which the event and exit time checks rely on: both look at the span
  // from the previous time up to the current one.
  return std::max(0.0, speed);
}

bool Animator::ConditionsHold(size_t transition) const {
  const AnimatorTransition& t = _controller->transitions[transition];
  const int* param = _index->conditionParams.data() + _index->conditionStart[transition];
  for (const auto& c : t.conditions) {
    // The pointer walks the resolved parameters in step with the conditions, so it must move on
    // for each condition before any return or continue.
    const int index = *param++;
    // A condition on an unknown parameter fails the whole transition, while a transition with no
    // conditions at all passes.
    if (index < 0) return false;
    const float v = _params[static_cast<size_t>(index)].value;
    bool holds = false;
    switch (c.mode) {
      case ConditionMode::If:
        holds = v != 0.0f;
        break;
      case ConditionMode::IfNot:
        holds = v == 0.0f;
        break;
      case ConditionMode::Greater:
        holds = v > c.threshold;
        break;
      case ConditionMode::Less:
        holds = v < c.threshold;
        break;
      case ConditionMode::Equals:
        // Equality is tested on whole numbers, so a threshold of 2.999 rounds to 3 and matches a
        // parameter of 3.
        holds = static_cast<int>(v) == static_cast<int>(std::round(c.threshold));
        break;
      case ConditionMode::NotEqual:
        holds = static_cast<int>(v) != static_cast<int>(std::round(c.threshold));
        break;
    }
    if (!holds) return false;
  }
  return true;
}

bool Animator::ExitTimeReached(const Playback& pb, float exitTime) const {
  const double length = ClipLength(*pb.state);
  const double now = pb.time / length;
  if (pb.state->clip.loop && exitTime < 1.0f) {
    // Once in every loop: did the last step pass k + exitTime for some whole k?
    const double before = pb.previousTime / length;
    // The last loop whose exit point has been reached; checking that one is enough. With exit time
    // 0.75 and a step from 0.7 to 0.8, k is 0 and 0.75 lies past 0.7, so it passes. On the next
    // step, from 0.8 to 0.9, k is still 0 but 0.75 is already behind, so it waits for 1.75.
    const double k = std::floor(now - exitTime);
    return k >= 0.0 && (k + exitTime > before || (pb.fresh && k + exitTime >= before));
  }
  // A clip that does not loop, or an exit time of 1 or more, has a single threshold that stays
  // reached once passed, so the conditions may come true later.
  return now >= exitTime;
}

void Animator::TryTransitions() {
  // From any state first (never into the current one), then from the current one.
  const auto s = static_cast<size_t>(_current.stateIndex);
  const TransitionIndex& index = *_index;
  for (uint32_t k = index.triedStart[s]; k < index.triedStart[s + 1]; ++k) {
    const size_t i = index.tried[k];
    const AnimatorTransition& t = _controller->transitions[i];
    if (t.hasExitTime && !ExitTimeReached(_current, t.exitTime)) continue;
    if (!ConditionsHold(i)) continue;
    // Only the transition taken uses up its triggers; one that fails on another condition leaves
    // them set for a later step. This comes before the start, and the return below allows one
    // transition per step.
    for (const auto& c : t.conditions)
      for (auto& p : _params)
        if (p.type == AnimatorParameterType::Trigger && p.name == c.parameter) p.value = 0.0f;
    StartTransition(i);
    return;
  }
}

void Animator::StartTransition(size_t transition) {
  const AnimatorTransition& t = _controller->transitions[transition];
  const int index = _index->to[transition];
  // No fade: the target becomes current at once. _next is already empty, because transitions are
  // tried only while no fade runs.
  if (t.duration <= 0.0f) {
    _current = Enter(index, 0.0);
    return;
  }
  _next = Enter(index, 0.0);
  _fadeElapsed = 0.0;
  _fadeDuration = t.duration;
}

// --- The step and its events ----------------------------------------------------------------

void Animator::Advance(double delta) {
  // A delta of 0 is a valid step: transitions are still tried, events at the start of a fresh
  // state go out and the pose is written.
  if (!_controller || _current.state == nullptr || delta < 0.0) return;
  // A running fade cannot be interrupted by a transition, so a trigger set meanwhile waits until
  // the fade is over. The exit time check here sees the span of the previous step, as the times
  // move only below.
  if (_next.state == nullptr) TryTransitions();
  // Read before any handler can run, so that a change made by one shows up as a difference.
  const uint64_t serial = _serial;

  _current.previousTime = _current.time;
  _current.time += delta * Speed(*_current.state);
  if (!FireEvents(_current, serial)) return;
  if (_next.state != nullptr) {
    _next.previousTime = _next.time;
    _next.time += delta * Speed(*_next.state);
    if (!FireEvents(_next, serial)) return;
    // The fade runs on plain delta, not on either state's speed. The target was entered at 0 and
    // has already moved this step, so with a duration of 0.25 and a delta of 0.05 the first pose
    // is blended at weight 0.2.
    _fadeElapsed += delta;
    // The small tolerance keeps rounding in the summed steps from costing one more step. The
    // target then becomes current with its time intact, so its clip goes on without a jump.
    if (_fadeElapsed >= _fadeDuration - 1e-9) {
      _current = _next;
      _next = {};
    }
  }
  ApplyPose();
}

bool Animator::FireEvents(Playback& pb, uint64_t serial) {
  const bool includeStart = pb.fresh;
  // Cleared before the early return below, since the exit time check reads it too, even for clips
  // without events.
  pb.fresh = false;
  const AnimationClip& clip = pb.state->clip;
  if (clip.events.empty()) return true;
  const double length = ClipLength(*pb.state);
  const double from = pb.previousTime;
  const double to = pb.time;
  // A copy, because pb refers to _current or _next, which a handler may overwrite through Play or
  // SetController.
  const AnimatorState* state = pb.state;
  // A clip that does not loop has only pass 0, so its events go out once, however far its time
  // runs past the end.
  int first = 0;
  int last = 0;
  if (clip.loop) {
    first = std::max(0, static_cast<int>(std::floor(from / length)));
    last = static_cast<int>(std::floor(to / length));
    // With last at 100 the walk starts at loop 36.
    first = std::max(first, last - kMaxLoopsPerStep);
  }
  for (int k = first; k <= last; ++k)
    for (const auto& e : clip.events) {
      // Event times are laid out on the unwrapped clock: in a looping 1 second clip, an event at
      // 0.1 falls at 1.1 in loop 1, inside a step from 0.9 to 1.2. Within a loop, events go out in
      // list order, not sorted by time.
      const double at = k * length + e.time;
      // The start is left out and the end counted, so an event exactly on the border of two steps
      // is sent once, by the earlier one.
      const bool inside = (at > from || (includeStart && at >= from)) && at <= to;
      if (!inside) continue;
      SendEvent(e.functionName);
      // The handler may have replaced the state or ended the animator.
      if (!Exists() || !IsActiveAndEnabled() || _serial != serial || pb.state != state) return false;
    }
  return true;
}

void Animator::SendEvent(const std::string& functionName) {
  GameObject& owner = gameObject();
  bool received = false;
  // A handler may add components; index, don't iterate.
  for (size_t i = 0; i < owner.Components().size(); ++i) {
    Component* c = owner.Components()[i].get();
    // An earlier receiver may have destroyed this component, so it is asked again just before the
    // call. All components get the message, not just the first that answers.
    if (c->Exists() && c->ReceiveMessage(functionName)) received = true;
  }
  if (!received && std::find(_unreceived.begin(), _unreceived.end(), functionName) == _unreceived.end()) {
    _unreceived.push_back(functionName);
    Log::Warning("animator on \"", owner.Name(), "\": animation event \"", functionName, "\" has no receiver");
  }
}

// --- Binding and pose -----------------------------------------------------------------------

void Animator::Bind() {
  // Runs once per controller: a part added or renamed afterwards is not looked up again until
  // SetController clears the flag.
  _bound = true;
  // Kept until the end of the function for its rest poses, which by now can no longer be read from
  // the moving parts.
  auto old = std::move(_bindings);
  _bindings.clear();
  size_t parts = 0;
  for (const auto& state : _controller->states) parts += state.clip.parts.size();
  _bindings.reserve(parts);  // at most one each
  for (const auto& state : _controller->states)
    for (const auto& part : state.clip.parts) {
      auto it = std::find_if(_bindings.begin(), _bindings.end(), [&](const Binding& b) { return b.path == part.path; });
      if (it == _bindings.end()) {
        _bindings.push_back({});
        it = _bindings.end() - 1;
        it->path = part.path;
      }
      // The flags add up over all states. A channel that no clip animates stays false, and
      // ApplyPose leaves it to other code.
      it->position |= !part.localPosition.Empty();
      it->rotation |= !part.localEuler.Empty();
      it->scale |= !part.localScale.Empty();
    }
  for (auto& b : _bindings) {
    // Walk the path one child name at a time.
    Transform* t = &transform();
    size_t start = 0;
    // "Body/ArmL" finds "Body" and restarts at 5, then finds "ArmL" and ends at 9. An empty path
    // skips the loop and stays on the animator's own transform.
    while (t != nullptr && start < b.path.size()) {
      const size_t slash = b.path.find('/', start);
      const std::string_view name = std::string_view(b.path).substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      t = t->Find(name);
      start = slash == std::string::npos ? b.path.size() : slash + 1;
    }
    if (t == nullptr) {
      Log::Warning("animator on \"", gameObject().Name(), "\": no part at \"", b.path, "\"");
      // The binding remains with an absent part, so positions in _bindings, _curves and _pose
      // still match; its pose is sampled but written to no object.
      continue;
    }
    b.part = Handle<GameObject>(&t->gameObject());
    // A part seen before keeps its first rest pose, not the animated one it has now.
    auto seen = std::find_if(old.begin(), old.end(), [&](const Binding& o) { return o.path == b.path && o.part == b.part; });
    if (seen != old.end()) {
      b.restPosition = seen->restPosition;
      b.restRotation = seen->restRotation;
      b.restScale = seen->restScale;
    } else {
      b.restPosition = t->LocalPosition();
      b.restRotation = t->LocalRotation();
      b.restScale = t->LocalScale();
    }
  }
  // One row per state, one column per binding: with 3 bindings, state 2 and binding 1 is entry 7.
  // The pointers go into the controller's clips, which _controller keeps alive.
  _curves.assign(_controller->states.size() * _bindings.size(), nullptr);
  for (size_t s = 0; s < _controller->states.size(); ++s)
    for (const auto& part : _controller->states[s].clip.parts)
      for (size_t b = 0; b < _bindings.size(); ++b)
        if (_bindings[b].path == part.path) _curves[s * _bindings.size() + b] = &part;
  _pose.assign(_bindings.size(), {});
  for (size_t b = 0; b < _bindings.size(); ++b) {
    // Paths, handles and channel flags are set once here; the sampled values are filled in on
    // every step.
    _pose[b].path = _bindings[b].path;
    _pose[b].part = _bindings[b].part;
    _pose[b].hasPosition = _bindings[b].position;
    _pose[b].hasRotation = _bindings[b].rotation;
    _pose[b].hasScale = _bindings[b].scale;
  }
}

float Animator::ClipTime(const Playback& pb) {
  const double length = ClipLength(*pb.state);
  // At 5 seconds, a looping 2 second clip is sampled at 1 and one that does not loop at 2. Exactly
  // at its length, a looping clip is back at 0.
  return static_cast<float>(pb.state->clip.loop ? std::fmod(pb.time, length) : std::min(pb.time, length));
}

void Animator::SamplePart(const Playback& pb, float time, size_t b, Vec3& position, Quat& rotation, Vec3& scale) const {
  const Binding& binding = _bindings[b];
  // Rest values come first, and only the channels with keys replace them. A fade between a state
  // that moves a part and one that does not therefore blends to or from the rest pose.
  position = binding.restPosition;
  rotation = binding.restRotation;
  scale = binding.restScale;
  const PartCurves* curves = _curves[static_cast<size_t>(pb.stateIndex) * _bindings.size() + b];
  if (curves == nullptr) return;
  if (!curves->localPosition.Empty()) position = curves->localPosition.Sample(time);
  if (!curves->localEuler.Empty()) rotation = Euler(curves->localEuler.Sample(time));
  if (!curves->localScale.Empty()) scale = curves->localScale.Sample(time);
}

void Animator::ApplyPose() {
  if (!_bound) Bind();
  // Weight 0 is all current state and 1 all next; the clamp covers a step that overshoots the
  // fade.
  const float weight =
      _next.state != nullptr ? static_cast<float>(std::clamp(_fadeElapsed / std::max(_fadeDuration, 1e-9), 0.0, 1.0)) : 0.0f;
  // Where each clip is, the same for every part.
  const float currentTime = ClipTime(_current);
  const float nextTime = _next.state != nullptr ? ClipTime(_next) : 0.0f;
  for (size_t b = 0; b < _bindings.size(); ++b) {
    Vec3 position, scale;
    Quat rotation;
    SamplePart(_current, currentTime, b, position, rotation, scale);
    if (_next.state != nullptr) {
      Vec3 p2, s2;
      Quat r2;
      SamplePart(_next, nextTime, b, p2, r2, s2);
      position = LerpUnclamped(position, p2, weight);
      scale = LerpUnclamped(scale, s2, weight);
      // Slerp turns at an even rate along the arc, and normalising removes rounding drift from
      // unit length.
      rotation = glm::normalize(glm::slerp(rotation, r2, weight));
    }
    PartPose& pose = _pose[b];
    pose.localPosition = position;
    pose.localRotation = rotation;
    pose.localScale = scale;
    GameObject* part = _bindings[b].part.Get();
    // The part may never have been found or may be gone by now; its entry in _pose is filled
    // either way.
    if (part == nullptr) continue;
    // A part whose sampled pose is what it holds already (one a clip leaves at rest, one held
    // between keys) is not written: a write is a move, down to every object below the part.
    Transform& t = part->transform();
    if (_bindings[b].position && !SameBits(t.LocalPosition(), position)) t.SetLocalPosition(position);
    // The comparison uses the normalised rotation, so an unchanged one is skipped only if the
    // transform holds exactly those bits.
    if (_bindings[b].rotation && !SameBits(t.LocalRotation(), glm::normalize(rotation))) t.SetLocalRotation(rotation);
    if (_bindings[b].scale && !SameBits(t.LocalScale(), scale)) t.SetLocalScale(scale);
  }
}

}  // namespace engine
