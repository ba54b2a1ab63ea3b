// One libFuzzer target: FUZZ_READER names the reader (built once per reader by fuzz/CMakeLists.txt).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/core/log.h"
#include "fuzz/readers.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetConsoleLevel(engine::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)fuzzing::Feed(fuzzing::Reader::FUZZ_READER, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
