// Loading authored records: file-name order, and bad files named with their line and reason.

#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/data.h"
#include "engine/core/runtime.h"
#include "runtime_fixture.h"

using namespace engine;
namespace fs = std::filesystem;

// Writes small JSON files into a temporary data folder and loads them through Data::LoadAll,
// checking the order of the records and the text of the errors. The constructor sets
// options.dataDir because GoogleTest runs it before SetUp; the destructor removes the whole
// folder. ParseName is handed to each load and rejects a record by throwing, which has to come
// back as a failed result and not as an exception.
class DataTest : public testsupport::RuntimeTest {
 protected:
  DataTest() {
    dataDir = testsupport::MakeTempDir("bf-data");
    options.dataDir = dataDir;
    fs::create_directories(dataDir / "Units");
  }
  ~DataTest() override { fs::remove_all(dataDir); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dataDir / "Units" / name) << text; }
  static std::string ParseName(const nlohmann::json& j, const fs::path&) {
    const auto& v = Data::Field(j, "Name");
    if (!v.is_string()) throw DataFieldError("Name", "\"Name\" must be a text");
    return v.get<std::string>();
  }
  fs::path dataDir;
};

TEST_F(DataTest, RecordsComeInFileNameOrder) {
  // Written in reverse name order, so the order of creation cannot give the expected result by
  // chance.
  Write("b_warrior.json", R"({"Name": "Warrior"})");
  Write("a_archer.json", R"({"Name": "Archer"})");
  Write("notes.txt", "ignored");
  auto r = Data::LoadAll<std::string>("Units", ParseName);
  ASSERT_TRUE(r.Ok()) << r.ErrorMessage();
  EXPECT_EQ(r.Value(), (std::vector<std::string>{"Archer", "Warrior"}));
}

TEST_F(DataTest, BadFilesAreReportedWithFileLineAndReason) {
  struct Case {
    const char* name;
    std::string text;
    std::string expectLine;
    std::string expectReason;
  };
  const Case cases[] = {
      {"syntax error", "{\n  \"Name\": \"Archer\",\n  oops\n}", ":3:", "parse error"},
      {"missing field", "{\n  \"Health\": 3\n}", ":1:", "missing field \"Name\""},
      {"wrong type", "{\n  \"Price\": 1,\n  \"Name\": 5\n}", ":3:", "must be a text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("unit.json", c.text);
    auto r = Data::LoadAll<std::string>("Units", ParseName);
    ASSERT_FALSE(r.Ok());
    EXPECT_NE(r.ErrorMessage().find("unit.json" + c.expectLine), std::string::npos) << r.ErrorMessage();
    EXPECT_NE(r.ErrorMessage().find(c.expectReason), std::string::npos) << r.ErrorMessage();
  }
  auto missing = Data::LoadAll<std::string>("NoSuchFolder", ParseName);
  EXPECT_FALSE(missing.Ok());
}
