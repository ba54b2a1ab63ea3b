// bridgefall: the game, in a window or headless, played by a person or by the autoplay bot.
//
// Start-up in stages: the command line (app/options.h), the data check (app/startup.h), then the
// runtime, the window and the bot, and the frames until a limit, a quit or a signal.

#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "app/autoplay.h"
#include "app/options.h"
#include "app/run_report.h"
#include "app/startup.h"
#include "content/game_scene.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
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

/// Stage 4: frames until a limit, a quit request or a signal.
void RunFrames(engine::Runtime& runtime, const app::Options& o, const app::RunReport* report) {
  while (!runtime.QuitRequested() && g_signal == 0) {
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
  const app::Options& o = *read;

  // Stage 3: data the game would refuse, before anything is written.
  if (engine::Status data = app::CheckData(o.dataDir); !data) {
    std::cerr << data.ErrorMessage() << "\n";
    return app::kRefused;
  }
  if (o.headless && !o.Limited())
    std::cerr << "bridgefall: no --frames, --levels or --max-game-seconds: running until interrupted (Ctrl+C)\n";

  const bool printing = o.json || (o.autoplay && o.headless);
  // The report's lines are on standard output; the log file still gets every line.
  if (printing) engine::Log::SetConsoleLevel(engine::LogLevel::Warning);

  engine::Runtime runtime(app::RuntimeOptionsFor(o));
  runtime.SetTimeScale(o.timeScale);
  content::RegisterScenes(runtime);

#if BF_HAVE_RENDER
  std::unique_ptr<render::GameWindow> window;  // goes before the runtime
  if (!o.headless) {
    render::WindowOptions windowOptions;
    windowOptions.vsync = o.screenshot.empty();  // a screenshot run need not wait for the display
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
  if (o.autoplay) {
    app::Autoplay::Reporter events;
    if (printing && o.verbose) events = [](const std::string& line) { std::cout << line << '\n'; };
    bot = std::make_unique<app::Autoplay>(runtime, std::move(events));
  }
  std::unique_ptr<app::RunReport> report;  // goes before the runtime
  if (o.autoplay || o.json || o.levels > 0) {
    report = std::make_unique<app::RunReport>(runtime, bot.get(), [&o, printing](const app::LevelRecord& r) {
      const std::string human = app::RunReport::Human(r);
      engine::Log::Info(human);
      if (printing) std::cout << (o.json ? app::RunReport::Json(r) : human) << std::endl;
    });
  }

  const auto wallStart = std::chrono::steady_clock::now();
  runtime.LoadSceneNow(content::kGameScene);
  if (runtime.QuitRequested()) return app::kRefused;  // the scene refused its data (logged)
  RunFrames(runtime, o, report.get());
  if (g_signal != 0) engine::Log::Info("stopped by signal ", static_cast<int>(g_signal), " at frame ", runtime.FrameCount());

  if (report) {
    report->Flush();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const app::RunTotals totals = report->Totals(wall);
    engine::Log::Info(app::RunReport::Human(totals));
    if (printing) std::cout << (o.json ? app::RunReport::Json(totals) : app::RunReport::Human(totals)) << std::endl;
  }
  if (bot) engine::Log::Info(bot->Summary());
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
