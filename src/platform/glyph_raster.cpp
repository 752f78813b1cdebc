/*
 * Renders one character at a time with FreeType and keeps a private copy of its coverage for
 * repeated stamping. SetFace must come first, then SetPixelHeight, since choosing a face clears
 * the height and measuring or rendering fails without one. Opened faces stay cached until
 * destruction. Measuring and rendering share one outline loader, so synthetic bold affects both.
 * Stamp reads the copied bitmap but takes the ascender from the current face, so face and height
 * should stay unchanged between Render and Stamp.
 */
#include "platform/glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

namespace tul::platform {

struct GlyphRaster::Impl {
  FT_Library library = nullptr;
  std::map<std::pair<std::string, int>, FT_Face> faces;  // opened once, kept
  FT_Face face = nullptr;
  bool embolden = false;
  bool italic = false;
  int pixel_height = 0;
  // The last rendered glyph.
  std::vector<uint8_t> bitmap;
  int bitmap_w = 0, bitmap_h = 0, left = 0, top = 0;

  // Faces go before the library, because FT_Done_FreeType destroys the faces it still owns and
  // would leave these pointers dangling.
  ~Impl() {
    for (auto& [key, f] : faces) FT_Done_Face(f);
    if (library) FT_Done_FreeType(library);
  }
};

GlyphRaster::GlyphRaster() : impl_(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&impl_->library) != 0) impl_->library = nullptr;
}

GlyphRaster::~GlyphRaster() = default;

bool GlyphRaster::SetFace(const FontFile& file, int weight, bool italic) {
  if (!impl_->library) return false;
  // The index is part of the key because one collection file can hold several faces.
  auto key = std::make_pair(file.path, file.index);
  auto it = impl_->faces.find(key);
  if (it == impl_->faces.end()) {
    FT_Face face = nullptr;
    if (FT_New_Face(impl_->library, file.path.c_str(), file.index, &face) != 0) return false;
    it = impl_->faces.emplace(key, face).first;
  }
  impl_->face = it->second;
  impl_->embolden = weight >= 600 && !(impl_->face->style_flags & FT_STYLE_FLAG_BOLD);
  impl_->italic = italic && !(impl_->face->style_flags & FT_STYLE_FLAG_ITALIC);
  // A cached face may still carry the size and shear of an earlier use, so the height must be set
  // again before drawing.
  impl_->pixel_height = 0;
  return true;
}

bool GlyphRaster::SetPixelHeight(int pixels) {
  if (!impl_->face || pixels <= 0) return false;
  if (FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(pixels)) != 0) return false;
  impl_->pixel_height = pixels;
  // Synthetic italic: the slant of a sheared upright face.
  FT_Matrix shear{0x10000, impl_->italic ? 0x3800 : 0, 0, 0x10000};
  // The matrix is 16.16 fixed point: 0x3800 is 0.21875, so a point 32 pixels above the baseline
  // moves 7 pixels right. It is set for upright text too, which clears a shear left on the shared
  // face.
  FT_Set_Transform(impl_->face, &shear, nullptr);
  return true;
}

int GlyphRaster::Ascender() const {
  // FreeType metrics are in 1/64 pixel and adding 32 rounds to nearest: 880 (13.75 pixels) gives
  // 14.
  return impl_->face && impl_->pixel_height ? static_cast<int>((impl_->face->size->metrics.ascender + 32) >> 6) : 0;
}

int GlyphRaster::Descender() const {
  return impl_->face && impl_->pixel_height ? static_cast<int>((-impl_->face->size->metrics.descender + 32) >> 6)
                                            : 0;
}

namespace {

// Loads the outline of a character, emboldened when asked; false when the face
// has no glyph for it.
bool LoadOutline(FT_Face face, char32_t code_point, bool embolden, int pixel_height) {
  FT_UInt index = FT_Get_Char_Index(face, code_point);
  // Index 0 is the face's missing-glyph box, which is treated as no glyph.
  if (index == 0) return false;
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_BITMAP) != 0) return false;
  if (embolden && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    // Strength is 1/24 of the height but at least one pixel: 64 units at 24 pixels or below, 128
    // at 48. The advance grows equally so that measured widths include the added weight.
    FT_Pos strength = std::max<FT_Pos>(64, pixel_height * 64 / 24);
    FT_Outline_EmboldenXY(&face->glyph->outline, strength, strength);
    face->glyph->metrics.horiAdvance += strength;
  }
  return true;
}

// v x level / 255 without a division (exact for products up to 255 x 255).
inline uint8_t Scale(uint8_t v, uint8_t level) {
  auto m = static_cast<uint16_t>(v * level);
  // For 255 x 128, m is 32640 and (32640 + 1 + 127) >> 8 gives 128.
  return static_cast<uint8_t>((m + 1 + (m >> 8)) >> 8);
}

}  // namespace

int GlyphRaster::InkAndRightWidth(char32_t code_point) {
  if (!impl_->face || !impl_->pixel_height) return 0;
  if (!LoadOutline(impl_->face, code_point, impl_->embolden, impl_->pixel_height)) return 0;
  const FT_Glyph_Metrics& m = impl_->face->glyph->metrics;
  // An advance of 1280 and a bearing of 96 leave 1184 units, 18.5 pixels, rounded to 19.
  return std::max(0, static_cast<int>((m.horiAdvance - m.horiBearingX + 32) >> 6));
}

bool GlyphRaster::Render(char32_t code_point) {
  Impl& s = *impl_;
  // Emptied first, so after a failed render Stamp has no rows to draw.
  s.bitmap_w = s.bitmap_h = 0;
  if (!s.face || !s.pixel_height) return false;
  if (!LoadOutline(s.face, code_point, s.embolden, s.pixel_height)) return false;
  if (FT_Render_Glyph(s.face->glyph, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bm = s.face->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY) return false;
  s.bitmap_w = static_cast<int>(bm.width);
  s.bitmap_h = static_cast<int>(bm.rows);
  s.left = s.face->glyph->bitmap_left;
  s.top = s.face->glyph->bitmap_top;
  // The copy is needed because the next glyph load, even for measuring, overwrites FreeType's
  // slot. Rows are packed here, while the source steps by its own pitch.
  s.bitmap.resize(static_cast<size_t>(s.bitmap_w) * s.bitmap_h);
  for (int r = 0; r < s.bitmap_h; ++r) {
    const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
    std::copy(src, src + s.bitmap_w, s.bitmap.begin() + static_cast<ptrdiff_t>(r) * s.bitmap_w);
  }
  return true;
}

void GlyphRaster::Stamp(GlyphCanvas canvas, int x, int y, uint8_t level) const {
  const Impl& s = *impl_;
  int x0 = x + s.left;
  int y0 = y + Ascender() - s.top;
  // Clipping is in bitmap columns: with x0 = -3, a 20-wide bitmap and a 10-wide canvas, columns 3
  // to 12 land on pixels 0 to 9.
  int c0 = std::max(0, -x0), c1 = std::min(s.bitmap_w, canvas.width - x0);
  int r0 = std::max(0, -y0), r1 = std::min(s.bitmap_h, canvas.height - y0);
  for (int r = r0; r < r1; ++r) {
    const uint8_t* src = s.bitmap.data() + static_cast<ptrdiff_t>(r) * s.bitmap_w;
    uint8_t* dst = canvas.pixels + static_cast<ptrdiff_t>(y0 + r) * canvas.stride + x0;
    // Blocks of a fixed length let the compiler use vector instructions.
    int c = c0;
    for (; c + 16 <= c1; c += 16) {
      uint8_t in[16], out[16];
      std::copy(src + c, src + c + 16, in);
      std::copy(dst + c, dst + c + 16, out);
      for (int k = 0; k < 16; ++k) out[k] = std::max(out[k], Scale(in[k], level));
      std::copy(out, out + 16, dst + c);
    }
    // Finishes the columns left after the blocks of 16, such as the last 4 of 20.
    for (; c < c1; ++c) dst[c] = std::max(dst[c], Scale(src[c], level));
  }
}

}  // namespace tul::platform
