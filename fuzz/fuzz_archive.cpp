// Archive header and index reader on arbitrary bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tul-fuzz-arc-" + std::to_string(getpid()));
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  tul::CArc arc;
  if (arc.Open(path)) {
    std::vector<uint8_t> out;
    for (int i = 0; i < arc.Count() && i < 64; ++i) {
      std::string name = arc.Entry(i).name;
      arc.Find(name);
      if (arc.Entry(i).size < (1u << 20)) arc.ReadEntry(name, out);
    }
    arc.Find("missing.bmp");
  }
  return 0;
}
