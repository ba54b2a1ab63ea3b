#pragma once
// One unit button of the shop panel. While the panel is shown it checks after every physics
// step whether the backpack holds the unit's price, and dims and locks itself when it does not;
// a press makes it bounce.
//
// Scene data: the unit record, and the two pictures that dim. Found when created: the button on
// its own object and the first text label below it (only its colour changes).

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Button;
class Image;
class RawImage;
class Text;
}  // namespace engine
namespace UnitsBehaviour {
class UnitInfo;
}

namespace Shop {

class ShopButton final : public engine::Component {
 public:
  static constexpr float kFadedAlpha = 0.5f;
  /// A press shrinks the button to this part of its scale, then it bounces back to 1.
  static constexpr float kPressedScale = 0.8f;
  static constexpr float kBounceTime = 0.3f;

  /// Scene data: the unit this button buys.
  std::shared_ptr<const UnitsBehaviour::UnitInfo> UnitInfo;
  /// Scene data: the pictures that dim while the unit is out of reach.
  engine::Handle<engine::Image> _imageToFade;
  engine::Handle<engine::RawImage> _rawImageToFade;

  /// A check at once, then one after every physics step until OnHide. On an inactive object
  /// only the check at once: routines do not run there.
  void OnShow();
  /// Stops every check this button runs.
  void OnHide();
  /// The press bounce, then OnShow: the new availability shows at once, and each press adds one
  /// more repeating check until the next OnHide.
  void OnBuy();

  engine::Button* GetButton() const { return _button.Get(); }
  engine::Text* Label() const { return _text.Get(); }

 protected:
  /// Finds the button and the label.
  void Awake() override;

 private:
  void CheckAvailability();
  engine::Routine CheckMoney();

  engine::Handle<engine::Button> _button;
  engine::Handle<engine::Text> _text;
};

}  // namespace Shop
