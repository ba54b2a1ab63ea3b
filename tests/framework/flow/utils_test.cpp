// Preference truth values, SetZ, and both shuffles.

#include <algorithm>
#include <deque>
#include <map>
#include <numeric>
#include <ranges>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/prefs.h"
#include "framework/flow/utils.h"
#include "runtime_fixture.h"

namespace {

using Tamsel::Scripts::Utils;
using UtilsTest = testsupport::RuntimeTest;

// Exercises the static helpers of Utils through the runtime fixture, which supplies the preference
// store that the first two tests write and read back. The other tests work on plain values. They
// separate two kinds of shuffle: a std::vector is shuffled during the call and comes back as a new
// vector, while another range gives a sequence that draws an order each time it is enumerated.
TEST_F(UtilsTest, OnlyAStoredOneReadsAsTrue) {
  struct Case {
    int stored;
    bool defaultValue;
    bool expected;
  };
  // A stored 2 reads as false even with a default of true: the value is compared with 1, not with
  // zero, and the default plays no part once the key exists.
  for (const Case c : {Case{1, false, true}, Case{1, true, true}, Case{0, true, false}, Case{2, true, false},
                       Case{-1, true, false}, Case{2, false, false}}) {
    engine::Prefs::Current().SetInt("flag", c.stored);
    EXPECT_EQ(Utils::GetPreferenceBool("flag", c.defaultValue), c.expected)
        << "stored " << c.stored << ", default " << c.defaultValue;
  }
}

TEST_F(UtilsTest, AnAbsentKeyReadsAsTheDefaultAndAStoredFalseStaysFalse) {
  EXPECT_TRUE(Utils::GetPreferenceBool("consentDialog", true));
  EXPECT_FALSE(Utils::GetPreferenceBool("consentDialog", false));
  EXPECT_FALSE(engine::Prefs::Current().HasKey("consentDialog")) << "reading stores nothing";

  Utils::SetPreferenceBool("consentDialog", false);
  // The fallback 7 is neither 0 nor 1, so a result of 0 can only come from a key that was really
  // written.
  EXPECT_EQ(engine::Prefs::Current().GetInt("consentDialog", 7), 0);
  EXPECT_FALSE(Utils::GetPreferenceBool("consentDialog", true));
  Utils::SetPreferenceBool("consentDialog", true);
  EXPECT_EQ(engine::Prefs::Current().GetInt("consentDialog", 7), 1);

  // The default below is false, so a true after the restart must come from the stored value.
  Restart();
  EXPECT_TRUE(Utils::GetPreferenceBool("consentDialog", false)) << "kept in prefs.json";
}

TEST_F(UtilsTest, SetZReplacesOnlyZ) {
  const engine::Vec3 v(1.5f, -2.0f, 3.0f);
  EXPECT_EQ(Utils::SetZ(v, 0.0f), engine::Vec3(1.5f, -2.0f, 0.0f));
  EXPECT_EQ(v, engine::Vec3(1.5f, -2.0f, 3.0f));
}

TEST_F(UtilsTest, ShufflingAListGivesANewListAndLeavesTheArgument) {
  EXPECT_TRUE(Utils::Shuffle(std::vector<int>{}).empty());
  EXPECT_EQ(Utils::Shuffle(std::vector<std::string>{"only"}), std::vector<std::string>{"only"});

  std::vector<int> list(20);
  std::iota(list.begin(), list.end(), 0);
  const std::vector<int> original = list;
  std::vector<int> shuffled = Utils::Shuffle(list);
  EXPECT_EQ(list, original);
  // Twenty elements have 20! orders, so drawing the original one by chance is practically
  // impossible and no fixed seed is needed.
  EXPECT_NE(shuffled, original);
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, original) << "the same elements";
}

TEST_F(UtilsTest, EveryOrderOfAListIsAboutEquallyLikely) {
  const std::vector<char> list = {'a', 'b', 'c'};
  std::map<std::string, int> seen;
  // For 6000 draws with p = 1/6 the standard deviation is sqrt(6000 * 1/6 * 5/6), about 29, so the
  // margin of 150 is 5.2 of them.
  const int draws = 6000;
  for (int i = 0; i < draws; ++i) {
    const auto s = Utils::Shuffle(list);
    ++seen[std::string(s.begin(), s.end())];
  }
  ASSERT_EQ(seen.size(), 6u);
  // 1000 expected each; the bounds are over five standard deviations wide.
  for (const auto& [order, count] : seen) {
    EXPECT_GT(count, 850) << order;
    EXPECT_LT(count, 1150) << order;
  }
}

TEST_F(UtilsTest, AShuffledSequenceIsDrawnAgainAtEveryEnumeration) {
  // A deque, not a vector, selects the shuffle that returns a lazy sequence.
  std::deque<int> source(12);
  std::iota(source.begin(), source.end(), 0);
  auto sequence = Utils::Shuffle(source);

  const std::vector<int> first(sequence.begin(), sequence.end());
  const std::vector<int> second(sequence.begin(), sequence.end());
  // Two draws of 12 elements agree by chance once in 12!, about 479 million.
  EXPECT_NE(first, second);
  for (std::vector<int> order : {first, second}) {
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, std::vector<int>(source.begin(), source.end()));
  }
  // Unevaluated: the source is read when the sequence is enumerated, not when it was made.
  source.push_back(99);
  int count = 0;
  bool sawNew = false;
  for (int value : sequence) {
    ++count;
    sawNew = sawNew || value == 99;
  }
  EXPECT_EQ(count, 13);
  EXPECT_TRUE(sawNew);
}

TEST_F(UtilsTest, AShuffledTemporarySequenceKeepsItsElements) {
  // The argument is a temporary, so the sequence has to hold the range itself and not a reference
  // to it.
  auto sequence = Utils::Shuffle(std::views::iota(0, 5));
  std::vector<int> drawn;
  std::ranges::copy(sequence, std::back_inserter(drawn));
  std::sort(drawn.begin(), drawn.end());
  EXPECT_EQ(drawn, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(std::ranges::distance(Utils::Shuffle(std::deque<int>{})), 0);
}

}  // namespace
