// The system file reader on arbitrary bytes; what it reads must write back
// to a record that reads the same.
#include <cstdlib>

#include "persistence/system_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tul::persistence;
  tul::SystemSettings first;
  DecodeSystemRecord({data, size}, first);
  std::vector<uint8_t> record = EncodeSystemRecord(first);
  if (record.size() != kSystemRecordBytes) std::abort();
  tul::SystemSettings second;
  DecodeSystemRecord(record, second);
  if (EncodeSystemRecord(second) != record) std::abort();
  return 0;
}
