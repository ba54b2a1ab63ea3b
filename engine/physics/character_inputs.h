#pragma once
// What a CharacterController is told to do, once per frame or whenever the input changes.

#include "engine/core/math.h"

namespace engine {

struct CharacterInputs {
  /// Each in [-1, 1]; a tilt longer than 1 is shortened to 1.
  float moveAxisForward = 0.0f;
  float moveAxisRight = 0.0f;
  /// The view the axes are relative to: forward moves along the view's forward flattened onto
  /// the ground, right along its right. Left all zero (or any rotation that looks straight up
  /// or down) the axes are world axes: right along +x, forward along +z.
  Quat cameraRotation{0.0f, 0.0f, 0.0f, 0.0f};
  /// Jumps if the character stands on stable ground.
  bool jumpDown = false;
};

}  // namespace engine
