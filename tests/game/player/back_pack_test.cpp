// The backpack's per-game counts and the counter rows that show them.

#include <gtest/gtest.h>

#include "player_fixture.h"

namespace playertest {
namespace {

// The tests count frames at 60 to the second, so a 0.5 s slide takes 30. The extra frame keeps the
// last step of a slide from falling just past the check.
constexpr int kSlideFrames = 31;  // 0.5 s and one frame

// The base set-up runs first, then the backpack is made and one frame passes. No level is started
// here, so a test that wants its pieces counted has to call hub->StartLevel() itself.
class BackPackTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    MakeBackPack();
    Frames(1);
  }
};

TEST_F(BackPackTest, CountsOnlyBetweenGameStartAndGameEnd) {
  EXPECT_EQ(UnitsBehaviour::Player::BackPack::Instance.Get(), backPack);
  // Outside a game an Add is dropped, not stored for later: after the start the iron count begins
  // at 0 and reaches 5, not 8.
  backPack->Add(ResourceType::Iron, 3);  // a piece that lands before the first start
  Frames(kSlideFrames);
  EXPECT_EQ(backPack->GetAmount(ResourceType::Iron), 0);
  EXPECT_EQ(RowAt(ResourceType::Iron), Hidden(ResourceType::Iron)) << "the row does not move";
  EXPECT_EQ(Label(ResourceType::Iron).GetText(), "-") << "nothing was shown";

  hub->StartLevel();
  // Two iron adds with wood between them show that amounts add up per type: 3 + 2 gives 5 iron,
  // and the wood stays at 1.
  backPack->Add(ResourceType::Iron, 3);
  backPack->Add(ResourceType::Wood, 1);
  backPack->Add(ResourceType::Iron, 2);
  EXPECT_EQ(backPack->GetAmount(ResourceType::Iron), 5);
  EXPECT_EQ(backPack->GetAmount(ResourceType::Wood), 1);
  EXPECT_EQ(backPack->GetAmount(ResourceType::Stone), 0);
  // No frame has run since the adds, so the text changes inside the call. The row needs the
  // following frames to slide into place.
  EXPECT_EQ(Label(ResourceType::Iron).GetText(), "5");
  Frames(kSlideFrames);
  EXPECT_EQ(RowAt(ResourceType::Iron), Shown(ResourceType::Iron));
  EXPECT_EQ(RowAt(ResourceType::Wood), Shown(ResourceType::Wood));
  EXPECT_EQ(RowAt(ResourceType::Stone), Hidden(ResourceType::Stone));

  // The counts are read straight after the call, so the end of the game must empty them at once
  // and not on a later frame.
  hub->Lose();  // raises the game end
  EXPECT_EQ(backPack->GetAmount(ResourceType::Iron), 0);
  EXPECT_EQ(backPack->GetAmount(ResourceType::Wood), 0);
  backPack->Add(ResourceType::Stone, 4);  // a piece that lands after the end
  EXPECT_EQ(backPack->GetAmount(ResourceType::Stone), 0);
  Frames(kSlideFrames);
  // Stone is part of this check although its Add was refused. Its "0" comes from the reset at the
  // game end, and a 4 here would mean the late piece had been shown.
  for (ResourceType type : kAllTypes) {
    EXPECT_EQ(Label(type).GetText(), "0");
    EXPECT_EQ(RowAt(type), Hidden(type)) << ResourceBehaviour::ResourceName(type);
  }

  // The next game starts from nothing.
  hub->StartLevel();
  // One wood was held when the last game ended, so a count of 2 here would mean it had leaked into
  // this game.
  backPack->Add(ResourceType::Wood, 1);
  EXPECT_EQ(backPack->GetAmount(ResourceType::Wood), 1);
  hub->Restart();
  EXPECT_EQ(backPack->GetAmount(ResourceType::Wood), 0) << "a restart ends the game too";
  EXPECT_FALSE(backPack->IsPlaying());
}

// One backpack goes through all the cases in a single game, so each case first clears what the one
// before it left.
TEST_F(BackPackTest, RemovalTakesOnlyWhatIsHeld) {
  struct Case {
    const char* name;
    int held;
    int removed;
    // The value TryRemoveResource must return. When it is false the held amount must stay as it
    // was, with no partial removal.
    bool taken;
    int left;
    bool rowShown;
  };
  // The rule is that a removal succeeds when the amount asked for is at most the amount held. Of 5
  // held, 5 can go and leave 0, while 6 is refused and leaves 5. Asking for 0 succeeds even when
  // nothing is held.
  const Case cases[] = {
      {"less than held", 5, 2, true, 3, true},
      {"exactly the held amount", 5, 5, true, 0, false},
      {"nothing", 5, 0, true, 5, true},
      {"more than held", 5, 6, false, 5, true},
      {"nothing from nothing", 0, 0, true, 0, false},
      {"one from nothing", 0, 1, false, 0, false},
  };
  hub->StartLevel();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taking out the full amount brings the count back to 0, for example the 3 left by the first
    // case. This works because removing exactly what is held is allowed.
    backPack->TryRemoveResource(ResourceType::Stone, backPack->GetAmount(ResourceType::Stone));
    backPack->Add(ResourceType::Stone, c.held);
    // Clearing and adding both update the row. Waiting out the slide also outlasts the shorter
    // punch, so a punch seen later belongs to the removal under test.
    Frames(kSlideFrames);
    const std::string before = Label(ResourceType::Stone).GetText();
    ASSERT_EQ(Punches(ResourceType::Stone), 0);

    EXPECT_EQ(backPack->TryRemoveResource(ResourceType::Stone, c.removed), c.taken);
    EXPECT_EQ(backPack->GetAmount(ResourceType::Stone), c.left);
    // A removal of 0 also takes this branch: the number stays the same, but it is written again
    // and the label still punches.
    if (c.taken) {
      EXPECT_EQ(Label(ResourceType::Stone).GetText(), std::to_string(c.left));
      EXPECT_EQ(Punches(ResourceType::Stone), 1) << "every shown count punches";
    } else {
      EXPECT_EQ(Label(ResourceType::Stone).GetText(), before) << "a refused removal shows nothing";
      EXPECT_EQ(Punches(ResourceType::Stone), 0);
    }
    Frames(kSlideFrames);
    // The row follows what is left, not whether the removal succeeded. A refused removal from 5
    // leaves the row out, and a successful removal of all 5 hides it.
    EXPECT_EQ(RowAt(ResourceType::Stone), c.rowShown ? Shown(ResourceType::Stone) : Hidden(ResourceType::Stone));
  }
}

TEST_F(BackPackTest, RemovalWorksOutsideAGame) {
  hub->StartLevel();
  backPack->Add(ResourceType::Iron, 2);
  // A purchase paid after the game ended (the pieces of a buy still in flight, say) still pays
  // from what is held; the end of the game only empties it.
  EXPECT_TRUE(backPack->TryRemoveResource(ResourceType::Iron, 0));
  // Losing drops the 2 iron to 0. The removal of 1 below is then refused for lack of iron, not
  // because the game is over, since a removal of 0 still succeeds.
  hub->Lose();
  EXPECT_TRUE(backPack->TryRemoveResource(ResourceType::Iron, 0));
  EXPECT_FALSE(backPack->TryRemoveResource(ResourceType::Iron, 1));
}

TEST_F(BackPackTest, GameEndWithNothingHeldStillShowsAndPunchesEveryRow) {
  hub->StartLevel();
  hub->Lose();
  // The punches are counted before any frame runs, because a punch lasts just 0.2 s and would be
  // over after the slide wait below.
  for (ResourceType type : kAllTypes) {
    EXPECT_EQ(Label(type).GetText(), "0");
    EXPECT_EQ(Punches(type), 1) << "each label punches once";
  }
  Frames(kSlideFrames);
  for (ResourceType type : kAllTypes) EXPECT_EQ(RowAt(type), Hidden(type)) << "rows already out stay out";
}

TEST_F(BackPackTest, ASecondRowOfOneTypeIsReportedAndTheFirstKept) {
  // The capture has to exist before the second backpack is made, since the message is logged
  // during that creation. The extra row must also be there by then to be found.
  testsupport::LogCapture log;
  engine::GameObject& panel = Make("SecondPanel");
  auto& extra = MakeRow(panel, ResourceType::Wood, {0.0f, 0.0f});
  auto& second = Make("SecondBackPack").AddComponent<UnitsBehaviour::Player::BackPack>();
  EXPECT_EQ(log.Count("second counter row for Wood"), 1);
  hub->StartLevel();
  // Both backpacks see the level start, but this add goes to the second one. Its count shows on
  // the first Wood row, and the extra row keeps its initial "-".
  second.Add(ResourceType::Wood, 2);
  EXPECT_EQ(Label(ResourceType::Wood).GetText(), "2");
  EXPECT_EQ(extra.GetComponentInChildren<engine::Text>()->GetText(), "-");
}

// These tests call SetAmount on a row directly and start no level, so they check the slide and the
// punch apart from the counting rules.
class ResourceLineTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    MakeBackPack();
    Frames(1);
  }
  UI::ResourcePanel::ResourceLine& Line() { return Row(ResourceType::Iron); }
  float X() { return RowAt(ResourceType::Iron).x; }
};

TEST_F(ResourceLineTest, ARowWaitsToTheRightOfItsPlace) {
  EXPECT_EQ(Line().StartPosition(), Vec3(-120.0f, 300.0f, 0.0f));
  // The hidden place lies 400 units to the right of the start position: -120 + 400 = 280.
  EXPECT_EQ(RowAt(ResourceType::Iron), Vec2(280.0f, 300.0f));
}

TEST_F(ResourceLineTest, SlidesInWithASmallOvershootAndOutPastItsPlace) {
  Line().SetAmount(2);
  // The slide in runs towards smaller x, so an overshoot appears as a value below -120. It has to
  // be caught frame by frame, because the row is back at its place by the end.
  float lowest = X();
  for (int i = 0; i < kSlideFrames; ++i) {
    Frames(1);
    lowest = std::min(lowest, X());
  }
  EXPECT_EQ(RowAt(ResourceType::Iron), Shown(ResourceType::Iron));
  // Out-back with overshoot 0.2 swings about 1% past the place: a few units, no more.
  EXPECT_LT(lowest, -120.0f);
  EXPECT_GT(lowest, -130.0f);

  Line().SetAmount(5);  // positive to positive: only the number changes
  Frames(kSlideFrames);
  EXPECT_EQ(RowAt(ResourceType::Iron), Shown(ResourceType::Iron));
  EXPECT_EQ(Label(ResourceType::Iron).GetText(), "5");

  Line().SetAmount(0);
  // Sliding out runs the other way, so here the overshoot is the largest x seen on the way to 280.
  float highest = X();
  for (int i = 0; i < kSlideFrames; ++i) {
    Frames(1);
    highest = std::max(highest, X());
  }
  EXPECT_EQ(RowAt(ResourceType::Iron), Hidden(ResourceType::Iron));
  EXPECT_GT(highest, 280.0f + 10.0f) << "the default overshoot swings well past the hidden place";
}

TEST_F(ResourceLineTest, ASlideOutDuringTheSlideInLeavesFromWhereTheRowIs) {
  Line().SetAmount(1);
  // Ten of about thirty frames leave the row part of the way in. The two asserts below confirm
  // that, as the test would prove nothing from either end.
  Frames(10);
  const float x = X();
  ASSERT_LT(x, 280.0f);
  ASSERT_GT(x, -120.0f);
  Line().SetAmount(0);
  Frames(kSlideFrames + 10);
  // The slide out moves the row by 400 from where it stands, not to a fixed place. A row caught at
  // x = 100 would end at 500 and not at 280.
  EXPECT_FLOAT_EQ(X(), x + 400.0f);
}

TEST_F(ResourceLineTest, OnePunchAtATimeAndTheNumberAlwaysUpdated) {
  Line().SetAmount(1);
  EXPECT_TRUE(Line().IsPunchScaled());
  // Three frames are 0.05 s, well inside the 0.2 s punch, so both updates below arrive while it
  // runs.
  Frames(3);
  Line().SetAmount(2);
  Line().SetAmount(3);
  EXPECT_EQ(Label(ResourceType::Iron).GetText(), "3");
  EXPECT_EQ(Punches(ResourceType::Iron), 1) << "updates during a punch start no new one";
  EXPECT_NE(Label(ResourceType::Iron).transform().LocalScale(), engine::kVecOne) << "the punch is running";

  // With the three frames before, 15 have passed, or 0.25 s. The label must be back at exactly its
  // normal scale, or repeated punches would slowly change its size.
  Frames(12);  // the 0.2 s punch is over
  EXPECT_FALSE(Line().IsPunchScaled());
  EXPECT_EQ(Label(ResourceType::Iron).transform().LocalScale(), engine::kVecOne);
  Line().SetAmount(4);
  EXPECT_EQ(Punches(ResourceType::Iron), 1) << "a new punch after the last one ended";
}

}  // namespace
}  // namespace playertest
