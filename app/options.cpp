/*
 * Turns argv into an Options value, or into help or one error line that the caller prints; nothing
 * here prints or exits. Numeric options are first taken as plain text, then converted and
 * range-checked by the helpers at the top, which word their own errors. The flags that tell
 * whether an option was given are set during parsing and read when the combinations are checked.
 * That check may still change the options, so the runtime's options are built after it.
 */
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include <CLI/CLI.hpp>

#ifndef BF_VERSION
// Used when the build defines no version. The macro has to expand to a quoted string, because
// ProgramName appends it to text.
#define BF_VERSION "0"
#endif

namespace app {

namespace {

constexpr const char* kName = "bridgefall";

// Text of up to 40 characters is kept whole; at 41 it becomes the first 40 and "...", inside the
// quotes.
std::string Quoted(const std::string& text) {
  // A value is echoed short: a pasted page of text would not be one short line.
  std::string shown = text.size() > 40 ? text.substr(0, 40) + "..." : text;
  return "\"" + shown + "\"";
}

// `allowed` has to read on from "is not": --frames abc gives bridgefall: --frames: "abc" is not a
// whole number from 0 to 2147483647.
std::string BadValue(const std::string& option, const std::string& text, const std::string& allowed) {
  return std::string(kName) + ": " + option + ": " + Quoted(text) + " is not " + allowed;
}

/// A whole number in [low, high], or the error line.
template <class T>
std::optional<T> Whole(const std::string& option, const std::string& text, T low, T high, std::string& error,
                       bool hex = false) {
  // from_chars ignores the locale and takes no leading space or plus sign, nor a minus sign when T
  // is unsigned, so such text is refused.
  T value{};
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  int base = 10;
  // from_chars does not accept the 0x prefix itself, so it is skipped here. A bare "0x" stays
  // decimal, stops at the x and is refused below; so is "5eed" without the prefix.
  if (hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) begin += 2, base = 16;
  const auto [ptr, ec] = std::from_chars(begin, end, value, base);
  // `ptr != end` catches trailing text such as "12abc", and `ec` catches numbers too large for T.
  // `error` is written only on failure.
  if (text.empty() || ec != std::errc() || ptr != end || value < low || value > high) {
    error = BadValue(option, text, "a whole number from " + std::to_string(low) + " to " + std::to_string(high));
    return std::nullopt;
  }
  return value;
}

// %g keeps the limits short in messages and help: 0.1 stays "0.1", 8.0 becomes "8" and 1e7 becomes
// "1e+07".
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

/// A finite number in [low, high], or the error line.
std::optional<double> Real(const std::string& option, const std::string& text, double low, double high,
                           std::string& error) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also reads "inf" and "nan". NaN compares false with both limits, so without
  // isfinite it would pass the range check.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value) || value < low ||
      value > high) {
    error = BadValue(option, text, "a number from " + Number(low) + " to " + Number(high));
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::string ProgramName() { return std::string(kName) + " " + BF_VERSION; }

// `options` is set only when every value is good. Help leaves it absent with exit code 0; an error
// leaves it absent with kRefused and a message.
Parsed ParseCommandLine(int argc, const char* const* argv, const std::string& saveDir) {
  Options o;
  o.saveDir = saveDir;
  // Held as text so that Whole and Real decide what is a number, rather than the parser library.
  std::string frames, levels, maxSeconds, timeScale, seed, windowSize;
  CLI::App cli{"Bridgefall: mine, buy units, take the enemy's towers."};
  cli.name(kName);
  cli.add_flag("--headless", o.headless, "Run without a window, on the simulated clock");
  cli.add_flag("--autoplay", o.autoplay, "The bot plays (headless: one line per finished level and a summary)");
  cli.add_flag("--json", o.json, "Standard output: one JSON object per finished level, then a summary");
  cli.add_flag("--verbose", o.verbose, "Also print the level starts and every purchase (not with --json)");
  cli.add_option("--frames", frames, "Stop after this many frames (0: no limit)");
  cli.add_option("--levels", levels, "Stop after this many finished levels (0: no limit)");
  cli.add_option("--max-game-seconds", maxSeconds, "Stop after this much game time (0: no limit)");
  cli.add_option("--time-scale", timeScale,
                 "Game time per real time, from " + Number(kMinTimeScale) + " to " + Number(kMaxTimeScale));
  // capture_default_str copies the current value into the help, so o.saveDir must already hold the
  // default folder here.
  cli.add_option("--save-dir", o.saveDir, "Folder for prefs.json, analytics.db and the log")->capture_default_str();
  cli.add_option("--data-dir", o.dataDir, "Folder of the authored data (default: the source tree's content/data)");
  cli.add_option("--seed", seed, "Seed of the random number generator (decimal or 0x hex; default 0x5eed)");
  cli.add_option("--screenshot", o.screenshot,
                 "Render --frames N frames (default 1) in the window, write the last one to this PNG file and exit");
  cli.add_option("--record", o.record,
                 "Record the run to this file: its seed, data, frame times and every input (every run is also "
                 "recorded to the save folder's replays/, the last 5 kept)");
  cli.add_option("--replay", o.replay, "Play a recording back frame for frame, headless or in the window");
  cli.add_option("--level", o.level,
                 "Play this level file alone: it is the enemy level too, and a win or a loss builds it again "
                 "(the progress is kept in a scratch save folder unless --save-dir is given)");
  // The folder is optional, so checkDataDir can be empty although the option was given; checkData
  // is therefore taken from the count after parsing.
  cli.add_option("--check-data", o.checkDataDir,
                 "Check every authored file (of DIR, default the data folder) and exit: 0, or 2 with every problem")
      ->expected(0, 1);
  cli.add_flag("--idle-player", o.idlePlayer,
               "A player who only starts each level and leaves the end screens (what a level gives away to nobody)");
  cli.add_flag("--dev", o.dev, "Developer inputs: the right mouse button loses the level, F1 reloads the scene");
  cli.add_option("--window-size", windowSize, "The window's size, WIDTHxHEIGHT (default: portrait, fitting the display)");
  cli.footer(
      "Controls:\n"
      "  drag, WASD, arrow keys, gamepad left stick   walk\n"
      "  tap / click                                  start the level; press buttons\n"
      "  Space, Enter, gamepad A                      start the level; the win screen's plain claim\n"
      "  1, 2, 3, gamepad X, Y, B                     the shop's unit buttons while the panel is shown\n"
      "  Escape, gamepad Start, pause button          pause and resume (Resume, Settings, Quit)\n"
      "  five quick taps on the top-right corner      the cheat menu\n"
      "  F3 developer overlay, F11 fullscreen, F12 screenshot into the save folder\n"
      "  with --dev: the right mouse button loses the level, F1 reloads the scene");
  Parsed parsed;
  // CallForHelp derives from ParseError, so it must be caught first, or --help would end as a
  // refused command line.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    parsed.out = cli.help();
    return parsed;
  } catch (const CLI::ParseError& e) {
    parsed.exitCode = kRefused;
    parsed.err = std::string(kName) + ": " + e.what() + " (" + kName + " --help lists the options)";
    return parsed;
  }
  std::string error;
  // An option that was not given keeps its default in `into`. One given with empty text, as in
  // --frames "", still goes to Whole and is refused.
  const auto whole = [&](const char* option, const std::string& text, int low, int high, int& into) {
    if (text.empty() && cli.count(option) == 0) return true;
    const auto v = Whole<int>(option, text, low, high, error);
    if (v) into = *v;
    return v.has_value();
  };
  const auto real = [&](const char* option, const std::string& text, double low, double high, double& into) {
    if (text.empty() && cli.count(option) == 0) return true;
    const auto v = Real(option, text, low, high, error);
    if (v) into = *v;
    return v.has_value();
  };
  // The chain stops at the first failure, so `error` describes one option: the first bad one in
  // this order, not in the order typed.
  bool ok = whole("--frames", frames, 0, std::numeric_limits<int>::max(), o.frames) &&
            whole("--levels", levels, 0, kMaxLevels, o.levels) &&
            real("--max-game-seconds", maxSeconds, 0.0, kMaxGameSeconds, o.maxGameSeconds) &&
            real("--time-scale", timeScale, kMinTimeScale, kMaxTimeScale, o.timeScale);
  o.checkData = cli.count("--check-data") > 0;
  // The value alone cannot tell whether an option was given: --seed 0x5eed equals the default, yet
  // must still conflict with --replay.
  o.saveDirGiven = cli.count("--save-dir") > 0;
  o.seedGiven = cli.count("--seed") > 0;
  if (ok && cli.count("--seed") > 0) {
    const auto v = Whole<uint64_t>("--seed", seed, 0, std::numeric_limits<uint64_t>::max(), error, true);
    if (v) o.seed = *v;
    ok = v.has_value();
  }
  if (ok && cli.count("--window-size") > 0) {
    // "540x960" splits at index 3 into 540 and 960. "540x960x2" fails because its second half is
    // "960x2". Errors of the halves are dropped in favour of one message quoting the whole value.
    const size_t x = windowSize.find_first_of("xX");
    std::string ignored;
    // Without an x both sizes stay empty. The test matters for the height, since npos + 1 wraps to
    // 0 and would read the whole text.
    const auto w = x == std::string::npos ? std::nullopt : Whole<int>("--window-size", windowSize.substr(0, x), 64, 16384, ignored);
    const auto h = x == std::string::npos ? std::nullopt : Whole<int>("--window-size", windowSize.substr(x + 1), 64, 16384, ignored);
    if (w && h) {
      o.windowWidth = *w;
      o.windowHeight = *h;
    } else {
      ok = false;
      error = BadValue("--window-size", windowSize, "WIDTHxHEIGHT with each from 64 to 16384, e.g. 540x960");
    }
  }
  if (ok && o.saveDir.empty()) ok = false, error = std::string(kName) + ": --save-dir: the folder must not be empty";
  if (!ok) {
    parsed.exitCode = kRefused;
    parsed.err = error;
    return parsed;
  }
  parsed.options = o;
  return parsed;
}

// Returns the first conflict found. The options are taken by reference because a default may be
// filled in at the end.
std::string CheckCombination(Options& o) {
  const std::string name = kName;
  if (!o.screenshot.empty() && o.headless) return name + ": --screenshot draws in the window; leave out --headless";
  if (o.json && o.verbose) return name + ": --verbose prints text lines; it does not go with --json";
  if (!o.replay.empty()) {
    // A recording holds its own inputs, seed, level and clock.
    if (o.autoplay || o.idlePlayer) return name + ": --replay plays the recorded inputs; leave out --autoplay and --idle-player";
    if (o.seedGiven) return name + ": --replay plays with the recorded seed; leave out --seed";
    if (!o.level.empty()) return name + ": --replay plays the level it recorded; leave out --level";
    if (!o.record.empty()) return name + ": --replay is not recorded again; leave out --record";
    // Compared by value, so an explicit --time-scale 1 passes; main replaces it with the recorded
    // scale.
    if (o.timeScale != 1.0) return name + ": --replay plays at the recorded time scale; leave out --time-scale";
  }
  if (o.autoplay && o.idlePlayer) return name + ": --idle-player is a player of its own; leave out --autoplay";
  // Zero frames means no limit, and main saves the picture only after the frame loop ends. An
  // explicit --frames 0 becomes 1 too.
  if (!o.screenshot.empty() && o.frames == 0) o.frames = 1;
  return {};
}

// Expects options that passed CheckCombination. The time scale is not copied here; main sets it on
// the runtime, and adds the replay's frame times and launch time to this result.
engine::RuntimeOptions RuntimeOptionsFor(const Options& o) {
  engine::RuntimeOptions options;
  // A screenshot run is reproducible: the same frames on the simulated clock whatever the machine.
  options.simulatedClock = o.headless || !o.screenshot.empty();
  options.saveDir = o.saveDir;
  options.dataDir = o.dataDir;
  options.seed = o.seed;
  options.program = ProgramName();
#ifdef NDEBUG
  options.developerInputs = o.dev;
#else
  options.developerInputs = true;  // debug builds are for developers
#endif
  return options;
}

}  // namespace app
