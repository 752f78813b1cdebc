// The RIFF WAVE reader over arbitrary bytes: open, find the data, read it all, twice.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "media/wave_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  std::FILE* f = fmemopen(copy.data(), copy.size(), "rb");
  if (!f) return 0;
  tul::CWaveReader reader;
  if (!reader.Open(f)) return 0;
  (void)reader.Format().Playable();
  uint8_t buf[4096];
  for (int pass = 0; pass < 2 && reader.StartData(); ++pass) {
    while (reader.Read(buf, sizeof buf) > 0) {
    }
  }
  return 0;
}
