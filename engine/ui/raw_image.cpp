/*
 * Describes a raw image by texture name, visible texture part and fill settings.
 */
#include "engine/ui/raw_image.h"

#include "engine/ui/ui_draw_item.h"

namespace engine {

void RawImage::Describe(UiDrawItem& item) const {
  item.kind = UiDrawKind::RawImage;
  item.sprite = _texture;
  item.uvRect = _uvRect;
  DescribeFill(item);
}

}  // namespace engine
