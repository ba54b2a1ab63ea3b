// The preference store: round trip, unreadable files, never a half-written file, and the
// settings' ranges checked on reading.

#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/prefs.h"
#include "engine/core/runtime.h"
#include "engine/core/settings.h"
#include "runtime_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

class PrefsTest : public testsupport::RuntimeTest {
 protected:
  fs::path File() const { return saveDir / "prefs.json"; }
  std::string ReadFile() const {
    std::ifstream in(File());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(PrefsTest, ValuesSurviveARestartWithTheirTypes) {
  Prefs::Current().SetInt("CurrentLevel", 3);
  Prefs::Current().SetInt("negative", -2147483647 - 1);
  Prefs::Current().SetFloat("volume", 0.25f);
  Prefs::Current().SetString("name", "Ärger \"quoted\"");
  Frames(1);  // written at the end of the frame
  Restart();
  EXPECT_EQ(Prefs::Current().GetInt("CurrentLevel", 0), 3);
  EXPECT_EQ(Prefs::Current().GetInt("negative", 0), -2147483647 - 1);
  EXPECT_FLOAT_EQ(Prefs::Current().GetFloat("volume", 0), 0.25f);
  EXPECT_EQ(Prefs::Current().GetString("name"), "Ärger \"quoted\"");
  // A key read as another type answers the default.
  EXPECT_EQ(Prefs::Current().GetInt("volume", 7), 7);
  EXPECT_EQ(Prefs::Current().GetInt("absent", 9), 9);
  EXPECT_FALSE(Prefs::Current().HasKey("absent"));
}

TEST_F(PrefsTest, UnreadableFilesAreSetAsideAndDefaultsUsed) {
  const std::string bad[] = {"{\"CurrentLevel\": 3,", "[1, 2, 3]", "", "\x01\x02 binary"};
  for (const auto& text : bad) {
    SCOPED_TRACE(text);
    runtime.reset();
    for (const auto& e : fs::directory_iterator(saveDir)) fs::remove(e.path());
    std::ofstream(File()) << text;
    testsupport::LogCapture log;
    runtime = std::make_unique<Runtime>(options);
    EXPECT_EQ(Prefs::Current().GetInt("CurrentLevel", 0), 0);
    EXPECT_EQ(log.Count("could not be read"), 1);
    int aside = 0;
    for (const auto& e : fs::directory_iterator(saveDir))
      if (e.path().filename().string().rfind("prefs.json.unreadable-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1) << "the unreadable file is kept for inspection";
    Prefs::Current().SetInt("CurrentLevel", 1);
    Frames(1);
    EXPECT_EQ(nlohmann::json::parse(ReadFile())["CurrentLevel"], 1);
  }
}

TEST_F(PrefsTest, TheFileOnDiskIsAlwaysAWholeOldOrNewVersion) {
  Prefs::Current().SetInt("a", 1);
  Frames(1);
  const std::string first = ReadFile();
  // A write that cannot complete (its temporary file can't be created) leaves the old file as it was.
  fs::create_directory(saveDir / "prefs.json.tmp");
  Prefs::Current().SetInt("a", 2);
  Status s = Prefs::Current().Save();
  EXPECT_FALSE(s.Ok());
  EXPECT_EQ(ReadFile(), first);
  EXPECT_TRUE(Prefs::Current().Dirty()) << "a failed write is retried later";
  fs::remove(saveDir / "prefs.json.tmp");
  EXPECT_TRUE(Prefs::Current().Save().Ok());
  EXPECT_EQ(nlohmann::json::parse(ReadFile())["a"], 2);
  for (const auto& e : fs::directory_iterator(saveDir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file is left behind";
}

TEST_F(PrefsTest, NothingIsWrittenUntilSomethingChanges) {
  Frames(2);
  EXPECT_FALSE(fs::exists(File()));
  Prefs::Current().DeleteKey("absent");
  Frames(1);
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(PrefsTest, SettingsOutsideTheirRangesOrOfAnotherTypeAreDroppedOnReading) {
  struct Case {
    const char* json;  // the stored value of the volume setting
    bool kept;         // read as it is; else dropped, and the setting reads its fallback
  };
  const Case cases[] = {
      {"0", true},      {"100", true},    {"55", true},  // inside 0..100
      {"101", false},   {"-1", false},    {"50.5", false}, {"\"loud\"", false},
      {"true", false},  {"9999999999", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    runtime.reset();
    std::ofstream(File()) << "{\"" << settings::kVolume.key << "\": " << c.json << ", \"money\": 7}";
    testsupport::LogCapture log;
    runtime = std::make_unique<Runtime>(options);
    EXPECT_EQ(Prefs::Current().HasKey(settings::kVolume.key), c.kept);
    EXPECT_EQ(settings::kVolume.Get(Prefs::Current()), c.kept ? std::stoi(c.json) : settings::kVolume.fallback);
    EXPECT_EQ(log.Count("not an integer from 0 to 100"), c.kept ? 0 : 1);
    EXPECT_EQ(Prefs::Current().GetInt("money"), 7) << "the rest of the file is read";
  }
  // Every setting's range is known to the reader, and its fallback lies inside it.
  for (const IntSetting& s : settings::All()) {
    SCOPED_TRACE(s.key);
    const auto range = Prefs::RangeOf(s.key);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->min, s.min);
    EXPECT_EQ(range->max, s.max);
    EXPECT_TRUE(s.Contains(s.fallback));
  }
  EXPECT_FALSE(Prefs::RangeOf("money").has_value()) << "the game's counters keep their own rules";
  // Setting clamps into the range.
  settings::kVolume.Set(Prefs::Current(), 250);
  EXPECT_EQ(Prefs::Current().GetInt(settings::kVolume.key), 100);
}
