/*
 * Spreads an ordered list over a fixed set of rows and leaves the movement to the rows themselves.
 * Showing hides the surplus rows and starts the others; closing starts their exit and a timed
 * routine that deactivates them afterwards. The index in the list serves as the place and sets
 * each row's timing.
 */
#include "framework/ui/leader_board.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/random.h"

namespace Tamsel::UI::Scripts {

namespace {
// The first seven names pair with the scores below by index; the eighth is the player's.
const char* const kSampleNames[] = {"Olivia", "Liam", "Emma", "Noah", "Ava", "Mateo", "Sofia", "Elias"};
constexpr int32_t kSampleScores[] = {6503, 4500, 3594, 3580, 2780, 2350, 1299};
constexpr int32_t kSamplePlayerScore = 1488;
}  // namespace

void LeaderBoard::Awake() { Instance = this; }

void LeaderBoard::SetParts(std::vector<RowBackground> backgrounds, const std::vector<LeaderBoardItem*>& items) {
  _backgrounds = std::move(backgrounds);
  _items.assign(items.begin(), items.end());
}

void LeaderBoard::Show(const std::vector<Entry>& players, int32_t playerPosition) {
  const size_t n = std::min(players.size(), _items.size());
  // Rows beyond the list are switched off, or a shorter list would leave old entries visible.
  for (size_t i = n; i < _items.size(); ++i)
    if (LeaderBoardItem* item = _items[i].Get()) item->gameObject().SetActive(false);
  for (size_t i = 0; i < n; ++i) {
    LeaderBoardItem* item = _items[i].Get();
    if (item == nullptr) continue;
    item->gameObject().SetActive(true);
    const bool isPlayer = static_cast<int32_t>(i) == playerPosition;
    const size_t background = isPlayer ? 0 : 1;
    item->Initialize(players[i].first, players[i].second, static_cast<int32_t>(i), isPlayer,
                     background < _backgrounds.size() ? _backgrounds[background] : RowBackground());
  }
}

void LeaderBoard::Close() {
  for (const auto& handle : _items)
    if (LeaderBoardItem* item = handle.Get(); item != nullptr && item->gameObject().ActiveSelf()) item->Close();
  StartCoroutine(HideRows());
}

engine::Routine LeaderBoard::HideRows() {
  // The wait has to outlast the slowest row: place 7 is delayed 0.7 s and slides for 0.8 s, 1.5 s
  // in all.
  co_await engine::WaitForSeconds(kHideAfterSeconds);
  for (const auto& handle : _items)
    if (LeaderBoardItem* item = handle.Get(); item != nullptr && item->gameObject().ActiveSelf())
      item->gameObject().SetActive(false);
}

void LeaderBoard::TestShow() {
  std::vector<Entry> players;
  for (size_t i = 0; i < std::size(kSampleScores); ++i) players.emplace_back(kSampleNames[i], kSampleScores[i]);
  const int32_t place = engine::Random::Range(0, 7);
  // Inserting moves later entries down and ignores score order: at place 3 the player stands
  // between 3594 and 3580.
  players.insert(players.begin() + place, Entry{kSampleNames[7], kSamplePlayerScore});
  Show(players, place);
}

}  // namespace Tamsel::UI::Scripts
