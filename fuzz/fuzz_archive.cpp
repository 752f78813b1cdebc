// Archive header and index reader on arbitrary bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "resources/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path path = tul::fuzz::ScratchDir("arc") / "IN.AOS";
  tul::fuzz::WriteBytes(path, data, size);
  tul::CArc arc;
  if (arc.Open(path)) {
    std::vector<uint8_t> out;
    // At most 64 entries are tried, however many Count() reports.
    for (int i = 0; i < arc.Count() && i < 64; ++i) {
      std::string name = arc.Entry(i).name;
      arc.Find(name);
      // An entry stating 1 MiB (1u << 20) or more is looked up but not read, so a tiny input
      // cannot demand a huge output.
      if (arc.Entry(i).size < (1u << 20)) arc.ReadEntry(name, out);
    }
    arc.Find("missing.bmp");
  }
  return 0;
}
