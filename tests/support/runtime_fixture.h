#pragma once
// A fresh runtime for every test, on the simulated clock, with its save folder in a temporary
// directory that is removed afterwards.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace testsupport {

std::filesystem::path MakeTempDir(const std::string& prefix);

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  /// Tear down and start again with the same save folder (a restart of the game).
  void Restart();

  engine::Runtime& Rt() { return *runtime; }
  engine::Scene& GetScene() { return runtime->GetScene(); }
  engine::GameObject& Make(const std::string& name, engine::Transform* parent = nullptr) {
    return GetScene().CreateObject(name, parent);
  }
  void Frames(int n) { runtime->RunFrames(n); }

  /// Options for the runtime SetUp creates; change them in the test's constructor.
  engine::RuntimeOptions options;
  std::filesystem::path saveDir;
  std::unique_ptr<engine::Runtime> runtime;
};

/// Records every log line written while it lives.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& Lines() const { return _lines; }
  /// How many lines contain `text`.
  int Count(const std::string& text) const;

 private:
  int _id;
  std::vector<std::string> _lines;
};

}  // namespace testsupport
