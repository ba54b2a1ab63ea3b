#pragma once
// Input as the operating system would deliver it to the window: these post events into the
// window's own event queue, which the window reads in its next input phase exactly like real
// ones (mouse in window coordinates from the top-left corner, touches as fractions of the
// window). For tests of the whole path from the platform to the game, and for demos.
// Needs an open GameWindow.

#include <cstdint>

#include "engine/input/keys.h"

namespace render::platform {

void PostKey(engine::Key key, bool pressed);
void PostMouseMove(int x, int y);
/// `button`: 0 primary, 1 secondary, 2 middle.
void PostMouseButton(int x, int y, int button, bool pressed);
void PostFinger(int64_t fingerId, engine::TouchPhase phase, float x, float y);
void PostQuit();

}  // namespace render::platform
