// The soak's judge (scripts/soak): reads what a long headless autoplay run printed with --json,
// its save folder and the memory samples taken while it ran, prints the figures and exits 1 on
// any disagreement: a problem of tests/app/run_check.h, an error line in the log, or memory
// after the first pass over the level list growing by more than 10 %.
//
//   soak_check LINES SAVE_DIR MEMORY
//   MEMORY: one sample a line, "<levels reported so far> <resident set in KiB>"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "run_check.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: soak_check LINES SAVE_DIR MEMORY\n";
    return 2;
  }
  std::ifstream linesFile(argv[1]);
  std::stringstream text;
  text << linesFile.rdbuf();
  const std::filesystem::path save = argv[2];
  const testsupport::RunOutput run = testsupport::ParseRunOutput(text.str());
  std::vector<std::string> problems = testsupport::CheckRunAgainstSaves(run, save);

  int errors = 0;
  std::ifstream log(save / "bridgefall.log");
  for (std::string line; std::getline(log, line);)
    if (line.find("] [error] ") != std::string::npos || line.find(" [error] ") != std::string::npos) {
      if (errors++ < 5) problems.push_back("error in the log: " + line);
    }

  // The first pass ends where the first level of the second pass starts.
  size_t firstPass = run.levels.size();
  for (size_t i = 0; i < run.levels.size(); ++i)
    if (run.levels[i].value("level_loop", 1) >= 2) {
      firstPass = i;
      break;
    }
  long baseline = -1, peak = -1, samples = 0;
  std::ifstream memory(argv[3]);
  for (long levels = 0, kib = 0; memory >> levels >> kib;) {
    if (static_cast<size_t>(levels) < firstPass) continue;
    ++samples;
    if (baseline < 0) baseline = kib;
    peak = std::max(peak, kib);
  }
  const double growth = baseline > 0 ? static_cast<double>(peak - baseline) / static_cast<double>(baseline) : 0.0;
  if (baseline < 0)
    problems.push_back("no memory sample after the first pass (" + std::to_string(firstPass) + " levels)");
  else if (growth > 0.10)
    problems.push_back("memory grew by " + std::to_string(growth * 100.0) + " % after the first pass");

  const auto& s = run.summary;
  std::printf("soak: %zu levels (%d won, %d lost), %.0f game s in %.1f wall s, %lld frames\n", run.levels.size(),
              s.value("wins", 0), s.value("losses", 0), s.value("game_seconds", 0.0), s.value("wall_seconds", 0.0),
              static_cast<long long>(s.value("frames", 0LL)));
  std::printf("soak: first pass %zu levels; resident memory after it %ld KiB, peak afterwards %ld KiB (%+.1f %%, %ld samples)\n",
              firstPass, baseline, peak, growth * 100.0, samples);
  std::printf("soak: %d error line(s) in the log\n", errors);
  for (const auto& p : problems) std::printf("soak: PROBLEM: %s\n", p.c_str());
  std::printf("soak: %s\n", problems.empty() ? "passed" : "FAILED");
  return problems.empty() ? 0 : 1;
}
