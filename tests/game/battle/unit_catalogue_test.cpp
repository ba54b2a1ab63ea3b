// The unit catalogue: the authored records, their lookups, and bad files refused with their
// file, line and reason.

#include <fstream>

#include <gtest/gtest.h>

#include "content/unit_templates.h"
#include "engine/core/data.h"
#include "game/battle/unit_catalogue.h"
#include "runtime_fixture.h"

using namespace UnitsBehaviour;
using ResourceBehaviour::ResourceType;
namespace fs = std::filesystem;

namespace {

// Checks unit records by three routes: the authored data through UnitCatalogue::Load, a UnitInfo
// built in code, and small JSON files written to a temporary folder for LoadUnits and
// LoadResources. The bad-record cases mostly take one good text and alter a single spot, so the
// file, line and reason in the error can be matched to that spot. They pass in their own resource
// list and template lookup, and therefore need neither registered templates nor authored files.
// Load fills a list shared through static calls, which is why the test of a failed load resets it.
class CatalogueTest : public testsupport::RuntimeTest {};

TEST_F(CatalogueTest, TheAuthoredRecordsDescribeEachKindOnce) {
  // Records refer to their prefabs by name, and a name without a template is refused, so the
  // templates have to exist before Load.
  content::RegisterBattleTemplates();
  ASSERT_TRUE(UnitCatalogue::Load().Ok());
  const UnitInfos& all = UnitCatalogue::All();
  ASSERT_EQ(all.size(), 3u);
  struct Expect {
    UnitType type;
    ResourceType paidIn;
  };
  for (const Expect e : {Expect{UnitType::Archer, ResourceType::Wood}, Expect{UnitType::Warrior, ResourceType::Iron},
                         Expect{UnitType::Spearman, ResourceType::Stone}}) {
    SCOPED_TRACE(UnitTypeName(e.type));
    auto info = UnitCatalogue::Find(e.type);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->ResourceInfo, nullptr);
    EXPECT_EQ(info->ResourceInfo->ResourceType, e.paidIn);
    EXPECT_TRUE(info->ResourceInfo->ResourcePrefab);
    EXPECT_GE(info->Price, 3);
    EXPECT_LE(info->Price, 6);
    // Tower is a target without a record of its own: every attacker needs a damage entry for it,
    // though the catalogue holds just three kinds.
    for (UnitType target : {UnitType::Archer, UnitType::Warrior, UnitType::Spearman, UnitType::Tower}) {
      auto damage = info->GetDamageAmount(target);
      ASSERT_TRUE(damage.Ok()) << damage.ErrorMessage();
      EXPECT_GT(damage.Value(), 0);
    }
    const engine::Prefab* mine = info->GetPrefab(PlayerType::Player);
    const engine::Prefab* theirs = info->GetPrefab(PlayerType::Enemy);
    ASSERT_TRUE(mine != nullptr && theirs != nullptr);
    EXPECT_EQ(mine->Name(), std::string(UnitTypeName(e.type)) + " Player");
    EXPECT_EQ(theirs->Name(), std::string(UnitTypeName(e.type)) + " Enemy");
    EXPECT_EQ(info->GetPrefab(static_cast<PlayerType>(2)), nullptr) << "no template for a side out of range";
  }
}

TEST(UnitInfoTest, DamageLookupsAnswerWhatTheTableHoldsAndFailForTheRest) {
  UnitInfo partial;
  partial.UnitType = UnitType::Spearman;
  // Built in code, so no file check runs. A file with -2 would be refused, but the lookup must
  // hand back what the table holds.
  partial._damage = {{UnitType::Warrior, 4}, {UnitType::Tower, -2}};
  ASSERT_TRUE(partial.GetDamageAmount(UnitType::Tower).Ok());
  EXPECT_EQ(partial.GetDamageAmount(UnitType::Tower).Value(), -2) << "returned as stored, no clamping";
  EXPECT_EQ(partial.GetDamageAmount(UnitType::Warrior).Value(), 4);
  // The error has to name both the attacker and the target, or a reader of the log could not tell
  // which entry of which record is absent.
  auto missing = partial.GetDamageAmount(UnitType::Archer);
  ASSERT_FALSE(missing.Ok());
  EXPECT_NE(missing.ErrorMessage().find("Spearman"), std::string::npos) << missing.ErrorMessage();
  EXPECT_NE(missing.ErrorMessage().find("Archer"), std::string::npos) << missing.ErrorMessage();

  // Validation fills an empty table with zeros and leaves a table holding anything alone.
  UnitInfo fresh;
  fresh.Validate();
  for (UnitType t : {UnitType::Archer, UnitType::Warrior, UnitType::Spearman, UnitType::Tower}) {
    ASSERT_TRUE(fresh.GetDamageAmount(t).Ok());
    EXPECT_EQ(fresh.GetDamageAmount(t).Value(), 0);
  }
  // The table holds two entries, so Validate must not add the other two. Zeros put there would
  // turn the failing Archer lookup into a silent hit for nothing.
  partial.Validate();
  EXPECT_EQ(partial._damage.size(), 2u);
  EXPECT_FALSE(partial.GetDamageAmount(UnitType::Archer).Ok());

  const UnitPrice price(ResourceType::Stone, 4);
  EXPECT_EQ(price.ResourceType, ResourceType::Stone);
  EXPECT_EQ(price.Price, 4);
}

// Bad records in a folder of their own; templates named "P" and "E" exist.
class BadRecordsTest : public testsupport::RuntimeTest {
 protected:
  // gtest constructs the fixture before it calls SetUp, so options.dataDir already names the
  // temporary folder by then. "Resources" is deliberately not created here, since one test needs
  // it absent.
  BadRecordsTest() {
    dataDir = testsupport::MakeTempDir("bf-units");
    options.dataDir = dataDir;
    fs::create_directories(dataDir / "Units");
  }
  // Runs after TearDown, so the files stay in place until the runtime has been taken down.
  ~BadRecordsTest() override { fs::remove_all(dataDir); }
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before a loader opens it. A file of the same name is overwritten.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dataDir / "Units" / name) << text; }
  // Passed to the loaders as their template lookup. An empty Prefab is the answer for an unknown
  // name, and the loader turns it into the "names no template" error.
  static engine::Prefab Resolve(const std::string& name) {
    if (name == "P" || name == "E") return engine::Prefab(name, [](engine::GameObject&) {});
    return {};
  }
  // Holds a record for Wood alone. That keeps two failures apart: "Iron" is a known kind without a
  // record, while "Gold" is no kind at all.
  ResourceInfos Resources() const {
    auto wood = std::make_shared<ResourceBehaviour::ResourceInfo>();
    wood->ResourceType = ResourceType::Wood;
    return {wood};
  }
  static std::string Record(const std::string& unitType, const std::string& extra) {
    return "{\n  \"UnitType\": \"" + unitType +
           "\",\n  \"PlayerPrefab\": \"P\",\n  \"EnemyPrefab\": \"E\",\n  \"ResourceInfo\": \"Wood\",\n"
           "  \"Price\": 3,\n  \"AttackTime\": 1,\n  \"AttackDistance\": 2,\n  \"Speed\": 3,\n  \"Health\": 5" +
           extra + "\n}\n";
  }
  fs::path dataDir;
};

TEST_F(BadRecordsTest, AGoodRecordWithoutADamageTableGetsTheValidatedZeros) {
  Write("a.json", Record("Archer", ""));
  auto units = UnitCatalogue::LoadUnits("Units", Resources(), Resolve);
  ASSERT_TRUE(units.Ok()) << units.ErrorMessage();
  ASSERT_EQ(units.Value().size(), 1u);
  // The text has no "_damage" field, so validation supplies a zero for each of the three unit
  // kinds and for the tower.
  EXPECT_EQ(units.Value()[0]->_damage.size(), 4u);
  EXPECT_EQ(units.Value()[0]->GetDamageAmount(UnitType::Tower).Value(), 0);
}

TEST_F(BadRecordsTest, BadRecordsAreRefusedWithFileLineAndReason) {
  struct Case {
    const char* name;
    std::string text;
    std::string line;
    std::string reason;
  };
  // Changes the first match only. If the fragment is not in the text, find returns npos and
  // std::string::replace throws, so a row that no longer fits Record fails loudly and does not
  // test an unaltered record.
  auto replace = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string good = Record("Warrior", "");
  const Case cases[] = {
      {"unknown kind", Record("Knight", ""), ":2:", "unknown unit kind \"Knight\""},
      {"a tower record", Record("Tower", ""), ":2:", "towers only"},
      {"unknown template", replace(good, "\"E\"", "\"Nobody\""), ":4:", "names no template: \"Nobody\""},
      {"unknown resource", replace(good, "\"Wood\"", "\"Gold\""), ":5:", "unknown resource kind \"Gold\""},
      {"no record of that resource", replace(good, "\"Wood\"", "\"Iron\""), ":5:", "no resource record for Iron"},
      {"negative price", replace(good, "\"Price\": 3", "\"Price\": -1"), ":6:", "at least 0"},
      {"attack time 0", replace(good, "\"AttackTime\": 1", "\"AttackTime\": 0"), ":7:", "above 0"},
      {"health as a fraction", replace(good, "\"Health\": 5", "\"Health\": 2.5"), ":10:", "whole number"},
      {"missing speed", replace(good, "  \"Speed\": 3,\n", ""), ":1:", "missing field \"Speed\""},
      {"damage to an unknown kind", Record("Warrior", ",\n  \"_damage\": {\"Dragon\": 3}"), ":11:", "unknown kind \"Dragon\""},
      {"damage as text", Record("Warrior", ",\n  \"_damage\": {\"Tower\": \"a lot\"}"), ":11:", "whole number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty folder for each row leaves the altered file as the only possible cause of the
    // error.
    fs::remove_all(dataDir / "Units");
    fs::create_directories(dataDir / "Units");
    Write("unit.json", c.text);
    auto units = UnitCatalogue::LoadUnits("Units", Resources(), Resolve);
    ASSERT_FALSE(units.Ok());
    EXPECT_NE(units.ErrorMessage().find("unit.json" + c.line), std::string::npos) << units.ErrorMessage();
    EXPECT_NE(units.ErrorMessage().find(c.reason), std::string::npos) << units.ErrorMessage();
  }
}

// Every way a record was seen to slip through or crash the game, each refused with its file,
// line and field before any number is narrowed.
TEST_F(BadRecordsTest, HostileRecordsAreRefusedWithFileLineAndField) {
  struct Case {
    const char* name;
    std::string text;
    int line;
    // A nested entry is written with a dot, as in "_damage.Tower".
    std::string field;
    std::string reason;
  };
  auto replace = [](std::string text, const std::string& from, const std::string& to) {
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::string good = Record("Warrior", "");
  // The amount goes into the JSON as raw text, so a row can hold digits that fit no C++ integer
  // type.
  auto damage = [](const std::string& amount) { return Record("Warrior", ",\n  \"_damage\": {\"Tower\": " + amount + "}"); };
  // The numbers sit just past what a type can hold. 4294967296 is 2^32 and would become 0 if cut
  // to 32 bits, 2147483648 is one more than the largest signed 32-bit value, and
  // 18446744073709551616 is 2^64. 1e-300 is a valid double but turns into 0 as a float. The last
  // row is a good record padded with spaces, so only its size can be refused; with no line to
  // blame, the error gives 0 and the field "file".
  const Case cases[] = {
      {"speed beyond a double", replace(good, "\"Speed\": 3", "\"Speed\": 1e400"), 9, "Speed", "beyond the range of a double"},
      {"attack time lost in a float", replace(good, "\"AttackTime\": 1", "\"AttackTime\": 1e-300"), 7, "AttackTime", "at least 0.001"},
      {"damage beyond 32 bits", damage("4294967296"), 11, "_damage.Tower", "too large"},
      {"damage beyond 64 bits", damage("18446744073709551616"), 11, "_damage.Tower", "whole number"},
      {"negative damage", damage("-3"), 11, "_damage.Tower", "0 or more"},
      {"price beyond 32 bits", replace(good, "\"Price\": 3", "\"Price\": 2147483648"), 6, "Price", "too large"},
      {"health as a huge float", replace(good, "\"Health\": 5", "\"Health\": 1e30"), 10, "Health", "whole number"},
      {"hex number", replace(good, "\"Price\": 3", "\"Price\": 0x10"), 6, "Price", "not valid JSON"},
      {"NaN", replace(good, "\"Speed\": 3", "\"Speed\": NaN"), 9, "Speed", "not valid JSON"},
      {"NUL in a text", replace(good, "\"Warrior\"", "\"War\\u0000rior\""), 2, "UnitType", "NUL"},
      {"a text for a number", replace(good, "\"Speed\": 3", "\"Speed\": \"fast\""), 9, "Speed", "must be a number"},
      {"a file over the cap", good + std::string(engine::Data::kMaxRecordBytes, ' '), 0, "file", "larger than the limit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dataDir / "Units");
    fs::create_directories(dataDir / "Units");
    Write("unit.json", c.text);
    auto units = UnitCatalogue::LoadUnits("Units", Resources(), Resolve);
    ASSERT_FALSE(units.Ok());
    const std::string where = (dataDir / "Units" / "unit.json").string() + ":" + std::to_string(c.line) + ": " + c.field + ": ";
    // rfind with position 0 can match only at the very start, so this requires the message to
    // begin with the path, line and field. A plain find would accept them anywhere.
    EXPECT_EQ(units.ErrorMessage().rfind(where, 0), 0u) << units.ErrorMessage();
    EXPECT_NE(units.ErrorMessage().find(c.reason), std::string::npos) << units.ErrorMessage();
  }
}

TEST_F(BadRecordsTest, RecordsOutsideTheDataFolderAndBadResourceRecordsAreRefused) {
  const fs::path outside = testsupport::MakeTempDir("bf-outside");
  std::ofstream(outside / "unit.json") << Record("Warrior", "");
  // The link lies inside the data folder but leads to a good record outside it, so only its
  // destination can be the reason to refuse. The error must name the link, not the file behind it.
  fs::create_symlink(outside / "unit.json", dataDir / "Units" / "link.json");
  auto units = UnitCatalogue::LoadUnits("Units", Resources(), Resolve);
  ASSERT_FALSE(units.Ok());
  EXPECT_EQ(units.ErrorMessage().rfind((dataDir / "Units" / "link.json").string() + ":0: file: ", 0), 0u) << units.ErrorMessage();
  EXPECT_NE(units.ErrorMessage().find("leads outside"), std::string::npos) << units.ErrorMessage();
  fs::remove_all(outside);

  struct Case {
    const char* name;
    std::string text;
    int line;
    std::string field;
  };
  const Case cases[] = {
      {"number beyond a double", "{\n  \"ResourceType\": \"Iron\",\n  \"Weight\": -1e400,\n  \"ResourcePrefab\": \"P\"\n}", 3, "Weight"},
      {"a number for a text", "{\n  \"ResourceType\": 5,\n  \"ResourcePrefab\": \"P\"\n}", 2, "ResourceType"},
      {"a list for a record", "[\n  1\n]", 1, "ResourceType"},
  };
  fs::create_directories(dataDir / "Resources");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row overwrites the same file, so the folder never holds the text of an earlier row.
    std::ofstream(dataDir / "Resources" / "iron.json") << c.text;
    auto resources = UnitCatalogue::LoadResources("Resources", Resolve);
    ASSERT_FALSE(resources.Ok());
    const std::string where = (dataDir / "Resources" / "iron.json").string() + ":" + std::to_string(c.line) + ": " + c.field + ": ";
    EXPECT_EQ(resources.ErrorMessage().rfind(where, 0), 0u) << resources.ErrorMessage();
  }
}

TEST_F(BadRecordsTest, ASecondRecordOfOneKindIsRefused) {
  // Each text is valid alone; only the repeated kind is wrong. The error is expected for b.json,
  // at its UnitType line, so a.json has to be read first.
  Write("a.json", Record("Archer", ""));
  Write("b.json", Record("Archer", ""));
  auto units = UnitCatalogue::LoadUnits("Units", Resources(), Resolve);
  ASSERT_FALSE(units.Ok());
  EXPECT_NE(units.ErrorMessage().find("b.json:2:"), std::string::npos) << units.ErrorMessage();
  EXPECT_NE(units.ErrorMessage().find("one record per unit kind"), std::string::npos);
}

TEST_F(BadRecordsTest, AMissingFolderStopsTheGameData) {
  // With the templates registered, the absent folder is what remains to make Load fail.
  content::RegisterBattleTemplates();
  // This data folder has no "Resources": the catalogue cannot be read, and the shared list stays
  // empty (nothing half-loaded) with the reason logged.
  testsupport::LogCapture log;
  engine::Status s = UnitCatalogue::Load();
  ASSERT_FALSE(s.Ok());
  EXPECT_NE(s.ErrorMessage().find("no such data folder"), std::string::npos) << s.ErrorMessage();
  EXPECT_TRUE(UnitCatalogue::All().empty());
  EXPECT_GE(log.Count("unit catalogue"), 1);
  // The shared catalogue outlives the fixture, so it is cleared here before other tests use it.
  UnitCatalogue::Reset();
}

}  // namespace
