// The colour filters of "mono": each turns a pixel's blue, green and red into
// a tinted picture (grey, sepia, negative and five colour casts), in integer
// arithmetic with the luminance a = (151 B + 77 G + 28 R) / 256.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tul {

enum ColourFilter : int { kFilterNone = 0, kFilterGrey = 1, kFilterSepia = 2, kFilterNegative = 5, kFilterLast = 8 };

// Filter `f` (1..8; any other non-zero value is grey) on one pixel's channels.
void FilterPixel(int f, uint8_t& b, uint8_t& g, uint8_t& r);
// Over `count` pixels of `bytes_per_pixel` bytes (3 or 4) stored blue, green,
// red first; a fourth byte is left alone. Filter 0 changes nothing.
void FilterPixels(int f, uint8_t* pixels, size_t count, int bytes_per_pixel);

}  // namespace tul
