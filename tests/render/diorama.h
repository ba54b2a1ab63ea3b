#pragma once
// A small island built from primitives, the way the game's templates are: grass tiles, water,
// a bridge, a tower for each side, trees, rocks, an ore vein, a few units and a camera. The
// render tests and the screenshots look at it.

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/view/camera.h"
#include "engine/view/mesh_renderer.h"

namespace rendertest {

/// A camera tagged "MainCamera" at `position` looking at `target`.
engine::Camera& MakeCamera(engine::Scene& scene, engine::Vec3 position, engine::Vec3 target, float fov = 50.0f);

/// One shape on its own object at `position`.
engine::MeshRenderer& MakeShape(engine::Scene& scene, engine::PrimitiveShape shape, engine::Vec3 position,
                                engine::Vec3 size, engine::Vec4 color,
                                engine::SurfaceStyle surface = engine::SurfaceStyle::Standard,
                                engine::Transform* parent = nullptr);

/// The whole island with its camera. Returns the player's tower (for outline tests).
engine::GameObject& BuildDiorama(engine::Scene& scene);

}  // namespace rendertest
