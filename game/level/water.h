#pragma once
// Marks a water collider's object: walls over water stay, and units that touch it drown.

#include "engine/core/component.h"

class Water final : public engine::Component {};
