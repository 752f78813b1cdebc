// Writers of the engine's picture files, for the author tools, the demo game's
// generator and the built-in pictures. What they write the loaders read back
// exactly (pixels of alpha 0 become transparent black in the alpha-run forms).
#pragma once

#include <cstdint>
#include <vector>

#include "resources/picture_format.h"

namespace tul {

// Pixel arguments are top-down rows without padding: 4 bytes per pixel
// (blue, green, red, alpha) or 1 index byte per pixel. Palettes hold 256
// entries of blue, green, red and a zero byte.

// Standard bottom-up BMP files, rows padded to 4 bytes, pixel data right
// after the headers (and the palette).
std::vector<uint8_t> WriteBmp8(int width, int height, const uint8_t* palette, const uint8_t* index);
std::vector<uint8_t> WriteBmp24(int width, int height, const uint8_t* bgra);
std::vector<uint8_t> WriteAlphaRun32(int width, int height, const uint8_t* bgra);
std::vector<uint8_t> WriteAlphaRun248(int width, int height, const uint8_t* palette,
                                      const uint8_t* index, const uint8_t* alpha);

// An 8-bit mask without a palette, its rows top-down straight after the
// headers: the form a screen copies into its mask surface byte for byte.
std::vector<uint8_t> WriteRawMask(int width, int height, const uint8_t* index);

struct AbmFrameInput {
  AbmFrameRect rect;          // type 2 only: the frame's place and group byte
  std::vector<uint8_t> bgra;  // rect size for type 2, the picture size otherwise
};

struct AbmInput {
  int type = kAbmType3;
  int width = 0, height = 0;
  std::vector<AbmFrameInput> frames;
  std::vector<AbmSequence> sequences;
};

// A multi-frame file; empty when the frames do not match the type and size.
std::vector<uint8_t> WriteAbm(const AbmInput& in);

}  // namespace tul
