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

// Drives the preference store through real files in the fixture's save directory and checks the
// values it answers, the warnings it logs and the files it leaves. Some tests set values and let a
// frame, or a direct Save(), write them out. Others plant a file, and there the order counts: the
// running Runtime is reset, the file is written and closed, a LogCapture is put in place, and only
// then is a new Runtime made, so that the warnings of the read are caught. The last test stands
// apart and checks only the arithmetic of SaturatingAdd.
class PrefsTest : public testsupport::RuntimeTest {
 protected:
  fs::path File() const { return saveDir / "prefs.json"; }
  // A missing file gives an empty string, just as an empty file does, so tests that care about the
  // difference ask fs::exists instead.
  std::string ReadFile() const {
    std::ifstream in(File());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(PrefsTest, ValuesSurviveARestartWithTheirTypes) {
  Prefs::Current().SetInt("CurrentLevel", 3);
  // The smallest 32-bit value is written as a subtraction because 2147483648 does not fit an int
  // before the minus is applied.
  Prefs::Current().SetInt("negative", -2147483647 - 1);
  // 0.25 has an exact binary form, so any difference after the restart would come from the store
  // and not from rounding.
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
  // In order: JSON cut off in the middle, valid JSON whose top level is a list and not an object,
  // an empty file, and bytes that are no JSON at all.
  const std::string bad[] = {"{\"CurrentLevel\": 3,", "[1, 2, 3]", "", "\x01\x02 binary"};
  for (const auto& text : bad) {
    SCOPED_TRACE(text);
    runtime.reset();
    for (const auto& e : fs::directory_iterator(saveDir)) fs::remove(e.path());
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the new Runtime is made.
    std::ofstream(File()) << text;
    testsupport::LogCapture log;
    runtime = std::make_unique<Runtime>(options);
    EXPECT_EQ(Prefs::Current().GetInt("CurrentLevel", 0), 0);
    EXPECT_EQ(log.Count("could not be read"), 1);
    int aside = 0;
    // rfind from position 0 can match only at the very start, so this counts names with the
    // prefix, whatever suffix follows it.
    for (const auto& e : fs::directory_iterator(saveDir))
      if (e.path().filename().string().rfind("prefs.json.unreadable-", 0) == 0) ++aside;
    EXPECT_EQ(aside, 1) << "the unreadable file is kept for inspection";
    // Setting the old file aside must not stop later writes: the next change makes a new
    // prefs.json that parses.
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
  // With the blocking directory gone the same change can be saved; the value 2 was held in memory
  // through the failed attempt and is not set again.
  fs::remove(saveDir / "prefs.json.tmp");
  EXPECT_TRUE(Prefs::Current().Save().Ok());
  EXPECT_EQ(nlohmann::json::parse(ReadFile())["a"], 2);
  for (const auto& e : fs::directory_iterator(saveDir))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file is left behind";
}

TEST_F(PrefsTest, NothingIsWrittenUntilSomethingChanges) {
  Frames(2);
  EXPECT_FALSE(fs::exists(File()));
  // Deleting a key that is not there changes nothing, so it must not cause a write either.
  Prefs::Current().DeleteKey("absent");
  Frames(1);
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(PrefsTest, SettingsOutsideTheirRangesOrOfAnotherTypeAreDroppedOnReading) {
  struct Case {
    const char* json;  // the stored value of the volume setting
    bool kept;         // read as it is; else dropped, and the setting reads its fallback
  };
  // Both ends of the range are kept, and their nearest neighbours, -1 and 101, are dropped.
  // 9999999999 is a whole number but also too large for 32 bits.
  const Case cases[] = {
      {"0", true},      {"100", true},    {"55", true},  // inside 0..100
      {"101", false},   {"-1", false},    {"50.5", false}, {"\"loud\"", false},
      {"true", false},  {"9999999999", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    runtime.reset();
    // For the case 101 the file holds the volume key with 101 and then "money" with 7, so the
    // dropped value comes before one that must still be read.
    std::ofstream(File()) << "{\"" << settings::kVolume.key << "\": " << c.json << ", \"money\": 7}";
    testsupport::LogCapture log;
    runtime = std::make_unique<Runtime>(options);
    EXPECT_EQ(Prefs::Current().HasKey(settings::kVolume.key), c.kept);
    // std::stoi runs only for kept values; it would throw on the quoted text and on 9999999999.
    EXPECT_EQ(settings::kVolume.Get(Prefs::Current()), c.kept ? std::stoi(c.json) : settings::kVolume.fallback);
    EXPECT_EQ(log.Count("is not a whole number from 0 to 100"), c.kept ? 0 : 1);
    EXPECT_EQ(Prefs::Current().GetInt("money"), 7) << "the rest of the file is read";
  }
  // Every setting's range is known to the reader, and its fallback lies inside it.
  for (const IntSetting& s : settings::All()) {
    SCOPED_TRACE(s.key);
    const PrefsRule* rule = Prefs::RuleOf(s.key);
    // An assertion that stops the test, because the lines below dereference the rule.
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->kind, PrefsRule::Kind::Int);
    EXPECT_EQ(rule->minimum, s.min);
    EXPECT_EQ(rule->maximum, s.max);
    EXPECT_TRUE(s.Contains(s.fallback));
  }
  // Setting clamps into the range.
  settings::kVolume.Set(Prefs::Current(), 250);
  EXPECT_EQ(Prefs::Current().GetInt(settings::kVolume.key), 100);
}

// A value that breaks its key's rule is dropped alone: the file is copied aside first, one
// warning names the key, the key reads as its default and every other key is kept.
TEST_F(PrefsTest, BadValuesFallBackToTheirDefaultOneKeyAtATime) {
  // The rules are registered before any Runtime reads a planted file, as they are applied during
  // reading. "test.free" gets none on purpose, to show that a list is refused even without a rule.
  Prefs::Register("test.level", PrefsRule::Int(1));
  Prefs::Register("test.volume", PrefsRule::Float(0.0f, 1.0f));
  Prefs::Register("test.name", PrefsRule::String(8));
  struct Case {
    const char* name;
    std::string key;
    std::string value;  // JSON
  };
  // 2147483648 is one past the largest 32-bit integer and 18446744073709551616 is 2 to the power
  // 64, one past the largest unsigned 64-bit one. 1e300 is a valid double but overflows a float.
  const Case cases[] = {
      {"text for a whole number", "test.level", "\"13\""},
      {"negative counter", "test.level", "-5"},
      {"beyond 32 bits", "test.level", "2147483648"},
      {"beyond 64 bits", "test.level", "18446744073709551616"},
      {"fraction for a whole number", "test.level", "2.5"},
      {"true for a whole number", "test.level", "true"},
      {"null", "test.level", "null"},
      {"float out of range", "test.volume", "3.5"},
      {"float beyond a float", "test.volume", "1e300"},
      {"text for a float", "test.volume", "\"loud\""},
      {"text too long", "test.name", "\"abcdefghijk\""},
      {"number for a text", "test.name", "12"},
      {"list for a key without a rule", "test.free", "[1, 2]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    runtime.reset();
    for (const auto& e : fs::directory_iterator(saveDir)) fs::remove_all(e.path());
    // The bad value sits between two good ones, so a reader that stopped at it would lose
    // "keptToo" and one that discarded everything would lose "kept" as well.
    const std::string text = "{\"kept\": 5, \"" + c.key + "\": " + c.value + ", \"keptToo\": \"x\"}";
    std::ofstream(File()) << text;
    testsupport::LogCapture log;
    runtime = std::make_unique<Runtime>(options);
    EXPECT_FALSE(Prefs::Current().HasKey(c.key));
    // These defaults hold in every case: the file carries at most one of the two keys, and that
    // one is bad and dropped.
    EXPECT_EQ(Prefs::Current().GetInt("test.level", 1), 1);
    EXPECT_FLOAT_EQ(Prefs::Current().GetFloat("test.volume", 0.5f), 0.5f);
    EXPECT_EQ(Prefs::Current().GetInt("kept", 0), 5);
    EXPECT_EQ(Prefs::Current().GetString("keptToo"), "x");
    // Exactly one line may be logged; stopping here on any other count also keeps the index below
    // from reading an empty list.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("\"" + c.key + "\""), std::string::npos) << log.Lines()[0];
    int copies = 0;
    for (const auto& e : fs::directory_iterator(saveDir))
      if (e.path().filename().string().rfind("prefs.json.invalid-", 0) == 0) {
        ++copies;
        std::ifstream in(e.path());
        // The empty braces make the end-of-stream iterator, so the whole copy is compared with the
        // planted text byte for byte.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text) << "copied as it was";
      }
    EXPECT_EQ(copies, 1);
    EXPECT_TRUE(fs::exists(File())) << "copied, not moved";
  }
  // Good values of the same keys pass without a word.
  runtime.reset();
  for (const auto& e : fs::directory_iterator(saveDir)) fs::remove_all(e.path());
  // The volume is written as 1, a whole number at the upper end of its range, and must pass the
  // float rule without a warning.
  std::ofstream(File()) << R"({"test.level": 13, "test.volume": 1, "test.name": "abc"})";
  testsupport::LogCapture log;
  runtime = std::make_unique<Runtime>(options);
  EXPECT_EQ(Prefs::Current().GetInt("test.level", 1), 13);
  EXPECT_EQ(Prefs::Current().GetString("test.name"), "abc");
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PrefsTest, AFileOverItsCapIsSetAsideUnread) {
  runtime.reset();
  {
    // The stream lives in its own block so that the file is complete and closed before the Runtime
    // reads it.
    std::ofstream out(File());
    // The padding alone is as long as the cap, so the text around it takes the file over. The JSON
    // is valid, which leaves size as the only reason to refuse it.
    out << "{\"CurrentLevel\": 3, \"pad\": \"" << std::string(Prefs::kMaxFileBytes, 'x') << "\"}";
  }
  testsupport::LogCapture log;
  runtime = std::make_unique<Runtime>(options);
  EXPECT_EQ(Prefs::Current().GetInt("CurrentLevel", 0), 0);
  EXPECT_EQ(log.Count("over the limit"), 1);
  EXPECT_FALSE(fs::exists(File())) << "moved aside";
  int aside = 0;
  for (const auto& e : fs::directory_iterator(saveDir))
    aside += e.path().filename().string().rfind("prefs.json.unreadable-", 0) == 0 ? 1 : 0;
  EXPECT_EQ(aside, 1);
}

TEST(SaturatingAddTest, HoldsAtTheEndsOfTheRange) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(SaturatingAdd(kMax, 1), kMax);
  // Landing exactly on the limit is an ordinary sum; only the case above goes past it and is held.
  EXPECT_EQ(SaturatingAdd(kMax - 1, 1), kMax);
  EXPECT_EQ(SaturatingAdd(kMin, -1), kMin);
  // Operands of opposite sign cannot overflow, so 2147483647 plus -2147483648 gives the true sum,
  // -1.
  EXPECT_EQ(SaturatingAdd(kMax, kMin), -1);
  EXPECT_EQ(SaturatingAdd(2, 3), 5);
}
