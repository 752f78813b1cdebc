// Glyph outlines through FreeType as 8-bit coverage. The engine asks for one
// character at a time, then stamps it into its own canvas as often as it likes.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/font_lookup.h"

namespace tul::platform {

// An 8-bit picture the glyphs are stamped into (rows top-down).
struct GlyphCanvas {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

class GlyphRaster {
 public:
  GlyphRaster();
  ~GlyphRaster();
  GlyphRaster(const GlyphRaster&) = delete;
  GlyphRaster& operator=(const GlyphRaster&) = delete;

  // Makes a face current; a weight of 600 or more emboldens a face that is not
  // bold itself. False when FreeType cannot open the file.
  bool SetFace(const FontFile& file, int weight, bool italic);
  // Em height in pixels of the current face; false without a face or on failure.
  bool SetPixelHeight(int pixels);
  // Line metrics at the current height, in pixels (descender positive).
  int Ascender() const;
  int Descender() const;

  // Advance less the left bearing (the black box and the right bearing), in
  // pixels at the current height; 0 when the character cannot be measured.
  int InkAndRightWidth(char32_t code_point);
  // Rasterises one character for Stamp. False when there is no glyph for it
  // (Stamp then draws nothing).
  bool Render(char32_t code_point);
  // Draws the last rendered character with the top of its line at y (baseline
  // at y + Ascender) and its pen at x: each pixel becomes the larger of itself
  // and coverage x level / 255. Clipped to the canvas.
  void Stamp(GlyphCanvas canvas, int x, int y, uint8_t level) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tul::platform
