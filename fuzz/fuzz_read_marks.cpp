// The read-mark file reader on arbitrary bytes; what it reads must survive a
// write and a second read.
#include <cstdlib>

#include "persistence/read_marks_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tul::persistence;
  std::vector<ReadMarkRecord> first = DecodeReadMarks({data, size});
  if (DecodeReadMarks(EncodeReadMarks(first)) != first) std::abort();
  return 0;
}
