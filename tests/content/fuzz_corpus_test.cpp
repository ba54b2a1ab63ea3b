// The fuzz corpus and every crash the fuzzer ever found (fuzz/regressions/), fed to their readers
// again: nothing crashes, what is meant to load loads, and every refusal reads
// "file:line: field: reason".

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "fuzz/readers.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(FuzzCorpusTest, EveryKeptInputIsReadOrRefusedWithFileLineAndField) {
  const std::regex format(R"(^[^:]+:[0-9]+: [^:]+: .+)");
  int fed = 0;
  for (fuzzing::Reader reader : fuzzing::AllReaders()) {
    for (const char* folder : {"corpus", "regressions"}) {
      const fs::path dir = fs::path(BF_SOURCE_DIR) / "fuzz" / folder / fuzzing::NameOf(reader);
      std::error_code ec;
      if (!fs::is_directory(dir, ec)) continue;
      for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(std::string(fuzzing::NameOf(reader)) + "/" + name);
        const auto refusal = fuzzing::Feed(reader, Contents(entry.path()));
        ++fed;
        if (name.rfind("good-", 0) == 0) {
          EXPECT_FALSE(refusal.has_value()) << *refusal;
        } else if (refusal) {
          EXPECT_TRUE(std::regex_search(*refusal, format)) << *refusal;
        }
      }
    }
  }
  EXPECT_GE(fed, 12) << "the corpus is missing";
}

}  // namespace
