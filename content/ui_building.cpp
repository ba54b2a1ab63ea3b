/*
 * Builds interface elements in code; each helper returns a reference to what it set up, so the
 * caller can go on adjusting it. Element and Stretched create a child object, while Place, Picture
 * and Label work on one that already exists.
 */
#include "content/ui_building.h"

#include <utility>

namespace content {

engine::RectTransform& Place(engine::GameObject& object, engine::Vec2 anchor, engine::Vec2 pivot, engine::Vec2 size,
                             engine::Vec2 at) {
  auto& rect = engine::RectTransform::Of(object);
  // With both anchors on one point, the size delta below is the whole size and not a margin added
  // to the parent's.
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

engine::GameObject& Element(engine::Scene& scene, const std::string& name, engine::GameObject& parent,
                            engine::Vec2 anchor, engine::Vec2 size, engine::Vec2 offset) {
  engine::GameObject& object = scene.CreateObject(name, &parent.transform());
  auto& rect = engine::RectTransform::Of(object);
  rect.SetAnchors(anchor, anchor);
  // No pivot is set here, unlike in Place, so the offset counts from the rect's default pivot.
  rect.SetSizeDelta(size);
  rect.SetAnchoredPosition(offset);
  return object;
}

engine::GameObject& Stretched(engine::Scene& scene, const std::string& name, engine::GameObject& parent) {
  engine::GameObject& object = scene.CreateObject(name, &parent.transform());
  engine::RectTransform::Of(object).Stretch();
  return object;
}

engine::Text& Label(engine::GameObject& object, int fontSize, const std::string& text, engine::Vec4 color) {
  auto& label = object.AddComponent<engine::Text>();
  label.SetFontSize(fontSize);
  label.SetText(text);
  label.SetColor(color);
  label.SetRaycastTarget(false);
  return label;
}

}  // namespace content
