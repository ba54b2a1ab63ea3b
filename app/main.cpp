// bridgefall: the game, in a window or headless, played by a person or by the autoplay bot.
//
// Start-up in stages: the command line (app/options.h), the data check (app/startup.h), then the
// runtime, the window and the bot, and the frames until a limit, a quit or a signal.

#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/autoplay.h"
#include "app/options.h"
#include "app/replay.h"
#include "app/run_report.h"
#include "app/startup.h"
#include "content/game_scene.h"
#include "engine/core/data.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/screen.h"
#include "game/level/level_file.h"
#if BF_HAVE_RENDER
#include "render/game_window.h"
#endif

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void OnSignal(int signal) { g_signal = signal; }

/// SIGINT and SIGTERM end the run at the end of the frame under way.
void CatchSignals() {
  struct sigaction action{};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

std::filesystem::path DefaultSaveDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0')
    return std::filesystem::path(xdg) / "bridgefall";
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
    return std::filesystem::path(home) / ".local" / "share" / "bridgefall";
  return std::filesystem::current_path() / "bridgefall-save";
}

/// Stages 1 and 2: the options, or the exit status of a command line that was not run.
std::optional<app::Options> ReadCommandLine(int argc, char** argv, int& status) {
  app::Parsed parsed = app::ParseCommandLine(argc, argv, DefaultSaveDir().string());
  if (!parsed.out.empty()) std::cout << parsed.out;
  if (!parsed.err.empty()) std::cerr << parsed.err << "\n";
  status = parsed.exitCode;
  if (!parsed.options) return std::nullopt;
  if (std::string error = app::CheckCombination(*parsed.options); !error.empty()) {
    std::cerr << error << "\n";
    status = app::kRefused;
    return std::nullopt;
  }
  return parsed.options;
}

/// --check-data: every problem of the data, on standard output; 0 when there is none, else 2.
int CheckDataAndExit(const app::Options& o) {
  const std::filesystem::path dir = !o.checkDataDir.empty() ? std::filesystem::path(o.checkDataDir)
                                    : !o.dataDir.empty()    ? std::filesystem::path(o.dataDir)
                                                            : engine::Data::Root();
  const std::vector<std::string> problems = app::CheckAllData(dir);
  for (const std::string& p : problems) std::cout << p << "\n";
  if (problems.empty()) {
    std::cout << dir.string() << ": every file reads well\n";
    return 0;
  }
  std::cerr << "bridgefall: " << problems.size() << (problems.size() == 1 ? " problem" : " problems") << " in "
            << dir.string() << "\n";
  return app::kRefused;
}

/// A scratch save folder for a level played alone or a replay, so the player's own is never
/// touched; removed at exit.
struct ScratchSave {
  std::filesystem::path dir;
  ~ScratchSave() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

/// Stage 4: frames until a limit, a quit request, a signal or the end of a replay.
void RunFrames(engine::Runtime& runtime, const app::Options& o, const app::RunReport* report,
               const app::ReplayPlayer* replay) {
  while (!runtime.QuitRequested() && g_signal == 0 && (replay == nullptr || !replay->Finished())) {
    runtime.Frame();
    if (o.frames > 0 && runtime.FrameCount() >= o.frames) break;
    if (o.levels > 0 && report != nullptr && report->Reported() >= o.levels) break;
    if (o.maxGameSeconds > 0 && runtime.GameTime() + 1e-9 >= o.maxGameSeconds) break;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  const std::optional<app::Options> read = ReadCommandLine(argc, argv, status);
  if (!read) return status;
  app::Options o = *read;
  if (o.checkData) return CheckDataAndExit(o);

  // A replay: its inputs, frame times, seed, level and clock, on the data it was recorded on.
  std::unique_ptr<app::ReplayPlayer> replay;
  const std::filesystem::path dataRoot = o.dataDir.empty() ? engine::Data::Root() : std::filesystem::path(o.dataDir);
  if (!o.replay.empty()) {
    auto loaded = app::ReplayPlayer::Load(o.replay);
    if (!loaded) {
      std::cerr << "bridgefall: " << loaded.ErrorMessage() << "\n";
      return app::kRefused;
    }
    replay = std::move(loaded.Value());
    app::DataHashes current = app::HashDataFolder(dataRoot);
    if (!replay->Header().level.empty()) app::AddHashedFile(current, replay->Header().level);
    if (std::string diff = app::CompareData(replay->Header().data, current); !diff.empty()) {
      std::cerr << "bridgefall: " << o.replay << " was recorded on other data: " << diff << "\n";
      return app::kRefused;
    }
    o.level = replay->Header().level;
    o.seed = replay->Header().seed;
    o.timeScale = replay->Header().timeScale;
  }

  // Stage 3: data the game would refuse, before anything is written.
  if (engine::Status data = app::CheckData(o.dataDir); !data) {
    std::cerr << data.ErrorMessage() << "\n";
    return app::kRefused;
  }
  if (!o.level.empty()) {
    if (auto level = LevelControl::LoadLevel(o.level); !level) {
      std::cerr << level.ErrorMessage() << "\n";
      return app::kRefused;
    }
    o.level = std::filesystem::absolute(o.level).lexically_normal().string();
  }
  ScratchSave scratch;
  if ((!o.level.empty() || replay) && !o.saveDirGiven) {
    scratch.dir = std::filesystem::temp_directory_path() / ("bridgefall-scratch-" + std::to_string(::getpid()));
    o.saveDir = scratch.dir.string();
  }
  if (o.headless && !o.Limited() && !replay)
    std::cerr << "bridgefall: no --frames, --levels or --max-game-seconds: running until interrupted (Ctrl+C)\n";

  const bool printing = o.json || ((o.autoplay || o.idlePlayer || !o.replay.empty()) && o.headless);
  // The report's lines are on standard output; the log file still gets every line.
  if (printing) engine::Log::SetConsoleLevel(engine::LogLevel::Warning);

  engine::RuntimeOptions runtimeOptions = app::RuntimeOptionsFor(o);
  if (replay) {
    app::ReplayPlayer* player = replay.get();
    runtimeOptions.frameDelta = [player] { return player->NextDelta(); };
    runtimeOptions.launchedAt = app::ParseStart(replay->Header().start);
    engine::Screen::SetSize(replay->Header().screenWidth, replay->Header().screenHeight);
  } else {
    runtimeOptions.datesFollowFrames = true;  // every run is recorded: its replay reads the same dates
  }
  engine::Runtime runtime(runtimeOptions);
  runtime.SetTimeScale(o.timeScale);
  content::RegisterScenes(runtime, {o.level});

  // Every run is recorded, to --record's file or into the save folder (the last few kept).
  std::filesystem::path recordTo = o.record;
  const std::filesystem::path recordings = std::filesystem::path(o.saveDir) / "replays";
  if (recordTo.empty() && !replay && !o.saveDir.empty() && o.screenshot.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(recordings, ec);
    // Named by the launch to the microsecond, so names sort oldest first.
    std::string stamp = app::FormatStart(runtime.LocalNow());
    std::erase_if(stamp, [](char c) { return c == ':' || c == '-'; });
    recordTo = recordings / ("run-" + stamp + "-" + std::to_string(::getpid()) + ".jsonl");
  }

#if BF_HAVE_RENDER
  std::unique_ptr<render::GameWindow> window;  // goes before the runtime
  if (!o.headless) {
    render::WindowOptions windowOptions;
    windowOptions.vsync = o.screenshot.empty();  // a screenshot run need not wait for the display
    windowOptions.keepFrames = !o.screenshot.empty();  // its picture is read back exactly, on any driver
    windowOptions.runRecording = recordTo.string();
    windowOptions.audio = o.screenshot.empty();
    if (replay) {
      // The recorded run's view, and no input but the recorded one.
      windowOptions.feedInput = false;
      windowOptions.width = replay->Header().screenWidth;
      windowOptions.height = replay->Header().screenHeight;
    } else if (o.windowWidth > 0) {
      windowOptions.width = o.windowWidth;
      windowOptions.height = o.windowHeight;
    } else {
      // A screenshot keeps the default size unless told, so it is the same on every machine.
      windowOptions.fitDisplay = o.screenshot.empty();
    }
    if (o.screenshot.empty() && !replay) {
      // What a player can shrink it to: below this the portrait layout's text gets too small.
      windowOptions.minWidth = 360;
      windowOptions.minHeight = 640;
    }
    auto opened = render::GameWindow::Open(runtime, windowOptions);
    if (!opened) {
      std::cerr << "bridgefall: " << opened.ErrorMessage() << "\n";
      return 1;
    }
    window = std::move(opened.Value());
  }
#else
  if (!o.headless) {
    std::cerr << "bridgefall: this build has no window (SDL2, libepoxy or Dear ImGui was missing); run with --headless\n";
    return 1;
  }
#endif
  CatchSignals();  // after the window, whose library has handlers of its own

  std::unique_ptr<app::Autoplay> bot;  // goes before the runtime
  if (o.autoplay || o.idlePlayer) {
    app::Autoplay::Reporter events;
    if (printing && o.verbose) events = [](const std::string& line) { std::cout << line << '\n'; };
    bot = std::make_unique<app::Autoplay>(runtime, std::move(events));
    bot->SetIdle(o.idlePlayer);
  }
  std::unique_ptr<app::ReplayRecorder> recorder;
  if (!recordTo.empty()) {
    app::ReplayHeader header;
    header.seed = o.seed;
    header.start = app::FormatStart(runtime.LocalNow());
    header.screenWidth = engine::Screen::Width();
    header.screenHeight = engine::Screen::Height();
    header.level = o.level;
    header.timeScale = o.timeScale;
    header.data = app::HashDataFolder(dataRoot);
    if (!o.level.empty()) app::AddHashedFile(header.data, o.level);
    auto opened = app::ReplayRecorder::Open(recordTo, header);
    if (opened) {
      recorder = std::move(opened.Value());
      recorder->Attach(runtime);
    } else {
      engine::Log::Warning("replay: ", opened.ErrorMessage(), "; this run is not recorded");
    }
  }
  if (replay) replay->Attach(runtime);
  std::unique_ptr<app::RunReport> report;  // goes before the runtime
  if (o.autoplay || o.idlePlayer || o.json || o.levels > 0 || replay) {
    // Units are counted as they come out of the towers (not by the bot's taps), so a replay,
    // which has no bot, reports the same.
    report = std::make_unique<app::RunReport>(runtime, nullptr, [&o, printing](const app::LevelRecord& r) {
      const std::string human = app::RunReport::Human(r);
      engine::Log::Info(human);
      if (printing) std::cout << (o.json ? app::RunReport::Json(r) : human) << std::endl;
    });
  }

  const auto wallStart = std::chrono::steady_clock::now();
  runtime.LoadSceneNow(content::kGameScene);
  if (runtime.QuitRequested()) return app::kRefused;  // the scene refused its data (logged)
  RunFrames(runtime, o, report.get(), replay.get());
  if (g_signal != 0) engine::Log::Info("stopped by signal ", static_cast<int>(g_signal), " at frame ", runtime.FrameCount());

  if (report) {
    report->Flush();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const app::RunTotals totals = report->Totals(wall);
    engine::Log::Info(app::RunReport::Human(totals));
    if (printing) std::cout << (o.json ? app::RunReport::Json(totals) : app::RunReport::Human(totals)) << std::endl;
  }
  if (bot) engine::Log::Info(bot->Summary());
  if (recorder) {
    recorder->Finish();
    if (o.record.empty()) app::PruneRecordings(recordings, "run-", 5);
  }
#if BF_HAVE_RENDER
  if (!o.screenshot.empty()) {
    if (engine::Status s = window->SaveScreenshot(o.screenshot); !s) {
      std::cerr << "bridgefall: " << s.ErrorMessage() << "\n";
      return 1;
    }
  }
#endif
  return g_signal != 0 ? 128 + static_cast<int>(g_signal) : 0;
}
