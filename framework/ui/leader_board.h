#pragma once
// The large leaderboard: names with scores in rows that slide in one after another, the local
// player's row marked; Close slides them out and hides them two seconds later. A passive view:
// callers hand it an ordered list. The rows are fixed objects of the scene; a list longer than
// the rows shows only as many entries as there are rows.
//
// Reached through LeaderBoard::Instance, set when it is created.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "framework/ui/leader_board_item.h"

namespace Tamsel::UI::Scripts {

class LeaderBoard final : public engine::Component {
 public:
  using Entry = std::pair<std::string, int32_t>;  // name, score

  static inline engine::Handle<LeaderBoard> Instance;
  /// Seconds from Close to the rows being hidden.
  static constexpr double kHideAfterSeconds = 2.0;

  /// Scene data: the row backgrounds (0: the local player's row, 1: every other row) and the
  /// rows, top first.
  void SetParts(std::vector<RowBackground> backgrounds, const std::vector<LeaderBoardItem*>& items);

  /// `players` best first; `playerPosition` the local player's index (any other value marks
  /// no row).
  void Show(const std::vector<Entry>& players, int32_t playerPosition);
  void Close();

  /// Sample filler: seven sample entries and the player (score 1488) at a random place 0 to 6.
  void TestShow();

  const std::vector<engine::Handle<LeaderBoardItem>>& Items() const { return _items; }

 protected:
  void Awake() override;

 private:
  engine::Routine HideRows();

  std::vector<RowBackground> _backgrounds;
  std::vector<engine::Handle<LeaderBoardItem>> _items;
};

}  // namespace Tamsel::UI::Scripts
