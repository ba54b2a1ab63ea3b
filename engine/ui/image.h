#pragma once
// A picture from a named sprite, tinted by the colour; with no sprite, a plain rectangle of
// the colour. The renderer decides what each sprite name looks like.

#include <string>

#include "engine/ui/fillable_graphic.h"

namespace engine {

class Image : public FillableGraphic {
 public:
  const std::string& Sprite() const { return _sprite; }
  void SetSprite(std::string sprite) { _sprite = std::move(sprite); }

  void Describe(UiDrawItem& item) const override;

 private:
  std::string _sprite;
};

}  // namespace engine
