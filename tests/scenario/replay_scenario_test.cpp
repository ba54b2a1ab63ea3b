// A run recorded while the bot plays, played back on a fresh save folder without the bot: the same
// saves and the same events, also when the frames were of uneven length and the view changed size
// as in a window; a damaged recording or one made on other data is refused with its reason.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics_db_reader.h"
#include "app/autoplay.h"
#include "app/replay.h"
#include "content/game_scene.h"
#include "engine/core/data.h"
#include "engine/core/prefs.h"
#include "engine/core/screen.h"
#include "engine/input/input_system.h"
#include "runtime_fixture.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as they are on disk, so two saves compare exactly. A file that can't
// be opened yields an empty string rather than an error.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a run leaves behind: the text of its prefs, its stored events and the number of frames it
// took. Record puts in the count it was asked for, Replay the count it really ran, so a recording
// that ends early or late shows up as a difference.
struct RunResult {
  std::string prefs;
  std::vector<testsupport::StoredEvent> events;
  int64_t frames = 0;
};

// Each test gets a temporary root holding the recording and two separate save folders, "recorded"
// and "replayed". The replay therefore can't pick up saves from the run it is compared with; only
// the recording passes between them.
class ReplayScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
    root = testsupport::MakeTempDir("bf-replay");
    recording = root / "run.jsonl";
  }
  void TearDown() override {
    // The view size outlives a runtime, and both Record and Replay may change it. Without the
    // reset the next test would start with this one's size.
    engine::Screen::SetSize(engine::Screen::kDefaultWidth, engine::Screen::kDefaultHeight);
    // With an error code passed in, a folder that can't be removed doesn't throw out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Both callers come here after the block around their runtime has closed, so the files are read
  // once that runtime is gone.
  static RunResult Collect(const fs::path& saveDir, int64_t frames) {
    return {ReadFile(saveDir / "prefs.json"), testsupport::ReadAnalyticsDb(saveDir / "analytics.db"), frames};
  }

  /// The bot plays `frames` frames on a fresh save folder while the run is recorded. `delta` gives
  /// each frame's length (a window's uneven frames); `resizeAt` frame, the view changes size.
  RunResult Record(int frames, std::function<double(int64_t)> delta = {}, int resizeAt = -1,
                   std::function<void(int)> inputs = {}) {
    const fs::path save = root / "recorded";
    engine::RuntimeOptions options;
    options.saveDir = save;
    options.logToFile = false;
    options.seed = 77;
    // Counts the calls for a delta, so `delta` sees 0, 1, 2 and so on. It is captured by reference
    // and has to outlive the runtime, which is why it stands outside the inner block.
    int64_t frame = 0;
    if (delta) options.frameDelta = [&] { return delta(frame++); };
    app::ReplayHeader header;
    header.seed = options.seed;
    header.start = "2026-12-24T08:00:00.250000Z";
    // Parsed from the header's own text, so the run and its recording start at the same instant,
    // down to the fraction of a second.
    options.launchedAt = app::ParseStart(header.start);
    options.datesFollowFrames = true;
    // Read before the first frame: the header holds the size the run starts with, not the one set
    // later at `resizeAt`.
    header.screenWidth = engine::Screen::Width();
    header.screenHeight = engine::Screen::Height();
    header.data = app::HashDataFolder(engine::Data::Root());
    auto recorder = app::ReplayRecorder::Open(recording, header);
    EXPECT_TRUE(recorder) << recorder.ErrorMessage();
    {
      engine::Runtime runtime(options);
      content::RegisterScenes(runtime);
      auto bot = std::make_unique<app::Autoplay>(runtime, nullptr);
      // Attached before the scene loads; Replay keeps the same order of registering scenes,
      // attaching and loading, so both sides start from the same point.
      recorder.Value()->Attach(runtime);
      runtime.LoadSceneNow(content::kGameScene);
      for (int i = 0; i < frames; ++i) {
        // The size changes before the frame with that index runs. The default of -1 matches no
        // index, so the view then keeps its size.
        if (i == resizeAt) engine::Screen::SetSize(720, 1280);
        if (inputs) inputs(i);
        runtime.Frame();
      }
      recorder.Value()->Finish();
      // The bot was built on the runtime, so it has to go before the runtime does at the end of
      // the block.
      bot.reset();
    }
    return Collect(save, frames);
  }

  /// Plays the recording back on a fresh save folder, nobody at the controls.
  RunResult Replay() {
    const fs::path save = root / "replayed";
    auto player = app::ReplayPlayer::Load(recording);
    EXPECT_TRUE(player) << player.ErrorMessage();
    // The empty result lets the caller's comparison fail normally instead of going on without a
    // player.
    if (!player) return {};
    app::ReplayPlayer& p = *player.Value();
    // A recorded run may have left the view at 720 by 1280, so the starting size from the header
    // is put back before the runtime is built.
    engine::Screen::SetSize(p.Header().screenWidth, p.Header().screenHeight);
    engine::RuntimeOptions options;
    options.saveDir = save;
    options.logToFile = false;
    options.seed = p.Header().seed;
    options.frameDelta = [&p] { return p.NextDelta(); };
    options.launchedAt = app::ParseStart(p.Header().start);
    int64_t frames = 0;
    {
      engine::Runtime runtime(options);
      content::RegisterScenes(runtime);
      p.Attach(runtime);
      runtime.LoadSceneNow(content::kGameScene);
      // The recording decides when to stop, not a frame count handed over by the test.
      while (!p.Finished()) {
        runtime.Frame();
        ++frames;
      }
    }
    return Collect(save, frames);
  }

  static void ExpectSameRun(const RunResult& recorded, const RunResult& replayed) {
    EXPECT_EQ(replayed.frames, recorded.frames);
    EXPECT_EQ(replayed.prefs, recorded.prefs);
    // Stops here on a mismatch, because the loop below indexes both lists by the length of the
    // recorded one.
    ASSERT_EQ(replayed.events.size(), recorded.events.size());
    for (size_t i = 0; i < recorded.events.size(); ++i) {
      SCOPED_TRACE(recorded.events[i].name);
      EXPECT_EQ(replayed.events[i].name, recorded.events[i].name);
      EXPECT_EQ(replayed.events[i].paramsText, recorded.events[i].paramsText);
      EXPECT_EQ(replayed.events[i].time, recorded.events[i].time);
    }
  }

  fs::path root, recording;
};

// Frames in a second at the default pace, so 45 * kSecond is 2700 frames. With uneven deltas it is
// only a frame count.
constexpr int kSecond = 60;

TEST_F(ReplayScenario, ABotRunPlaysBackToTheSameSavesAndEvents) {
  const RunResult recorded = Record(45 * kSecond);
  int finishes = 0;
  for (const auto& e : recorded.events) finishes += e.name == "level_finish" ? 1 : 0;
  ASSERT_GE(finishes, 1) << "the bot finished no level in 45 s: nothing to compare";
  ExpectSameRun(recorded, Replay());
}

TEST_F(ReplayScenario, UnevenFramesAndAResizedViewPlayBackTheSame) {
  // A window's frames: never exactly a sixtieth, now and then a long one.
  auto windowish = [](int64_t f) { return f % 97 == 0 ? 0.09 : 1.0 / 60.0 + 0.004 * std::sin(static_cast<double>(f)); };
  // 2400 frames, 25 of them 0.09 long (0, 97, up to 2328), with the resize at frame 600.
  const RunResult recorded = Record(40 * kSecond, windowish, 10 * kSecond);
  ASSERT_FALSE(recorded.events.empty());
  ExpectSameRun(recorded, Replay());
}

TEST_F(ReplayScenario, EveryFramesDeltaReadsBackBitForBit) {
  // Runs of one delta broken by others, a change in the last digit among them: a frame written
  // with the text of the frame before it would read back wrong.
  const double sixtieth = 1.0 / 60.0;
  // The very next double after a sixtieth: a text with too few digits would merge the two.
  const double nextUp = std::nextafter(sixtieth, 1.0);
  const std::vector<double> deltas = {sixtieth, sixtieth, nextUp, sixtieth, 0.09, 0.09, 0.0, sixtieth,
                                      nextUp,   nextUp,   1e-300, 0.1,      sixtieth};
  // Only the recording matters here, so the result is dropped. One delta is asked for per frame,
  // which keeps the index within the 13 entries.
  Record(static_cast<int>(deltas.size()), [&](int64_t f) { return deltas[static_cast<size_t>(f)]; });
  auto player = app::ReplayPlayer::Load(recording);
  ASSERT_TRUE(player) << player.ErrorMessage();
  ASSERT_EQ(player.Value()->FrameCount(), static_cast<int64_t>(deltas.size()));
  for (size_t i = 0; i < deltas.size(); ++i) {
    SCOPED_TRACE(i);
    const double read = player.Value()->NextDelta();
    // Comparing bits is stricter than comparing values, which would take 0.0 and -0.0 as equal.
    EXPECT_EQ(std::bit_cast<uint64_t>(read), std::bit_cast<uint64_t>(deltas[i])) << read << " for " << deltas[i];
  }
}

TEST_F(ReplayScenario, StickPositionsAreWrittenAsPrintfWritesThem) {
  // Nine significant digits, printf's way: exponents, trailing zeros dropped, signs, a
  // subnormal, the largest a recording may hold; the recording still reads.
  const std::vector<float> values = {1.0f / 3.0f, -0.0f, 0.1f,       1e-7f,           1234567.89f,  -2.5f,
                                     1e-40f,      0.0f,  9999999.0f, 0.000123456789f, -0.99999994f, 1.0f};
  // Twelve values make six stick positions, fed on frames 0 to 5; the other two of the eight
  // frames feed nothing.
  Record(static_cast<int>(values.size()) / 2 + 2, {}, -1, [&](int frame) {
    const size_t at = static_cast<size_t>(frame) * 2;
    if (at < values.size()) engine::InputSystem::Get().FeedGamepadStick({values[at], values[at + 1]});
  });
  const std::string text = ReadFile(recording);
  for (size_t i = 0; i + 1 < values.size(); i += 2) {
    char expected[80];
    // The first pair, a third and minus zero, gives ["stick",0.333333343,-0].
    std::snprintf(expected, sizeof expected, "[\"stick\",%.9g,%.9g]", static_cast<double>(values[i]),
                  static_cast<double>(values[i + 1]));
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
  auto player = app::ReplayPlayer::Load(recording);
  ASSERT_TRUE(player) << player.ErrorMessage();
}

TEST_F(ReplayScenario, GamepadButtonsAndAFocusLossPlayBackTheSame) {
  // The bottom face button starts the level, Start pauses and resumes it, the focus goes.
  const RunResult recorded = Record(8 * kSecond, {}, -1, [](int frame) {
    auto& in = engine::InputSystem::Get();
    if (frame == 30) in.QueueGamepadTap(engine::GamepadButton::South);
    if (frame == 2 * kSecond) in.QueueGamepadTap(engine::GamepadButton::Start);
    // Frame 160, between the Start presses at 120 and 240.
    if (frame == 2 * kSecond + 40) in.QueueFocusLost();
    if (frame == 4 * kSecond) in.QueueGamepadTap(engine::GamepadButton::Start);
  });
  const std::string text = ReadFile(recording);
  // Shows that the inputs reached the recording; two runs that both lacked them could still
  // compare equal.
  EXPECT_NE(text.find("[\"pad\",\"Start\",1]"), std::string::npos);
  EXPECT_NE(text.find("[\"focus-lost\"]"), std::string::npos);
  ExpectSameRun(recorded, Replay());
}

TEST_F(ReplayScenario, ADamagedRecordingIsRefusedWithItsLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // A valid first line, so in the cases built on it the faulty line is number 2 or later.
  const std::string head =
      R"({"replay":1,"seed":5,"start":"2026-12-24T08:00:00.000000Z","screen":[540,960],"level":"","time_scale":1,"data":{}})"
      "\n";
  const Case cases[] = {
      {"empty", "", ":1: replay: the file is empty"},
      {"not a recording", "{\"seed\":5}\n", ":1: replay: not a version 1 recording"},
      {"no screen", R"({"replay":1,"seed":5,"start":"2026-12-24T08:00:00.000000Z","data":{}})" "\n", ":1: screen:"},
      {"bad start", R"({"replay":1,"seed":5,"start":"noon","screen":[540,960],"level":"","time_scale":1,"data":{}})" "\n", ":1: start:"},
      {"negative delta", head + "{\"dt\":-1}\n", ":2: dt: outside"},
      {"endless delta", head + "{\"dt\":1e400}\n", ":2: not a JSON object"},
      {"unknown key", head + R"({"dt":0.01,"in":[["key","Hyper",1]]})" "\n", ":2: in: key: unknown name \"Hyper\""},
      {"touch phase", head + R"({"dt":0.01,"in":[["touch",0,"Pinched",1,2]]})" "\n", ":2: in: touch:"},
      {"huge position", head + R"({"dt":0.01,"in":[["pointer",1e30,2]]})" "\n", ":2: in: pointer:"},
      {"wrong end", head + "{\"dt\":0.01}\n{\"end\":2}\n", ":3: end: does not match"},
      {"after the end", head + "{\"end\":0}\n{\"dt\":0.01}\n", ":3: a line after the end line"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // reads it, and each case replaces the one before.
    std::ofstream(recording, std::ios::binary) << c.text;
    auto player = app::ReplayPlayer::Load(recording);
    ASSERT_FALSE(player);
    EXPECT_NE(player.ErrorMessage().find(recording.string() + c.expected), std::string::npos) << player.ErrorMessage();
  }
}

TEST(ReplayStart, TheLaunchDateTimeKeepsItsMicroseconds) {
  const auto t = app::ParseStart("2026-12-24T08:00:00.250001Z");
  ASSERT_TRUE(t);
  EXPECT_EQ(app::FormatStart(*t), "2026-12-24T08:00:00.250001Z");
  // In turn: nothing at all, no fraction, a blank instead of the T, and a character after the Z.
  for (const char* bad : {"", "2026-12-24T08:00:00Z", "2026-12-24 08:00:00.000000Z", "2026-12-24T08:00:00.000000Zx"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(app::ParseStart(bad));
  }
}

TEST_F(ReplayScenario, DataThatDiffersIsNamed) {
  const fs::path data = root / "data";
  fs::create_directories(data / "Units");
  std::ofstream(data / "Units" / "Archer.json") << "{}";
  std::ofstream(data / "levels.txt") << "a.txt\n";
  // Taken once and kept as the reference; the comparisons below hash the changed folder anew.
  const app::DataHashes recorded = app::HashDataFolder(data);
  EXPECT_EQ(app::CompareData(recorded, app::HashDataFolder(data)), "");

  std::ofstream(data / "Units" / "Archer.json") << R"({"Speed": 9})";
  EXPECT_EQ(app::CompareData(recorded, app::HashDataFolder(data)), "Units/Archer.json differs from the one recorded");
  // The old content goes back first, so the added file is the only difference left to name.
  std::ofstream(data / "Units" / "Archer.json") << "{}";
  std::ofstream(data / "extra.json") << "{}";
  EXPECT_EQ(app::CompareData(recorded, app::HashDataFolder(data)),
            "this data has extra.json, which the recording's data lacked");
  fs::remove(data / "extra.json");
  fs::remove(data / "levels.txt");
  EXPECT_EQ(app::CompareData(recorded, app::HashDataFolder(data)),
            "the recording's data has levels.txt, which this data lacks");
}

}  // namespace
