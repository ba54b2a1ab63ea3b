#pragma once
// A picture from a named texture, showing the part of it given by UvRect (x, y, width,
// height in texture fractions), tinted by the colour.

#include <string>

#include "engine/ui/fillable_graphic.h"

namespace engine {

class RawImage : public FillableGraphic {
 public:
  const std::string& Texture() const { return _texture; }
  void SetTexture(std::string texture) { _texture = std::move(texture); }
  Vec4 UvRect() const { return _uvRect; }
  void SetUvRect(Vec4 uvRect) { _uvRect = uvRect; }

  void Describe(UiDrawItem& item) const override;

 private:
  std::string _texture;
  Vec4 _uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
