// The global-variable file reader on arbitrary bytes; what it reads must
// survive a write and a second read.
#include <cstdlib>

#include "persistence/global_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tul::persistence;
  std::vector<GlobalRecord> first = DecodeGlobalRecords({data, size});
  // A name holding the scramble byte cannot be written back.
  std::erase_if(first, [](const GlobalRecord& r) {
    return r.name.find(static_cast<char>(kGlobalNameScramble)) != std::string::npos;
  });
  if (DecodeGlobalRecords(EncodeGlobalRecords(first)) != first) std::abort();
  return 0;
}
