// The analytics client kit: buffering, the one-transaction send to analytics.db, what a failed
// send keeps, the bounded buffer, and the network reachability answer.

#include <ifaddrs.h>
#include <net/if.h>
#include <sqlite3.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kits/analytics/analytics_client.h"
#include "kits/analytics/network_reachability.h"
#include "runtime_fixture.h"
#include "analytics_db_reader.h"

namespace {

namespace fs = std::filesystem;
using kits::analytics::AnalyticsClient;
using kits::analytics::EventParams;
using kits::analytics::NetworkReachability;
using testsupport::KeysOf;
using testsupport::LogCapture;
using testsupport::ReadAnalyticsDb;

// "2026-12-23T08:47:12.345Z"
bool IsUtcStamp(const std::string& text) {
  // Each `d` stands for one digit and every other character must match exactly. The length is
  // compared first, so the loop never reads past the end of the text.
  const std::string shape = "dddd-dd-ddTdd:dd:dd.dddZ";
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
  return true;
}

class AnalyticsClientTest : public testsupport::RuntimeTest {
 protected:
  std::filesystem::path Db() const { return saveDir / "analytics.db"; }
  // A failed ASSERT here ends only this helper, not the test that called it; the failure is still
  // recorded, but the caller's next lines run.
  static void Report(const std::string& name, const EventParams& params = {}) {
    ASSERT_TRUE(AnalyticsClient::Instance().ReportEvent(name, params).Ok());
  }
};

TEST_F(AnalyticsClientTest, ReportingOnlyBuffersAndSendingWritesEveryEventInOrder) {
  Report("level_start", {{"level_number", int32_t{1}}, {"level_name", std::string("1_level")}});
  // The keys are deliberately out of alphabetical order, and "7" is given as text, so a store that
  // sorts keys or guesses types would be caught below.
  Report("level_finish", {{"zeta", std::string("z")}, {"alpha", int32_t{-7}}, {"mid", std::string("7")}});
  EXPECT_FALSE(std::filesystem::exists(Db())) << "reporting must not touch the store";
  EXPECT_EQ(AnalyticsClient::Instance().BufferedCount(), 2u);

  ASSERT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
  EXPECT_EQ(AnalyticsClient::Instance().BufferedCount(), 0u);

  const auto rows = ReadAnalyticsDb(Db());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_LT(rows[0].seq, rows[1].seq);
  EXPECT_EQ(rows[0].name, "level_start");
  // Compares the raw text and not the parsed form, so key order, number format and the absence of
  // spaces are all fixed.
  EXPECT_EQ(rows[0].paramsText, R"({"level_number":1,"level_name":"1_level"})");
  EXPECT_EQ(rows[1].name, "level_finish");
  // Keys keep the order they were given in, not an alphabetical one; each value keeps its type.
  EXPECT_EQ(KeysOf(rows[1].params), (std::vector<std::string>{"zeta", "alpha", "mid"}));
  EXPECT_TRUE(rows[1].params["alpha"].is_number_integer());
  EXPECT_EQ(rows[1].params["alpha"], -7);
  EXPECT_TRUE(rows[1].params["mid"].is_string());
  EXPECT_TRUE(IsUtcStamp(rows[0].time)) << rows[0].time;

  // A second send appends and writes nothing twice.
  Report("rate_us", {{"rate_result", int32_t{5}}});
  ASSERT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
  const auto after = ReadAnalyticsDb(Db());
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[2].name, "rate_us");
}

TEST_F(AnalyticsClientTest, TextsAreStoredAsGivenNeverRunAsSql) {
  // Both texts hold quotes and whole SQL statements that would end a string and drop or empty the
  // table if they were pasted into a query.
  const std::string name = "x'); DROP TABLE events; --";
  const std::string value = "it's \"quoted\"; DELETE FROM events;";
  Report(name, {{"placement", value}});
  ASSERT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
  // A second event needs the table to be there still, so this send would fail or lose the first
  // row if the text had been run.
  Report("second");
  ASSERT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());

  const auto rows = ReadAnalyticsDb(Db());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].name, name);
  EXPECT_EQ(rows[0].params["placement"], value);
}

TEST_F(AnalyticsClientTest, TextThatIsNotUtf8IsRefusedAtReport) {
  // The bytes FF and FE occur in no valid UTF-8 text. The event is refused as a whole, the message
  // names it, and the buffer stays empty.
  const auto status = AnalyticsClient::Instance().ReportEvent("level_start", {{"level_name", std::string("\xff\xfe")}});
  EXPECT_FALSE(status.Ok());
  EXPECT_NE(status.ErrorMessage().find("level_start"), std::string::npos) << status.ErrorMessage();
  EXPECT_EQ(AnalyticsClient::Instance().BufferedCount(), 0u);
}

// One way to make the store fail: `make` brings the fault about and `clear` lifts it, both given
// the path of the database.
struct StoreFault {
  const char* name;
  std::function<void(const std::filesystem::path& db)> make;
  std::function<void(const std::filesystem::path& db)> clear;
};

class AnalyticsStoreFaultTest : public AnalyticsClientTest, public ::testing::WithParamInterface<StoreFault> {};

// A locked store: another connection holds the write lock while it lives.
sqlite3* g_locker = nullptr;

// A folder at the database's path cannot be opened as a file, and the folder inside it keeps it
// from being empty. Clearing it removes both, so the next send can create the real file.
const StoreFault kFaults[] = {
    {"UnwritableFolder",
     [](const std::filesystem::path& db) { std::filesystem::create_directories(db / "in-the-way"); },
     [](const std::filesystem::path& db) { std::filesystem::remove_all(db); }},
    {"LockedDatabase",
     [](const std::filesystem::path& db) {
       ASSERT_EQ(sqlite3_open(db.c_str(), &g_locker), SQLITE_OK);
       // Creates the table first, so what the client meets is a valid database that is merely
       // busy. The exclusive transaction is left open on purpose and keeps other connections out
       // until the COMMIT in the matching clear step.
       ASSERT_EQ(sqlite3_exec(g_locker,
                              "CREATE TABLE IF NOT EXISTS events(seq INTEGER PRIMARY KEY AUTOINCREMENT, time TEXT, "
                              "name TEXT, params TEXT); BEGIN EXCLUSIVE;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
     },
     [](const std::filesystem::path&) {
       // The commit releases the lock before the connection closes, so the next send finds the
       // store free and the table in place.
       sqlite3_exec(g_locker, "COMMIT", nullptr, nullptr, nullptr);
       sqlite3_close(g_locker);
       g_locker = nullptr;
     }},
};

TEST_P(AnalyticsStoreFaultTest, AFailedSendKeepsEveryEventForTheNextSend) {
  const StoreFault& fault = GetParam();
  fault.make(Db());
  Report("first", {{"n", int32_t{1}}});
  Report("second", {{"n", int32_t{2}}});

  const auto failed = AnalyticsClient::Instance().SendEventsBuffer();
  ASSERT_FALSE(failed.Ok());
  EXPECT_NE(failed.ErrorMessage().find("analytics.db"), std::string::npos) << failed.ErrorMessage();
  // A failed send must be all or nothing: if the first event had left the buffer, it would be lost
  // or out of order later.
  EXPECT_EQ(AnalyticsClient::Instance().BufferedCount(), 2u);

  // Reported between the failed and the successful send, so it must come after the two kept events
  // and not before them.
  Report("third", {{"n", int32_t{3}}});
  fault.clear(Db());
  ASSERT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());

  std::vector<std::string> names;
  for (const auto& row : ReadAnalyticsDb(Db())) names.push_back(row.name);
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second", "third"}));
}

// The fault's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Faults, AnalyticsStoreFaultTest, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A file SQLite cannot read as a database is not a passing fault: it is moved aside, once, and
// the events go into a new store.
TEST_F(AnalyticsClientTest, AStoreThatIsNotADatabaseIsSetAsideAndANewOneStarted) {
  // 8192 bytes without the header SQLite expects, so the file opens but cannot be read as a
  // database.
  const std::string garbage(8192, '\x5a');
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // client opens the file.
  std::ofstream(Db(), std::ios::binary) << garbage;
  LogCapture log;
  Report("first", {{"n", int32_t{1}}});
  Report("second", {{"n", int32_t{2}}});
  // The same call both sets the bad file aside and writes the events; no second send is needed.
  ASSERT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());

  std::vector<std::string> names;
  for (const auto& row : ReadAnalyticsDb(Db())) names.push_back(row.name);
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(log.Count("started a new one"), 1);
  int aside = 0;
  for (const auto& e : std::filesystem::directory_iterator(saveDir))
    if (e.path().filename().string().rfind("analytics.db.unreadable-", 0) == 0) {
      ++aside;
      std::ifstream in(e.path(), std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage) << "kept as it was";
    }
  EXPECT_EQ(aside, 1);
}

// Durable events across a kill: the journal in prefs.json and the store's table of sent ids make
// every kill point come out as exactly one stored event.
class AnalyticsJournalTest : public AnalyticsClientTest {
 protected:
  fs::path Prefs() const { return saveDir / "prefs.json"; }
  static void ReportDurable(const std::string& name) {
    // The last argument makes the event durable, which means it is also kept in the journal and
    // not just in memory.
    ASSERT_TRUE(AnalyticsClient::Instance().ReportEvent(name, {{"n", int32_t{1}}}, true).Ok());
  }
  // Counts stored rows with this name, which is how the tests below tell an event lost, stored
  // once or stored twice.
  int Stored(const std::string& name) const { return static_cast<int>(testsupport::StoredEventsNamed(Db(), name).size()); }
};

TEST_F(AnalyticsJournalTest, AnEventJournaledBeforeTheKillIsSentByTheNextRunOnce) {
  fs::create_directories(Db() / "in-the-way");  // the store fails until the "kill"
  ReportDurable("level_start");
  EXPECT_FALSE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
  // Peek gives EOF both for a missing file and for an empty one, so this shows that something was
  // really written.
  ASSERT_NE(std::ifstream(Prefs()).peek(), EOF) << "the journal was written before the store was tried";
  Restart();  // the run ends; its last send fails too
  fs::remove_all(Db());
  Restart();
  ASSERT_EQ(AnalyticsClient::Instance().BufferedCount(), 1u) << "read back from the journal";
  ASSERT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
  Frames(1);  // the emptied journal is written
  Restart();
  EXPECT_EQ(AnalyticsClient::Instance().BufferedCount(), 0u);
  EXPECT_EQ(Stored("level_start"), 1);
}

TEST_F(AnalyticsJournalTest, AKillAfterTheStoreCommittedDoesNotStoreItTwice) {
  ReportDurable("level_finish");
  // What prefs.json held at the moment of the commit: the journal with the event in it.
  const std::string withJournal = [&] {
    fs::create_directories(Db() / "in-the-way");
    EXPECT_FALSE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
    fs::remove_all(Db());
    std::ifstream in(Prefs());
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_NE(withJournal.find(AnalyticsClient::kJournalKey), std::string::npos);
  // Stores the event and its id together; from here on the saved journal text is out of date.
  ASSERT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
  // The run must end before the old journal is put back, or its own last write could replace it.
  runtime.reset();
  std::ofstream(Prefs()) << withJournal;  // killed before the emptied journal was written
  // The same options mean the same save folder, so the new run reads the old journal and buffers
  // an event that is already stored.
  runtime = std::make_unique<engine::Runtime>(options);
  ASSERT_EQ(AnalyticsClient::Instance().BufferedCount(), 1u);
  ASSERT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
  EXPECT_EQ(Stored("level_finish"), 1) << "its id was in the sent table";
  // A new event of the same kind is a new id, and stored.
  ReportDurable("level_finish");
  // Keeps the id check from being too broad: the name and parameters are the same as before, but
  // this is a second event and must give a second row.
  ASSERT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
  EXPECT_EQ(Stored("level_finish"), 2);
}

TEST_F(AnalyticsJournalTest, AHoldSendsOnceItEnds) {
  {
    // The hold lasts as long as this object. A send during it reports success but writes nothing,
    // and the end of the block sends what was held without another call.
    auto hold = AnalyticsClient::Instance().DeferSends();
    ReportDurable("level_finish");
    EXPECT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
    EXPECT_EQ(Stored("level_finish"), 0) << "held";
  }
  EXPECT_EQ(Stored("level_finish"), 1);
}

TEST_F(AnalyticsClientTest, AFullBufferDropsItsOldestEventsWithAWarning) {
  // With the store blocked, no send could drain the buffer, so it really fills up.
  std::filesystem::create_directories(Db() / "in-the-way");
  LogCapture log;
  const size_t extra = 2;
  // Two more events than fit, so event_0 and event_1 are dropped, with one warning for each.
  for (size_t i = 0; i < AnalyticsClient::kMaxBufferedEvents + extra; ++i)
    Report("event_" + std::to_string(i));
  EXPECT_EQ(AnalyticsClient::Instance().BufferedCount(), AnalyticsClient::kMaxBufferedEvents);
  EXPECT_EQ(log.Count("dropping the oldest event"), static_cast<int>(extra));
  // The warning names the event it drops, with a quote right after the name; event_0 must be named
  // once.
  EXPECT_EQ(log.Count("event_0\""), 1);

  std::filesystem::remove_all(Db());
  ASSERT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
  const auto rows = ReadAnalyticsDb(Db());
  ASSERT_EQ(rows.size(), AnalyticsClient::kMaxBufferedEvents);
  // The oldest event left is event_2, and the last one reported is still there, so the loss is at
  // the old end only.
  EXPECT_EQ(rows.front().name, "event_" + std::to_string(extra));
  EXPECT_EQ(rows.back().name, "event_" + std::to_string(AnalyticsClient::kMaxBufferedEvents + extra - 1));
}

TEST_F(AnalyticsClientTest, WhatIsStillBufferedIsSentWhenTheRunEnds) {
  Report("level_finish", {{"result", std::string("win")}});
  // Ends the run without a send by the test, so the row found below was written by the shutdown.
  Restart();
  const auto rows = ReadAnalyticsDb(Db());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "level_finish");
  // The new run starts with an empty buffer and appends to the same store.
  EXPECT_EQ(AnalyticsClient::Instance().BufferedCount(), 0u);
  Report("level_start");
  ASSERT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
  EXPECT_EQ(ReadAnalyticsDb(Db()).size(), 2u);
}

TEST_F(AnalyticsClientTest, WithoutASaveFolderNothingIsWritten) {
  // The old run is ended first; assigning the new one directly would build it while the old one
  // was still alive.
  runtime.reset();
  runtime = std::make_unique<engine::Runtime>(engine::RuntimeOptions{});
  Report("level_start");
  EXPECT_TRUE(AnalyticsClient::Instance().DatabasePath().empty());
  // Without a save folder there is no database path. The send still succeeds and empties the
  // buffer, so events do not pile up in such a run.
  EXPECT_TRUE(AnalyticsClient::Instance().SendEventsBuffer().Ok());
  EXPECT_EQ(AnalyticsClient::Instance().BufferedCount(), 0u);
}

// Interfaces as getifaddrs lists them: one entry per address, each with the interface's flags.
struct InterfaceCase {
  const char* name;
  std::vector<unsigned> flags;
  bool reachable;
};

class ReachabilityTest : public ::testing::TestWithParam<InterfaceCase> {};

TEST_P(ReachabilityTest, AnyInterfaceUpBesidesLoopbackCounts) {
  const InterfaceCase& c = GetParam();
  // The full size is set at once because the entries point at each other; growing the vector later
  // would leave those pointers dangling. The fields not set below start out as zero or null.
  std::vector<ifaddrs> entries(c.flags.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    entries[i].ifa_flags = c.flags[i];
    entries[i].ifa_next = i + 1 < entries.size() ? &entries[i + 1] : nullptr;
  }
  // An empty list is passed as a null pointer, as the end of any such list is, and must count as
  // not reachable.
  EXPECT_EQ(NetworkReachability::AnyInterfaceUpBesidesLoopback(entries.empty() ? nullptr : entries.data()),
            c.reachable);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ReachabilityTest,
    ::testing::Values(InterfaceCase{"None", {}, false},
                      InterfaceCase{"LoopbackOnly", {IFF_UP | IFF_LOOPBACK | IFF_RUNNING}, false},
                      InterfaceCase{"EthernetDown", {IFF_UP | IFF_LOOPBACK, IFF_BROADCAST}, false},
                      InterfaceCase{"EthernetUp", {IFF_UP | IFF_LOOPBACK, IFF_UP | IFF_BROADCAST | IFF_RUNNING}, true},
                      InterfaceCase{"WirelessUpAfterADownOne", {IFF_BROADCAST, IFF_UP | IFF_MULTICAST}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnalyticsClientTest, ASimulatedAnswerWinsOverTheMachine) {
  auto& network = NetworkReachability::Instance();
  // Both answers are tried because one of them may match the machine's real state; the other then
  // proves that the simulated answer is used.
  network.Simulate(false);
  EXPECT_FALSE(network.IsReachable());
  network.Simulate(true);
  EXPECT_TRUE(network.IsReachable());
}

}  // namespace
