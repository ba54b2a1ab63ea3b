#pragma once
// A text label: one string drawn in the label's rect at a font size in reference units.

#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/ui_types.h"

namespace engine {

class Text : public Graphic {
 public:
  const std::string& GetText() const { return _text; }
  void SetText(std::string text) { _text = std::move(text); }
  /// In the canvas's reference units (the renderer scales it to pixels). Default 36.
  int FontSize() const { return _fontSize; }
  void SetFontSize(int size) { _fontSize = size > 0 ? size : 1; }
  TextAnchor Alignment() const { return _alignment; }
  void SetAlignment(TextAnchor alignment) { _alignment = alignment; }

  void Describe(UiDrawItem& item) const override;

 private:
  std::string _text;
  int _fontSize = 36;
  TextAnchor _alignment = TextAnchor::MiddleCenter;
};

}  // namespace engine
