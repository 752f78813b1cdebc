// The two picture glyphs text can embed ("@0" a heart, "@1" a double heart):
// 88x88 8-bit coverage masks drawn in code, rows top-down.
#pragma once

#include <array>
#include <cstdint>

namespace tul {

constexpr int kPictureGlyphSize = 88;
using PictureGlyphMask = std::array<uint8_t, kPictureGlyphSize * kPictureGlyphSize>;

// "FONT00" for 0, "FONT01" for 1; nothing for any other name.
const PictureGlyphMask* PictureGlyphByName(const char* name);

}  // namespace tul
