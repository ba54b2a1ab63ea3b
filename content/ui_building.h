#pragma once
// Small helpers shared by the builders of the game's interface (the resource panel, the shop
// panel, the rewards screens).

#include <string>

#include "engine/core/game_object.h"
#include "engine/core/scene.h"
#include "engine/core/math.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace content {

/// The object's rect (added if missing) anchored at the point `anchor` of its parent, turning
/// about `pivot`, `size` units large, its pivot `at` units from the anchor.
engine::RectTransform& Place(engine::GameObject& object, engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 size,
                             engine::Vec2 at);

/// An image of `color` on the object (and `sprite`, when named). Presses go through it to what
/// lies below (the joystick, another element) unless it `catchesPointer`.
engine::Image& Picture(engine::GameObject& object, engine::Vec4 color, std::string sprite = {},
                       bool catchesPointer = false);

/// A child of `parent` anchored at the point `anchor` of it, `size` units large, its centre
/// `offset` units from the anchor.
engine::GameObject& Element(engine::Scene& scene, const std::string& name, engine::GameObject& parent,
                            engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 offset = {0.0f, 0.0f});

/// A child of `parent` whose rect covers it.
engine::GameObject& Stretched(engine::Scene& scene, const std::string& name, engine::GameObject& parent);

/// A text of `fontSize` saying `text` in `color` on the object; presses go through it.
engine::Text& Label(engine::GameObject& object, int fontSize, const std::string& text,
                    engine::Vec4 color = engine::Vec4(1.0f));

}  // namespace content
