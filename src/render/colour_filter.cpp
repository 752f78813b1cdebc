/*
 * Tints pixels in place: FilterPixels steps through one unbroken run and hands each pixel's first
 * three bytes by reference to FilterPixel. Row padding is not skipped, so padded rows need a call
 * each.
 */
#include "render/colour_filter.h"

namespace tul {
namespace {

uint8_t U8(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void FilterPixel(int f, uint8_t& b8, uint8_t& g8, uint8_t& r8) {
  int b = b8, g = g8, r = r8;
  // Blue carries the large weight and red the small one.
  const int a = (151 * b + 77 * g + 28 * r) / 256;
  switch (f) {
    case 2:
      // White has a = 255 and becomes b = 255 - 55 = 200, g = 255 - 7 = 248, r = 255.
      b = a - a * 56 / 256, g = a - a / 32, r = a + (765 - 3 * a) / 16;
      break;
    case 3:
      b -= b * 51 / 256, g -= g * 51 / 256;
      break;
    case 4:
      // The lift shrinks as blue grows: 0 becomes 31, 255 stays 255.
      g -= g / 4, r -= r / 4, b += 31 - b / 8;
      break;
    case 5:
      b = 255 - b, g = 255 - g, r = 255 - r;
      break;
    case 6:
      g -= g * 80 / 256, r += (765 - 3 * r) / 8;
      break;
    case 7:
      b -= b * 96 / 256, r -= r * 96 / 256, g += 31 - g / 8;
      break;
    case 8:
      b -= 3 * b / 4, g -= 3 * g / 4, r += 31 - r / 8;
      break;
    default:
      b = g = r = a;
      break;
  }
  b8 = U8(b), g8 = U8(g), r8 = U8(r);
}

void FilterPixels(int f, uint8_t* pixels, size_t count, int bytes_per_pixel) {
  if (f == kFilterNone || pixels == nullptr || bytes_per_pixel < 3) return;
  for (size_t i = 0; i < count; ++i, pixels += bytes_per_pixel) FilterPixel(f, pixels[0], pixels[1], pixels[2]);
}

}  // namespace tul
