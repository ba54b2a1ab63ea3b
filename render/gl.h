#pragma once
// The OpenGL entry points (through libepoxy). Only files in render/ include this.

#include <epoxy/gl.h>
