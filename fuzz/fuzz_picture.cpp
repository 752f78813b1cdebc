// Every picture decoder on arbitrary bytes: the scene loader's decoding (with
// and without the mask stretch and the indexed expansion), the alpha-run and
// buffer conversions, the modes' parts pictures, and .cmp expansion first
// when the input is taken as compressed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/huffman.h"
#include "resources/picture_decode.h"

namespace {

// Large but valid pictures only cost time; keep the fuzzer on the parsing.
constexpr size_t kMaxPixels = size_t{1} << 22;

void DecodeAll(const uint8_t* data, size_t size) {
  auto h = tul::ReadPictureHeader(data, size);
  if (!h) return;
  const size_t frames = h->frames > 0 ? static_cast<size_t>(h->frames) : 1;
  if (static_cast<size_t>(h->width) * static_cast<size_t>(h->height) * frames > kMaxPixels) return;
  for (int flags = 0; flags < 4; ++flags) {
    tul::PictureRecord record;
    tul::DecodePictureInto(record, data, size, flags & 1, flags & 2);
    // A second load into the same record exercises the block reuse.
    tul::DecodePictureInto(record, data, size, flags & 1, flags & 2);
  }
  tul::CBuffer buffer;
  if (buffer.Create(tul::kBufferHeap, h->width, h->height, nullptr) == 0) {
    tul::DecodeAlphaRun(data, size, buffer);
    tul::ConvertPictureToBuffer(data, size, buffer);
  }
  tul::PartsPicture parts;
  tul::DecodePartsPicture(parts, std::vector<uint8_t>(data, data + size), nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses: the picture file itself, or its .cmp form.
  if (data[0] & 1) {
    auto expanded = tul::HuffmanDecode(data + 1, size - 1, size_t{1} << 24);
    if (expanded) DecodeAll(expanded->data(), expanded->size());
  } else {
    DecodeAll(data + 1, size - 1);
  }
  return 0;
}
