/*
 * Maps an ordered list onto a fixed set of rows by index and switches rows on or off to fit its
 * length.
 */
#include "framework/ui/small_leaderboard.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"

namespace Tamsel::UI::Scripts {

void SmallLeaderboard::Awake() { Instance = this; }

void SmallLeaderboard::Set(const std::vector<Entry>& players) {
  // With six rows, four players leave rows 4 and 5 hidden, and eight players lose their last two.
  const size_t n = std::min(players.size(), _items.size());
  for (size_t i = n; i < _items.size(); ++i)
    if (SmallLeaderBoardItem* item = _items[i].Get()) item->gameObject().SetActive(false);
  for (size_t i = 0; i < n; ++i) {
    SmallLeaderBoardItem* item = _items[i].Get();
    // A missing row drops its own entry; later entries keep their places.
    if (item == nullptr) continue;
    // An earlier Close or shorter list may have switched this row off.
    item->gameObject().SetActive(true);
    item->Set(players[i].first, players[i].second);
  }
}

void SmallLeaderboard::Close() {
  for (const auto& handle : _items)
    if (SmallLeaderBoardItem* item = handle.Get()) item->gameObject().SetActive(false);
}

void SmallLeaderboard::TestSet() {
  std::vector<Entry> players;
  for (int i = 2; i <= 6; ++i) players.emplace_back("Player " + std::to_string(i), false);
  // The upper bound is exclusive. Five others are in the list, so 5 inserts at the end and every
  // result is a valid position.
  const int place = engine::Random::Range(0, 6);
  players.insert(players.begin() + place, Entry{"Player 1", true});
  Set(players);
}

}  // namespace Tamsel::UI::Scripts
