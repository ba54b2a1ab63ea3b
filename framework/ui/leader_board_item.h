#pragma once
// One row of the large leaderboard: a name, a score, a place number, and for the local player a
// background of its own and, in the top three, a big place number and a spinning glow. Rows
// slide in from x = 5 to x = 0 (world x, the interface's centre line), lower rows later, and
// slide out again on close.

#include <cstdint>
#include <string>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace Tamsel::UI::Scripts {

/// A row's background: its sprite and the tint it is drawn in. Two rows of the same shape tell
/// apart only by their tints, so the local player's row has its own.
struct RowBackground {
  RowBackground() = default;
  RowBackground(std::string sprite, engine::Vec4 color = engine::Vec4(1.0f)) : sprite(std::move(sprite)), color(color) {}
  RowBackground(const char* sprite) : RowBackground(std::string(sprite)) {}
  std::string sprite;
  engine::Vec4 color{1.0f};
};

class LeaderBoardItem final : public engine::Component {
 public:
  /// World x a row slides in from and out to; it rests at 0.
  static constexpr float kOutsideX = 5.0f;

  /// Scene data. `glow` and `bigNumber` may be absent on rows that have none.
  void SetParts(engine::Text* playerName, engine::Text* score, engine::GameObject* glow, engine::GameObject* bigNumber,
                engine::Text* placeNumber);

  /// Fills the row for `place` (zero-based) and slides it in; `backgroundImage` is its
  /// background's sprite and tint.
  void Initialize(const std::string& playerName, int32_t score, int32_t place, bool isPlayer,
                  const RowBackground& backgroundImage);
  /// Stops the row's tweens and slides it out, after place / 10 seconds.
  void Close();

  int32_t Place() const { return _place; }

 protected:
  /// Finds the row's own image (its background).
  void Awake() override;

 private:
  void StartGlow();

  engine::Handle<engine::Text> _playerName;
  engine::Handle<engine::Text> _score;
  engine::Handle<engine::GameObject> _glow;
  engine::Handle<engine::GameObject> _bigNumber;
  engine::Handle<engine::Text> _placeNumber;
  engine::Handle<engine::Image> _background;
  int32_t _place = 0;
};

}  // namespace Tamsel::UI::Scripts
