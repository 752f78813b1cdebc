// The tools' PNG reader on arbitrary bytes.
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/png_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path path = tul::fuzz::ScratchDir("png") / "in.png";
  tul::fuzz::WriteBytes(path, data, size);
  tul::platform::RgbaImage image;
  std::string error;
  // A successful read must give exactly four bytes per pixel, 24 for a 2 by 3 image; each side is
  // cast before multiplying so the product is formed in size_t.
  if (tul::platform::ReadPng(path, image, error) &&
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    __builtin_trap();
  }
  return 0;
}
