#pragma once
// A small island built from primitives, the way the game's templates are: grass tiles, water,
// a bridge, a tower for each side, trees, rocks, an ore vein, a few units and a camera. The
// render tests and the screenshots look at it.

#include "engine/core/game_object.h"
#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/view/camera.h"
#include "engine/ui/rect_transform.h"
#include "engine/view/mesh_renderer.h"

namespace rendertest {

/// A camera tagged "MainCamera" at `position` looking at `target`.
engine::Camera& MakeCamera(engine::Scene& scene, engine::Vec3 position, engine::Vec3 target, float fov = 50.0f);

/// One shape on its own object at `position`.
engine::MeshRenderer& MakeShape(engine::Scene& scene, engine::PrimitiveShape shape, engine::Vec3 position,
                                engine::Vec3 size, engine::Vec4 color,
                                engine::SurfaceStyle surface = engine::SurfaceStyle::Standard,
                                engine::Transform* parent = nullptr);

/// The whole island with its camera, fog and health bars, the player's tower highlighted.
/// Returns that tower.
engine::GameObject& BuildDiorama(engine::Scene& scene);

/// A UI element on its own object under `parent`: anchored at `anchor` (fractions of the
/// parent), its centre `offset` reference units from there, of `size` units.
template <class G>
G& MakeElement(engine::Scene& scene, engine::Transform& parent, engine::Vec2 anchor, engine::Vec2 offset,
               engine::Vec2 size);

/// The in-game screen over the island: resource counters, coins, the level, the shop panel.
void BuildHud(engine::Scene& scene);

template <class G>
G& MakeElement(engine::Scene& scene, engine::Transform& parent, engine::Vec2 anchor, engine::Vec2 offset,
               engine::Vec2 size) {
  engine::GameObject& object = scene.CreateObject("Element", &parent);
  auto& rect = object.AddComponent<engine::RectTransform>();
  rect.SetAnchors(anchor, anchor);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(offset);
  return object.AddComponent<G>();
}

}  // namespace rendertest
