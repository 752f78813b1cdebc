#include "render/picture_glyphs.h"

#include <cstring>

namespace tul {

namespace {

// Inside the heart curve (x^2 + y^2 - 1)^3 - x^2 y^3 <= 0, y pointing up; it
// spans about x -1.14..1.14 and y -1..1.25.
bool InHeart(double x, double y) {
  double a = x * x + y * y - 1.0;
  return a * a * a - x * x * y * y * y <= 0.0;
}

// One heart of the given size (in heart units per pixel) centred at (cx, cy)
// in pixels; true when the picture point (px, py) is inside.
struct Heart {
  double cx, cy, scale;
  bool Contains(double px, double py, double grow = 1.0) const {
    return InHeart((px - cx) * scale / grow, (cy - py) * scale / grow);
  }
};

// Coverage from 4 x 4 samples per pixel.
template <typename Inside>
PictureGlyphMask Draw(Inside inside) {
  PictureGlyphMask mask{};
  for (int y = 0; y < kPictureGlyphSize; ++y) {
    for (int x = 0; x < kPictureGlyphSize; ++x) {
      int hits = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
      mask[static_cast<size_t>(y * kPictureGlyphSize + x)] = static_cast<uint8_t>(hits * 255 / 16);
    }
  }
  return mask;
}

PictureGlyphMask DrawHeart() {
  Heart heart{44.0, 48.0, 1.18 / 40.0};
  return Draw([&](double x, double y) { return heart.Contains(x, y); });
}

// A small heart behind a larger one, parted from it by a thin gap.
PictureGlyphMask DrawDoubleHeart() {
  Heart back{30.0, 34.0, 1.18 / 26.0};
  Heart front{52.0, 52.0, 1.18 / 32.0};
  return Draw([&](double x, double y) {
    return front.Contains(x, y) || (back.Contains(x, y) && !front.Contains(x, y, 1.16));
  });
}

}  // namespace

const PictureGlyphMask* PictureGlyphByName(const char* name) {
  static const PictureGlyphMask kHeart = DrawHeart();
  static const PictureGlyphMask kDoubleHeart = DrawDoubleHeart();
  if (std::strcmp(name, "FONT00") == 0) return &kHeart;
  if (std::strcmp(name, "FONT01") == 0) return &kDoubleHeart;
  return nullptr;
}

}  // namespace tul
