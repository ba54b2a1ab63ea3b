// The two leaderboards: which rows show, the slide timing, the local player's marks and glow,
// the slide-out on close, the small board's highlight, and the sample fillers.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/game_object.h"
#include "engine/motion/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/ui/leader_board.h"
#include "framework/ui/leader_board_item.h"
#include "framework/ui/small_leader_board_item.h"
#include "framework/ui/small_leaderboard.h"
#include "runtime_fixture.h"

namespace {

using Tamsel::UI::Scripts::LeaderBoard;
using Tamsel::UI::Scripts::LeaderBoardItem;
using Tamsel::UI::Scripts::SmallLeaderboard;
using Tamsel::UI::Scripts::SmallLeaderBoardItem;

// Runs the full board and the small one on rows built by hand and reads the results from the scene
// objects. Each MakeBoard creates the rows, hands them to its board and keeps pointers to them for
// the checks. Show and Set fill the rows and start tweens, which advance only as frames run, so
// the timing checks count frames at 60 per second. Closing hides rows without destroying them,
// which keeps the pointers usable.
struct Row {
  engine::GameObject* object;
  LeaderBoardItem* item;
  engine::Image* background;
  engine::Text* name;
  engine::Text* score;
  engine::Text* place;
  engine::GameObject* glow;
  engine::GameObject* bigNumber;
};

class LeaderBoardTest : public testsupport::RuntimeTest {
 protected:
  /// A board of eight rows, each with a glow and a big number, both hidden, as their editor
  /// state.
  void MakeBoard() {
    engine::GameObject& root = Make("UI");
    root.AddComponent<engine::Canvas>();
    engine::GameObject& panel = Make("LeaderBoard", &root.transform());
    std::vector<LeaderBoardItem*> items;
    for (int i = 0; i < 8; ++i) {
      Row r{};
      r.object = &Make("Row" + std::to_string(i), &panel.transform());
      r.background = &r.object->AddComponent<engine::Image>();
      r.glow = &Make("Glow", &r.object->transform());
      r.glow->SetActive(false);
      r.bigNumber = &Make("BigNumber", &r.object->transform());
      r.bigNumber->SetActive(false);
      r.place = &Make("PlaceNumber", &r.object->transform()).AddComponent<engine::Text>();
      r.name = &Make("Name", &r.object->transform()).AddComponent<engine::Text>();
      r.score = &Make("Score", &r.object->transform()).AddComponent<engine::Text>();
      r.item = &r.object->AddComponent<LeaderBoardItem>();
      r.item->SetParts(r.name, r.score, r.glow, r.bigNumber, r.place);
      items.push_back(r.item);
      rows.push_back(r);
    }
    board = &panel.AddComponent<LeaderBoard>();
    // The sprite for the player's row comes first and the one for the other rows second; later
    // tests tell the rows apart by these names.
    board->SetParts({"player", "other"}, items);
  }
  static float X(const Row& r) { return r.object->transform().Position().x; }
  // The tolerance absorbs the rounding of a tween that ends at x = 0.
  static bool AtRest(const Row& r) { return std::abs(X(r)) < 1e-4f; }
  // Rounds to the nearest frame, since plain truncation would lose one whenever the product falls
  // just below a whole number.
  void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 60.0))); }

  LeaderBoard* board = nullptr;
  std::vector<Row> rows;
};

const std::vector<LeaderBoard::Entry> kThree = {{"Ana", 900}, {"Bo", 700}, {"Cy", 500}};

TEST_F(LeaderBoardTest, ThreePlayersOnEightRowsSlideInTopRowFirst) {
  MakeBoard();
  EXPECT_EQ(LeaderBoard::Instance.Get(), board);
  // An index of -1 means that the list holds no local player.
  board->Show(kThree, -1);
  for (int i = 3; i < 8; ++i) EXPECT_FALSE(rows[static_cast<size_t>(i)].object->ActiveSelf()) << i;
  for (int i = 0; i < 3; ++i) {
    const Row& r = rows[static_cast<size_t>(i)];
    EXPECT_TRUE(r.object->ActiveSelf());
    EXPECT_EQ(X(r), 5.0f) << "from x = 5";
    EXPECT_EQ(r.name->GetText(), kThree[static_cast<size_t>(i)].first);
    EXPECT_EQ(r.score->GetText(), std::to_string(kThree[static_cast<size_t>(i)].second));
  }
  // Tracks the smallest x of row 0. A slide from 5 to 0 without overshoot could not get below
  // zero.
  float least = 5.0f;
  for (int frame = 0; frame < 48; ++frame) {
    Frames(1);
    least = std::min(least, X(rows[0]));
  }
  // One frame beyond the 48 that 0.8 s takes leaves room for rounding in the summed time. The
  // later steps keep this lead: 55 frames against the 54 of row 1, and 61 against the 60 of row 2.
  Frames(1);
  EXPECT_TRUE(AtRest(rows[0])) << "row 0 takes 0.8 s";
  EXPECT_LT(least, -0.1f) << "out-back: it overshoots before it settles";
  EXPECT_FALSE(AtRest(rows[1])) << "row 1 takes 0.9 s";
  EXPECT_FALSE(AtRest(rows[2])) << "row 2 takes 1 s";
  Seconds(0.1);
  EXPECT_TRUE(AtRest(rows[1]));
  EXPECT_FALSE(AtRest(rows[2]));
  Seconds(0.1);
  EXPECT_TRUE(AtRest(rows[2]));
}

TEST_F(LeaderBoardTest, NoPlayerMarksNoRow) {
  MakeBoard();
  // Place labels are switched off beforehand, so seeing them active below proves that Show turns
  // them on.
  for (const Row& r : rows) r.place->gameObject().SetActive(false);
  board->Show(kThree, -1);
  for (int i = 0; i < 3; ++i) {
    const Row& r = rows[static_cast<size_t>(i)];
    EXPECT_EQ(r.background->Sprite(), "other");
    EXPECT_TRUE(r.place->gameObject().ActiveSelf()) << "the top three show their place numbers";
    EXPECT_FALSE(r.bigNumber->ActiveSelf());
    EXPECT_FALSE(r.glow->ActiveSelf());
  }
  // Three seconds is well past the longest slide, so a glow animation waiting for its row would
  // have started by now.
  Seconds(3.0);
  for (const Row& r : rows) EXPECT_EQ(engine::Tween::CountOf(r.glow->transform()), 0);
}

TEST_F(LeaderBoardTest, ThePlayerInTheTopThreeGetsTheBigNumberAndASpinningGlowAfterTheSlide) {
  MakeBoard();
  std::vector<LeaderBoard::Entry> players = {{"A", 9}, {"Me", 8}, {"C", 7}, {"D", 6}};
  board->Show(players, 1);
  const Row& me = rows[1];
  EXPECT_EQ(me.background->Sprite(), "player");
  EXPECT_EQ(rows[0].background->Sprite(), "other");
  EXPECT_TRUE(me.bigNumber->ActiveSelf());
  EXPECT_FALSE(me.place->gameObject().ActiveSelf());
  EXPECT_TRUE(me.glow->ActiveSelf());
  // The glow is active at once but has zero size, so it stays unseen until its growth begins.
  EXPECT_EQ(me.glow->transform().LocalScale(), engine::kVecZero);
  EXPECT_FALSE(rows[0].glow->ActiveSelf());

  // A slide takes 0.8 s plus 0.1 s for each place, which gives 0.9 s here.
  Seconds(0.9);  // the slide of place 1
  EXPECT_EQ(me.glow->transform().LocalScale(), engine::kVecZero) << "the glow waits for the slide";
  Seconds(0.55);
  EXPECT_NEAR(me.glow->transform().LocalScale().x, 1.0f, 1e-4f);
  const float angleA = engine::ToEuler(me.glow->transform().Rotation()).z;
  Seconds(1.0);
  const float angleB = engine::ToEuler(me.glow->transform().Rotation()).z;
  // Adding 360 before the remainder keeps the difference positive when the angle wraps: from 300
  // to 30 it gives 30 - 300 + 360 = 90.
  EXPECT_NEAR(std::fmod(angleB - angleA + 360.0f, 360.0f), 90.0f, 1.0f) << "a full turn in 4 s";
  Seconds(20.0);
  // Only the spin is left, because the growth tween has ended.
  EXPECT_EQ(engine::Tween::CountOf(me.glow->transform()), 1) << "it spins without end";
}

TEST_F(LeaderBoardTest, ThePlayerBelowTheTopThreeKeepsTheEditorStateOfTheRowsDecorations) {
  MakeBoard();
  std::vector<LeaderBoard::Entry> players = {{"A", 9}, {"B", 8}, {"C", 7}, {"D", 6}, {"Me", 5}};
  board->Show(players, 4);
  const Row& me = rows[4];
  EXPECT_EQ(me.background->Sprite(), "player");
  EXPECT_FALSE(me.bigNumber->ActiveSelf());
  EXPECT_TRUE(me.place->gameObject().ActiveSelf());
  EXPECT_FALSE(me.glow->ActiveSelf());
  EXPECT_EQ(me.glow->transform().LocalScale(), engine::kVecOne) << "left as it was";
  // Place 4 slides for 0.8 + 0.4 = 1.2 s, so this stops just after its glow tweens begin. They are
  // created for a glow that is itself still hidden, since only the top three have it switched on.
  Seconds(1.25);
  EXPECT_EQ(engine::Tween::CountOf(me.glow->transform()), 2) << "the row has a glow: its animation starts";
}

TEST_F(LeaderBoardTest, CloseSlidesEachRowOutAfterPlaceTenthsAndHidesThemTwoSecondsLater) {
  MakeBoard();
  board->Show(kThree, 0);
  // The slowest of the three rows needs 1 s, so all of them are at rest before the close.
  Seconds(1.5);
  ASSERT_TRUE(AtRest(rows[2]));
  board->Close();
  Frames(6);  // 0.1 s
  EXPECT_FALSE(AtRest(rows[0])) << "place 0 moves at once";
  // Exact equality is right here: the row has come to rest and its delayed slide has not touched
  // it yet.
  EXPECT_EQ(X(rows[2]), 0.0f) << "place 2 waits 0.2 s";
  Seconds(1.0);
  EXPECT_NEAR(X(rows[0]), 5.0f, 1e-4f);
  EXPECT_NEAR(X(rows[2]), 5.0f, 1e-4f);
  // 6 + 60 + 53 frames make 119, one short of the 120 in 2 s; the next frame completes them.
  Frames(6 * 9 - 1);
  EXPECT_TRUE(rows[0].object->ActiveSelf()) << "hidden only after 2 s";
  Frames(1);
  for (const Row& r : rows) EXPECT_FALSE(r.object->ActiveSelf());
}

TEST_F(LeaderBoardTest, TheSampleFillerInsertsThePlayerAtARandomPlace) {
  MakeBoard();
  std::vector<int> places;
  // Repeated calls on the same board also show that each one rebuilds the rows, with no marks left
  // from the previous place.
  for (int attempt = 0; attempt < 60; ++attempt) {
    board->TestShow();
    int player = -1;
    std::vector<std::string> scores;
    for (int i = 0; i < 8; ++i) {
      const Row& r = rows[static_cast<size_t>(i)];
      ASSERT_TRUE(r.object->ActiveSelf());
      scores.push_back(r.score->GetText());
      // The player's row is known only by its sprite, since its index changes from call to call.
      if (r.background->Sprite() == "player") player = i;
    }
    ASSERT_GE(player, 0);
    // Seven sample scores and the player fill eight rows, but the player is put before one of the
    // seven, so index 7 does not occur.
    ASSERT_LE(player, 6);
    EXPECT_EQ(scores[static_cast<size_t>(player)], "1488");
    // With the player's score taken out, the rest must keep their descending order, which shows
    // that the player was inserted and replaced nobody.
    scores.erase(scores.begin() + player);
    EXPECT_EQ(scores, (std::vector<std::string>{"6503", "4500", "3594", "3580", "2780", "2350", "1299"}));
    places.push_back(player);
  }
  EXPECT_GT(std::count(places.begin(), places.end(), places.front()), 0);
  EXPECT_LT(std::count(places.begin(), places.end(), places.front()), 60) << "the place varies";
}

// --- The small board ------------------------------------------------------------------------

class SmallBoardTest : public testsupport::RuntimeTest {
 protected:
  // Builds six rows whose alpha group, name label and item share one index across the three
  // vectors, so that Alpha(i), Scale(i) and names[i] describe the same row.
  void MakeBoard() {
    engine::GameObject& root = Make("UI");
    root.AddComponent<engine::Canvas>();
    engine::GameObject& panel = Make("SmallLeaderboard", &root.transform());
    std::vector<SmallLeaderBoardItem*> items;
    for (int i = 0; i < 6; ++i) {
      engine::GameObject& row = Make("Row" + std::to_string(i), &panel.transform());
      groups.push_back(&row.AddComponent<engine::CanvasGroup>());
      names.push_back(&Make("Name", &row.transform()).AddComponent<engine::Text>());
      auto& item = row.AddComponent<SmallLeaderBoardItem>();
      item.SetNameLabel(names.back());
      items.push_back(&item);
    }
    board = &panel.AddComponent<SmallLeaderboard>();
    board->SetItems(items);
    // The local vector hides the member of the same name, so the member has to be reached through
    // this.
    this->items = items;
  }
  float Alpha(size_t i) const { return groups[i]->Alpha(); }
  float Scale(size_t i) const { return items[i]->transform().LocalScale().x; }

  SmallLeaderboard* board = nullptr;
  std::vector<SmallLeaderBoardItem*> items;
  std::vector<engine::CanvasGroup*> groups;
  std::vector<engine::Text*> names;
};

TEST_F(SmallBoardTest, ThePlayersRowIsBrightAndLargerTheOthersDimmed) {
  MakeBoard();
  EXPECT_EQ(SmallLeaderboard::Instance.Get(), board);
  // Four entries for six rows: the two left over have to be hidden.
  board->Set({{"P2", false}, {"P3", false}, {"Me", true}, {"P4", false}});
  EXPECT_FALSE(items[4]->gameObject().ActiveSelf());
  EXPECT_FALSE(items[5]->gameObject().ActiveSelf());
  EXPECT_EQ(names[2]->GetText(), "Me");
  // The highlight takes 30 frames, and one more allows for rounding.
  Frames(31);  // 0.5 s
  EXPECT_FLOAT_EQ(Alpha(2), 1.0f);
  EXPECT_FLOAT_EQ(Scale(2), 1.2f);
  for (size_t i : {0u, 1u, 3u}) {
    EXPECT_FLOAT_EQ(Alpha(i), 0.5f) << i;
    EXPECT_FLOAT_EQ(Scale(i), 1.0f) << i;
  }
}

TEST_F(SmallBoardTest, SettingThePlayerAgainOnlyRenamesAndMovingItSwapsTheHighlight) {
  MakeBoard();
  board->Set({{"P2", false}, {"P3", false}, {"Me", true}});
  // 15 frames are half of the 0.5 s, so the scale must lie strictly between its two ends.
  Frames(15);
  const float halfway = Scale(2);
  ASSERT_GT(halfway, 1.0f);
  ASSERT_LT(halfway, 1.2f);
  board->Set({{"P2", false}, {"P3", false}, {"Me again", true}});
  EXPECT_EQ(names[2]->GetText(), "Me again");
  // 15 + 16 = 31 frames since the first Set. Had the second Set restarted the highlight, only 16
  // of its 30 frames would have passed and the scale would still be below 1.2.
  Frames(16);
  EXPECT_FLOAT_EQ(Scale(2), 1.2f) << "the first highlight ran on and ended on time";

  // The player moves from index 2 to 4, so one highlight must run back while another grows, both
  // within the same half second.
  board->Set({{"P2", false}, {"P3", false}, {"P4", false}, {"P5", false}, {"Me", true}});
  Frames(31);
  EXPECT_FLOAT_EQ(Alpha(2), 0.5f);
  EXPECT_FLOAT_EQ(Scale(2), 1.0f);
  EXPECT_FLOAT_EQ(Alpha(4), 1.0f);
  EXPECT_FLOAT_EQ(Scale(4), 1.2f);
  EXPECT_FALSE(items[2]->IsPlayer());
  EXPECT_TRUE(items[4]->IsPlayer());
}

TEST_F(SmallBoardTest, CloseHidesEveryRowAndTheSampleFillerMarksPlayerOne) {
  MakeBoard();
  std::vector<int> places;
  for (int attempt = 0; attempt < 40; ++attempt) {
    board->TestSet();
    int player = -1;
    for (size_t i = 0; i < 6; ++i) {
      ASSERT_TRUE(items[i]->gameObject().ActiveSelf());
      if (items[i]->IsPlayer()) {
        // player is still -1 unless an earlier row was marked, so this catches a second
        // highlighted row, including one left over from the previous attempt.
        EXPECT_EQ(player, -1) << "one player row";
        player = static_cast<int>(i);
        EXPECT_EQ(names[i]->GetText(), "Player 1");
      }
    }
    ASSERT_GE(player, 0);
    places.push_back(player);
  }
  // Forty equal places would mean that the player is not being moved about.
  EXPECT_LT(std::count(places.begin(), places.end(), places.front()), 40) << "the place varies";
  board->Close();
  for (auto* item : items) EXPECT_FALSE(item->gameObject().ActiveSelf());
}

}  // namespace
