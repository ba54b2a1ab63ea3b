#pragma once
// The small leaderboard: names only, the local player's row highlighted. A passive view:
// callers hand it an ordered list; rows past the list are hidden, and a list longer than the
// rows shows only as many entries as there are rows.
//
// Reached through SmallLeaderboard::Instance, set when it is created.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "framework/ui/small_leader_board_item.h"

namespace Tamsel::UI::Scripts {

class SmallLeaderboard final : public engine::Component {
 public:
  using Entry = std::pair<std::string, bool>;  // name, is the local player

  static inline engine::Handle<SmallLeaderboard> Instance;

  /// Scene data: the rows, top first.
  void SetItems(const std::vector<SmallLeaderBoardItem*>& items) { _items.assign(items.begin(), items.end()); }

  void Set(const std::vector<Entry>& players);
  /// Hides every row at once.
  void Close();

  /// Sample filler: "Player 2" to "Player 6", and the player "Player 1" at a random place 0 to 5.
  void TestSet();

  const std::vector<engine::Handle<SmallLeaderBoardItem>>& Items() const { return _items; }

 protected:
  void Awake() override;

 private:
  std::vector<engine::Handle<SmallLeaderBoardItem>> _items;
};

}  // namespace Tamsel::UI::Scripts
