// The fuzz corpus and every crash the fuzzer ever found (fuzz/regressions/), fed to their readers
// again: nothing crashes, what is meant to load loads, and every refusal reads
// "file:line: field: reason".

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "fuzz/readers.h"

namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// "file:line: field: reason", each part non-empty and the line a number. (Not std::regex: GCC 12
// warns falsely inside its automaton at -O1.)
bool HasRefusalForm(const std::string& text) {
  const size_t fileEnd = text.find(':');
  if (fileEnd == std::string::npos || fileEnd == 0) return false;
  size_t i = fileEnd + 1;
  const size_t digits = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  if (i == digits || text.compare(i, 2, ": ") != 0) return false;
  const size_t field = i + 2;
  const size_t fieldEnd = text.find(": ", field);
  if (fieldEnd == std::string::npos || fieldEnd == field || text.find(':', field) < fieldEnd) return false;
  return fieldEnd + 2 < text.size();
}

TEST(FuzzCorpusTest, EveryKeptInputIsReadOrRefusedWithFileLineAndField) {
  for (const char* bad : {"", "file", "file:x: f: r", "file:3 f: r", "file:3: : r", "file:3: f: ", "file:3: a:b: r"})
    EXPECT_FALSE(HasRefusalForm(bad)) << bad;
  EXPECT_TRUE(HasRefusalForm("levels/a.txt:3: map: unknown cell"));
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
          EXPECT_TRUE(HasRefusalForm(*refusal)) << *refusal;
        }
      }
    }
  }
  EXPECT_GE(fed, 12) << "the corpus is missing";
}

}  // namespace
