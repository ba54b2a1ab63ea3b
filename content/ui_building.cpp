#include "content/ui_building.h"

#include <utility>

namespace content {

engine::RectTransform& Place(engine::GameObject& object, engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 size,
                             engine::Vec2 at) {
  auto& rect = engine::RectTransform::Of(object);
  rect.SetAnchors(anchor, anchor);
  rect.SetPivot(pivot);
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(at);
  return rect;
}

engine::Image& Picture(engine::GameObject& object, engine::Vec4 color, std::string sprite, bool catchesPointer) {
  auto& image = object.AddComponent<engine::Image>();
  image.SetColor(color);
  image.SetSprite(std::move(sprite));
  image.SetRaycastTarget(catchesPointer);
  return image;
}

}  // namespace content
