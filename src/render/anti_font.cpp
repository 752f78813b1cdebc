#include "render/anti_font.h"

#include "platform/show_message.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "platform/text_codec.h"
#include "render/blend.h"
#include "render/picture_glyphs.h"
#include "render/scale.h"

namespace tul {

namespace {

constexpr uint32_t kMeasureBar = 0x815C;   // ―
constexpr uint32_t kMeasureKana = 0x82A0;  // あ
constexpr const char kMeiryoSjis[] = "\x83\x81\x83\x43\x83\x8a\x83\x49";  // メイリオ

char32_t DecodeFirstUtf8(const std::string& s) {
  if (s.empty()) return 0;
  auto b = [&](size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  unsigned c = b(0);
  if (c < 0x80) return c;
  if ((c & 0xE0) == 0xC0) return ((c & 0x1F) << 6) | (b(1) & 0x3F);
  if ((c & 0xF0) == 0xE0) return ((c & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((c & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

// Text becomes Unicode only here, at the glyph lookup.
char32_t CodePointOf(uint32_t key) {
  std::string bytes;
  if (key > 0xFF) bytes.push_back(static_cast<char>(key >> 8));
  bytes.push_back(static_cast<char>(key & 0xFF));
  return DecodeFirstUtf8(platform::Cp932ToUtf8(bytes));
}

// Vertical correction of a few full-width letters that sit low in メイリオ.
int MeiryoLetterShift(uint32_t key) {
  switch (key) {
    case 0x8270: case 0x8290: case 0x8291: case 0x8299: return 4;
    case 0x8287: return 8;
    case 0x828A: return 9;
    default: return 0;
  }
}

}  // namespace

uint32_t CharacterKey(std::string_view text, size_t pos, int& length, bool picture_glyphs) {
  length = 0;
  if (pos >= text.size()) return 0;
  auto b0 = static_cast<unsigned char>(text[pos]);
  if (platform::IsSjisLead(b0)) {
    if (pos + 1 >= text.size()) return 0;
    length = 2;
    return b0 * 256u + static_cast<unsigned char>(text[pos + 1]);
  }
  if (picture_glyphs && b0 == '@' && pos + 1 < text.size() && text[pos + 1] >= '0' && text[pos + 1] <= '9') {
    length = 2;
    return kPictureGlyphKey + static_cast<unsigned char>(text[pos + 1]);
  }
  length = 1;
  return b0;
}

size_t CAntiFont::CacheKeyHash::operator()(const CacheKey& k) const {
  size_t h = std::hash<std::string>()(k.face);
  h ^= (static_cast<size_t>(k.key) << 20) ^ (static_cast<size_t>(k.height) << 8) ^
       (static_cast<size_t>(k.weight) << 40) ^ (k.italic ? 1u : 0u);
  return h;
}

CAntiFont::CAntiFont(platform::Host& host)
    : host_(host), canvas_(static_cast<size_t>(kCanvasSize) * kCanvasSize, 0) {}

bool CAntiFont::SameFont(const FontDesc& d) const {
  const FontDesc& c = desc_;
  return std::abs(d.height) * 4 == std::abs(c.height) && platform::FaceNamesEqual(d.face, c.face) &&
         d.width == c.width && d.escapement == c.escapement && d.orientation == c.orientation &&
         d.weight == c.weight && d.italic == c.italic && d.underline == c.underline &&
         d.strike_out == c.strike_out && d.char_set == c.char_set && d.out_precision == c.out_precision &&
         d.clip_precision == c.clip_precision && d.quality == c.quality &&
         d.pitch_and_family == c.pitch_and_family;
}

void CAntiFont::SetFont(const FontDesc& desc) {
  if (has_font_ && SameFont(desc)) return;
  int height = std::abs(desc.height);
  if (height > kMaxHeight) {
    ShowBox(host_, Caption::kFontClass,
            platform::Utf8ToCp932("設定するフォントのポイント数が文字描画バッファのサイズ以上の"
                                  "ポイント数です。\nポイント数を小さくしてください。"));
    height = kMaxHeight;
  }
  given_ = desc;
  given_.height = desc.height < 0 ? -height : height;
  desc_ = desc;
  desc_.height = -4 * height;
  folded_face_ = platform::FoldFaceName(desc.face);
  meiryo_ = platform::FaceNamesEqual(desc.face, kMeiryoSjis);
  has_font_ = true;
  ++fonts_made_;

  auto file = fonts_.Resolve(desc.face);
  file_ = file.value_or(platform::FontFile{});
  bool face_ok = file && raster_.SetFace(*file, desc.weight, desc.italic != 0);
  glyph_height_ = height;
  cell_width_ = face_ok && raster_.SetPixelHeight(height) ? MeasureCellWidth() : 0;
  if (cell_width_ < glyph_height_) cell_width_ = glyph_height_ + 1;
  // The reduction reads four canvas columns per cell column: a wider cell
  // would read past the canvas.
  cell_width_ = std::min(cell_width_, kCanvasSize / 4);
  descent_4x_ = face_ok && raster_.SetPixelHeight(4 * height) ? raster_.Descender() : 0;
}

int CAntiFont::MeasureCellWidth() {
  return std::max(raster_.InkAndRightWidth(CodePointOf(kMeasureBar)),
                  raster_.InkAndRightWidth(CodePointOf(kMeasureKana)));
}

int CAntiFont::GetGlyph(GlyphMetrics& record, uint32_t key, const uint8_t** cell) {
  *cell = nullptr;
  if (!has_font_ || glyph_height_ <= 0) return 0;
  CacheKey ck{key, glyph_height_, desc_.weight, desc_.italic != 0, folded_face_};
  auto hit = cache_.find(ck);
  if (hit != cache_.end()) {
    record = hit->second.metrics;
    *cell = hit->second.cell.data();
    return static_cast<int>(hit->second.cell.size());
  }
  if (cache_bytes_ > kCacheBudget) ClearGlyphCache();
  size_t size = static_cast<size_t>((glyph_height_ + 7) & ~7) * static_cast<size_t>(RowBytes());
  CacheEntry entry{record, std::vector<uint8_t>(size, 0)};
  Rasterise(key, entry.cell.data());
  auto placed = cache_.emplace(std::move(ck), std::move(entry)).first;
  cache_bytes_ += size;
  *cell = placed->second.cell.data();
  return static_cast<int>(size);
}

void CAntiFont::ClearGlyphCache() {
  cache_.clear();
  cache_bytes_ = 0;
}

void CAntiFont::Rasterise(uint32_t key, uint8_t* cell) {
  std::fill(canvas_.begin(), canvas_.end(), 0);
  if ((key & 0xFF00) == kPictureGlyphKey) {
    DrawPictureGlyph(key);
  } else {
    DrawTextGlyph(key);
  }
  ReduceCanvas(canvas_.data(), kCanvasSize, glyph_height_, cell_width_, cell);
}

// The mask stretched to the 4x cell as grey (MaskToGrey) and alpha-blitted: a
// half-bright copy shifted left, one shifted up, then the full one on top.
void CAntiFont::DrawPictureGlyph(uint32_t key) {
  const PictureGlyphMask* mask = PictureGlyphByName((key & 0xFF) == '1' ? "FONT01" : "FONT00");
  if (!mask) return;
  const int size = std::min(4 * glyph_height_, kCanvasSize);
  PictureGlyphMask bits = *mask;
  CBuffer source, grey, canvas;
  source.InitView(kPictureGlyphSize, 8, kPictureGlyphSize, bits.data());
  if (grey.Create(kBufferHeap, size, size, nullptr) != 0 ||
      canvas.Create(kBufferHeap, kCanvasSize, kCanvasSize, nullptr) != 0) {
    return;
  }
  MaskToGrey(grey, source, 0.5);
  AlphaBlit(canvas, -2, 0, size, size, grey, 0, 0);
  AlphaBlit(canvas, 0, -2, size, size, grey, 0, 0);
  MaskToGrey(grey, source, 1.0);
  AlphaBlit(canvas, 0, 0, size, size, grey, 0, 0);
  // The reduction reads one channel: red, as the text passes leave it.
  for (int y = 0; y < kCanvasSize; ++y) {
    const uint8_t* row = canvas.Row(y);
    for (int x = 0; x < kCanvasSize; ++x) canvas_[static_cast<size_t>(y * kCanvasSize + x)] = row[x * 4 + 2];
  }
}

// Three passes of the character: grey left, grey above, white on top.
void CAntiFont::DrawTextGlyph(uint32_t key) {
  if (!raster_.Render(CodePointOf(key))) return;
  int e = 0, d = 0;
  if (meiryo_) {
    e = std::min(descent_4x_ / 2, std::abs(desc_.height));
    d = MeiryoLetterShift(key);
  }
  platform::GlyphCanvas canvas{canvas_.data(), kCanvasSize, kCanvasSize, kCanvasSize};
  raster_.Stamp(canvas, 0, 2 - e - d, 0x80);
  raster_.Stamp(canvas, 2, -e - d, 0x80);
  raster_.Stamp(canvas, 2, 2 - e - d, 0xFF);
}

void ReduceCanvas(const uint8_t* canvas, int stride, int glyph_height, int cell_width, uint8_t* cell) {
  const int row_bytes = (cell_width + 7) & ~7;
  for (int r = 0; r < glyph_height; ++r) {
    const uint8_t* block = canvas + static_cast<ptrdiff_t>(4 * r) * stride;
    uint8_t* out = cell + static_cast<ptrdiff_t>(r) * row_bytes;
    for (int i = 1; i <= row_bytes; ++i) {
      int columns = i + 3 > cell_width ? std::clamp(cell_width - (i - 1), 0, 4) : 4;
      int sum = 0;
      for (int j = 0; j < columns; ++j)
        for (int k = 0; k < 4; ++k) sum += block[k * stride + 4 * (i - 1) + j];
      out[i - 1] = columns ? static_cast<uint8_t>(sum / (4 * columns)) : 0;
    }
  }
}

void CAntiFont::DrawString(std::string_view text, CBuffer& target, int x, int y, uint32_t colour, int count,
                           bool picture_glyphs) {
  if (target.Empty() || target.Bits() != 32 || count <= 0) return;
  const size_t end = std::min(text.size(), static_cast<size_t>(count));
  const int right = std::min(target.Width(), platform::kScreenWidth);
  const int bottom = std::min(target.Height(), platform::kScreenHeight);
  size_t pos = 0;
  while (pos < end) {
    int length = 0;
    uint32_t key = CharacterKey(text, pos, length, picture_glyphs);
    if (length == 0) break;
    GlyphMetrics record;
    const uint8_t* cell = nullptr;
    if (GetGlyph(record, key, &cell) > 0 && x >= 0 && y >= 0 && x + RowBytes() < right &&
        y + glyph_height_ < bottom) {
      if (target.UseMmx() && RowBytes() % 2 == 0) {
        BlendPaired(cell, target, x, y, colour);
      } else {
        Blend(cell, target, x, y, colour);
      }
    }
    x += Advance(key);
    pos += static_cast<size_t>(length);
  }
}

namespace {

// The ink 0x00BBGGRR as a pixel (blue, green, red, alpha 0).
uint32_t InkPixel(uint32_t colour) {
  return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

constexpr uint32_t kLanes = 0x00FF00FF;  // two channels in 16-bit lanes

// floor((t (scale - w) + s w) / scale) for the two channels of each lane word;
// scale is 1 << shift. The terms are never negative and stay below 1 << 16.
uint32_t MixLanes(uint32_t t, uint32_t s, uint32_t w, int shift) {
  return (((t * ((1u << shift) - w) + s * w) >> shift) & kLanes);
}

}  // namespace

// t + floor(a (c - t) / 256) equals floor((t (256 - a) + c a) / 256): blue
// and red in one word, green alone; alpha unchanged.
void CAntiFont::Blend(const uint8_t* cell, CBuffer& target, int x, int y, uint32_t colour) const {
  const uint32_t ink = InkPixel(colour);
  const uint32_t ink_br = ink & kLanes, ink_g = (ink >> 8) & 0xFF;
  const int row_bytes = RowBytes();
  for (int r = 0; r < glyph_height_; ++r) {
    uint32_t* px = target.Pixel32(x, y + r);
    const uint8_t* cov = cell + static_cast<ptrdiff_t>(r) * row_bytes;
    for (int c = 0; c < row_bytes; ++c) {
      const uint32_t a = cov[c];
      if (a == 0) continue;
      const uint32_t t = px[c];
      const uint32_t br = MixLanes(t & kLanes, ink_br, a, 8);
      const uint32_t g = MixLanes((t >> 8) & 0xFF, ink_g, a, 8);
      px[c] = (t & 0xFF000000) | (g << 8) | br;
    }
  }
}

// Two pixels a step, all four channels (the ink's alpha is 0) with half the
// coverage over 128, as the paired blends do: d + floor(h (s - d) / 128) with
// h = floor(c / 2) is floor((d (128 - h) + s h) / 128), always within 0..255.
void CAntiFont::BlendPaired(const uint8_t* cell, CBuffer& target, int x, int y, uint32_t colour) const {
  const uint32_t ink = InkPixel(colour);
  const uint32_t ink_br = ink & kLanes, ink_ga = (ink >> 8) & kLanes;
  const int row_bytes = RowBytes();
  for (int r = 0; r < glyph_height_; ++r) {
    uint32_t* px = target.Pixel32(x, y + r);
    const uint8_t* cov = cell + static_cast<ptrdiff_t>(r) * row_bytes;
    for (int c = 0; c < row_bytes; c += 2) {
      if (cov[c] == 0 && cov[c + 1] == 0) continue;
      for (int p = c; p < c + 2; ++p) {
        const uint32_t h = cov[p] / 2u, t = px[p];
        px[p] = MixLanes(t & kLanes, ink_br, h, 7) | (MixLanes((t >> 8) & kLanes, ink_ga, h, 7) << 8);
      }
    }
  }
}

}  // namespace tul
