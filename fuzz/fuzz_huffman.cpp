// The Huffman decoder on arbitrary bytes; whatever it accepts must survive a
// round trip through the encoder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "resources/huffman.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A single-leaf tree repeats its byte for any stated length; keep those small.
  auto out = tul::HuffmanDecode(data, size, size_t{1} << 20);
  if (!out) return 0;
  auto packed = tul::HuffmanEncode(out->data(), out->size());
  auto back = tul::HuffmanDecode(packed.data(), packed.size(), size_t{1} << 20);
  if (!back || *back != *out) std::abort();
  return 0;
}
