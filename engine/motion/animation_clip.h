#pragma once
// Animation clips as plain data that content code builds: keyframed local pose curves for named
// parts of a model, and events at clip times that call a method by name on the components of
// the animator's object.

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct Keyframe {
  float time = 0.0f;  // seconds from the clip's start
  Vec3 value{0.0f};
};

/// A piecewise-linear curve of a 3-vector; before the first key it holds the first value,
/// after the last the last. Keys must be in time order.
struct Curve {
  std::vector<Keyframe> keys;
  bool Empty() const { return keys.empty(); }
  Vec3 Sample(float time) const;
};

/// The curves of one part. `path` names the part below the animator's object by child names
/// joined with '/' ("Body/ArmL"); an empty path is the animator's own object. An empty curve
/// leaves that channel of the part alone.
struct PartCurves {
  std::string path;
  Curve localPosition;
  Curve localEuler;  // degrees, interpolated as numbers, so a key 0 to 360 is a full turn
  Curve localScale;
};

struct AnimationEvent {
  float time = 0.0f;         // seconds from the clip's start, 0 to the clip's length
  std::string functionName;  // sent to every component of the animator's object
};

struct AnimationClip {
  std::string name;
  float length = 1.0f;  // seconds
  bool loop = false;
  std::vector<PartCurves> parts;
  std::vector<AnimationEvent> events;
};

}  // namespace engine
