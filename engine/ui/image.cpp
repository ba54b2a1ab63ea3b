/*
 * Describes an image to the renderer by sprite name and fill settings.
 */
#include "engine/ui/image.h"

#include "engine/ui/ui_draw_item.h"

namespace engine {

void Image::Describe(UiDrawItem& item) const {
  item.kind = UiDrawKind::Image;
  item.sprite = _sprite;
  DescribeFill(item);
}

}  // namespace engine
