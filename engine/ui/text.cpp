/*
 * Describes a label to the renderer.
 */
#include "engine/ui/text.h"

#include "engine/ui/ui_draw_item.h"

namespace engine {

void Text::Describe(UiDrawItem& item) const {
  item.kind = UiDrawKind::Text;
  item.text = _text;
  item.fontSize = _fontSize;
  // Reads pixelsPerUnit, which must be set beforehand: size 36 at 1.5 gives 54 pixels.
  item.pixelFontSize = static_cast<float>(_fontSize) * item.pixelsPerUnit;
  item.alignment = _alignment;
}

}  // namespace engine
