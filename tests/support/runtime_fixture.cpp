/*
 * Gives each test an engine runtime on its own temporary save directory, removed afterwards, and
 * collects log lines for tests to count.
 */
#include "runtime_fixture.h"

#include <random>

namespace testsupport {

std::filesystem::path MakeTempDir(const std::string& prefix) {
  std::random_device rd;
  auto dir = std::filesystem::temp_directory_path() / (prefix + "-" + std::to_string(rd()) + std::to_string(rd()));
  std::filesystem::create_directories(dir);
  return dir;
}

void RuntimeTest::SetUp() {
  saveDir = MakeTempDir("bf-test");
  options.saveDir = saveDir;
  options.logToFile = false;
  engine::Log::SetConsoleLevel(engine::LogLevel::Warning);
  runtime = std::make_unique<engine::Runtime>(options);
}

void RuntimeTest::TearDown() {
  // The runtime goes first, so nothing still uses the directory when it is deleted.
  runtime.reset();
  std::error_code ec;
  std::filesystem::remove_all(saveDir, ec);
}

void RuntimeTest::Restart() {
  // Destroyed before its successor is built, so the two never share the save directory; the saved
  // files stay for the new one.
  runtime.reset();
  runtime = std::make_unique<engine::Runtime>(options);
}

LogCapture::LogCapture() {
  // The sink holds `this`, so the destructor must remove it.
  _id = engine::Log::AddSink([this](engine::LogLevel, std::string_view line) { _lines.emplace_back(line); });
}

LogCapture::~LogCapture() { engine::Log::RemoveSink(_id); }

int LogCapture::Count(const std::string& text) const {
  int n = 0;
  for (const auto& l : _lines)
    if (l.find(text) != std::string::npos) ++n;
  return n;
}

}  // namespace testsupport
