// The pictures of the program modes and the two tint operations that darken
// or colour them. A mode's picture has one exact size; a file of another size
// or encoding is refused with the loader's message, a missing one silently
// (the mode then ends with -1 without drawing).
#pragma once

#include <cstdint>
#include <string_view>

#include "modes/mode_context.h"
#include "render/anti_font.h"
#include "render/buffer.h"

namespace tul {

// Creates `out` at w x h (32-bit, or 8 for a mask) and reports the mode
// surface's message when that fails ("NAME の作成に失敗しました。", caption "メッセージ").
bool CreateModeSurface(ModeContext& engine, CBuffer& out, int w, int h, std::string_view surface_name, int bits = 32);

// A 1280x720 background (8 or 24 bits) into `out`, a buffer of that size.
bool LoadModeBackground(ModeContext& engine, std::string_view name, CBuffer& out);
// An alpha-run parts sheet (32 or 248 bits) of exactly out's size into `out`.
bool LoadModeSheet(ModeContext& engine, std::string_view name, CBuffer& out);

// Tints are packed: red bits 0-7, green 8-15, blue 16-23, strength s 24-31.
// Each colour channel c becomes c + floor(s * (t - c) / 256) towards the
// target channel t. TintCopy keeps the source alpha; TintBlend blends the
// tinted pixel over the destination with it (alpha := the source's). Clipped
// as CopyRect is.
void TintCopy(CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy, uint32_t tint);
void TintBlend(CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy, uint32_t tint);

// The modes' font ("ＭＳ ゴシック", or another face, at a height) current while
// the object lives; the font before it is made current again afterwards.
class ModeFont {
 public:
  ModeFont(CAntiFont& font, int height, std::string_view face = kDefaultFontFace);
  ~ModeFont();
  ModeFont(const ModeFont&) = delete;
  ModeFont& operator=(const ModeFont&) = delete;

 private:
  CAntiFont& font_;
  bool had_font_;
  FontDesc saved_;
};

}  // namespace tul
