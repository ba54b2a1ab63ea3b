#pragma once
// Runs the game program (BF_GAME_BINARY) with arguments and collects what it printed.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct GameRun {
  int status = -1;  // exit status; -1 when it did not exit
  std::string out, err;
};

inline std::string ShellQuoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

/// Runs the game with `args`; its standard output and error go through files in `scratch`.
inline GameRun RunGame(const std::vector<std::string>& args, const std::filesystem::path& scratch) {
  const auto out = scratch / "run.out", err = scratch / "run.err";
  std::string command = ShellQuoted(BF_GAME_BINARY);
  for (const auto& a : args) command += " " + ShellQuoted(a);
  command += " >" + ShellQuoted(out.string()) + " 2>" + ShellQuoted(err.string()) + " </dev/null";
  const int raw = std::system(command.c_str());
  GameRun run;
  if (raw != -1 && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
  run.out = ReadText(out);
  run.err = ReadText(err);
  return run;
}

}  // namespace testsupport
