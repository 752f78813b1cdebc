/*
 * Prepares what the modes draw with: surfaces of a given size, pictures read into them, a text
 * font for a limited scope and blits with a colour tint. A surface has to be created before a
 * loader is called, because the loaders compare the file with the buffer they fill. Both tint
 * operations share one clipped pixel loop and differ in how they use the source alpha.
 */
#include "modes/mode_pictures.h"

#include <algorithm>
#include <string>

#include "platform/show_message.h"
#include "render/blend.h"
#include "resources/picture_decode.h"
#include "resources/picture_format.h"
#include "resources/picture_loader.h"

namespace tul {

bool CreateModeSurface(ModeContext& engine, CBuffer& out, int w, int h, std::string_view surface_name, int bits) {
  // A buffer that already fits is kept with its old pixels, so the caller has to overwrite them.
  if (out.Width() == w && out.Height() == h && out.Bits() == bits) return true;
  if (out.Create(kBufferHeap, w, h, &engine.use_mmx, bits) == 0) return true;
  ShowBox(engine.host, Caption::kSurface, std::string(surface_name) + Sjis(" の作成に失敗しました。"));
  return false;
}

bool LoadModeBackground(ModeContext& engine, std::string_view name, CBuffer& out) {
  auto bytes = ReadPictureFile(engine, name);
  if (!bytes) return false;
  auto h = ReadPictureHeader(bytes->data(), bytes->size());
  // Size and depth are compared before the conversion, so a picture refused for either leaves
  // `out` untouched.
  const bool usable = h && h->width == out.Width() && h->height == out.Height() &&
                      (h->bit_count == kIndexed8 || h->bit_count == kTrueColour24) &&
                      ConvertPictureToBuffer(bytes->data(), bytes->size(), out);
  if (!usable) ShowBadPictureMessage(engine, name);
  return usable;
}

bool LoadModeSheet(ModeContext& engine, std::string_view name, CBuffer& out) {
  auto bytes = ReadPictureFile(engine, name);
  if (!bytes) return false;
  // The decoder refuses another size or encoding itself.
  if (DecodeAlphaRun(bytes->data(), bytes->size(), out)) return true;
  ShowBadPictureMessage(engine, name);
  return false;
}

ModeFont::ModeFont(CAntiFont& font, int height, std::string_view face) : font_(font), had_font_(font.Current() != nullptr) {
  // A copy, since SetFont below replaces the font that Current() describes.
  if (had_font_) saved_ = *font.Current();
  FontDesc desc;
  desc.height = height;
  desc.weight = 400;
  desc.face = std::string(face);
  font_.SetFont(desc);
}

ModeFont::~ModeFont() {
  if (had_font_) font_.SetFont(saved_);
}

namespace {

struct Tint {
  int channel[3];  // target blue, green, red
  int strength;
};

Tint Unpack(uint32_t tint) {
  return {{static_cast<int>((tint >> 16) & 0xFF), static_cast<int>((tint >> 8) & 0xFF), static_cast<int>(tint & 0xFF)},
          static_cast<int>(tint >> 24)};
}

// Rounding down matters for falling channels: c = 5, t = 0, s = 128 gives num = -640, so -(895 /
// 256) = -3 and the result 2, where plain division would give 3.
int Tinted(int c, int t, int s) {
  // floor of a possibly negative quotient
  const int num = s * (t - c);
  return c + (num >= 0 ? num / 256 : -((-num + 255) / 256));
}

template <typename PixelFn>
void ForEachPixel(CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy, PixelFn fn) {
  // The loop reads its area back from `a` after clipping. Its steps of 4 bytes need 32-bit buffers
  // on both sides.
  BlitArea a{x, y, sx, sy, w, h};
  if (!ClipBlit(dst, src, a)) return;
  for (int row = 0; row < a.h; ++row) {
    uint8_t* d = dst.Row(a.dy + row) + static_cast<size_t>(a.dx) * 4;
    const uint8_t* s = src.Row(a.sy + row) + static_cast<size_t>(a.sx) * 4;
    for (int i = 0; i < a.w; ++i, d += 4, s += 4) fn(d, s);
  }
}

}  // namespace

void TintCopy(CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy, uint32_t tint) {
  const Tint t = Unpack(tint);
  ForEachPixel(dst, x, y, w, h, src, sx, sy, [&](uint8_t* d, const uint8_t* s) {
    for (int k = 0; k < 3; ++k) d[k] = static_cast<uint8_t>(Tinted(s[k], t.channel[k], t.strength));
    d[3] = s[3];
  });
}

void TintBlend(CBuffer& dst, int x, int y, int w, int h, const CBuffer& src, int sx, int sy, uint32_t tint) {
  const Tint t = Unpack(tint);
  ForEachPixel(dst, x, y, w, h, src, sx, sy, [&](uint8_t* d, const uint8_t* s) {
    const int alpha = s[3];
    for (int k = 0; k < 3; ++k) {
      const int c = Tinted(s[k], t.channel[k], t.strength);
      const int num = (c - d[k]) * alpha;
      // Alpha 0 leaves the colour as it was; alpha 255 raises 0 towards 255 only to 254, as the
      // divisor is 256.
      d[k] = static_cast<uint8_t>(d[k] + (num >= 0 ? num / 256 : -((-num + 255) / 256)));
    }
    d[3] = static_cast<uint8_t>(alpha);
  });
}

}  // namespace tul
