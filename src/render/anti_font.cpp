#include "render/anti_font.h"

#include "platform/show_message.h"

#include <algorithm>
#include <cstring>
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
  // A missing continuation byte reads as 0, so a cut sequence cannot run past the string. For あ
  // the bytes E3 81 82 give 3 << 12 | 1 << 6 | 2, which is U+3042.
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
  // The shifts count canvas rows, and four of those make one cell row, so 8 lifts a letter by two
  // rows of the final glyph.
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
    // "@1" gives 0x4000 + 0x31 = 0x4031. 0x40 is not a lead byte, so such a key cannot equal that
    // of a double-byte character.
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
  // The stored height is already -4 times the glyph height: a request for 24 or -24 matches a
  // stored -96.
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
  // The cell width is measured at the final height, and only then is the raster set to four times
  // that height. DrawTextGlyph sets no height of its own, so the larger one must be set last.
  cell_width_ = face_ok && raster_.SetPixelHeight(height) ? MeasureCellWidth() : 0;
  // A face that could not be loaded, or that measures narrower than its height, gets a cell one
  // pixel wider than the height: height 24 and width 20 give 25.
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
  // The budget is tested before a cell is added, so the total can pass it by one cell until the
  // next miss empties the whole cache.
  if (cache_bytes_ > kCacheBudget) ClearGlyphCache();
  // Rows are rounded up to a multiple of eight as well as columns: height 20 and cell width 21
  // take 24 * 24 = 576 bytes, of which the last four rows stay 0.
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
  // The canvas is shared by all characters. A drawing method that returns early leaves it blank,
  // and the blank cell is cached like any other.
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
  // grey is reused, so both half-bright copies must be in the canvas before it is refilled at full
  // strength.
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
  // The white pass is offset by 2 to leave room for the fringe. The grey passes lie two canvas
  // pixels to its left and above it, which is half a pixel after the reduction.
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
      // For cell width 21 the rows are 24 bytes. Column 18 still averages four canvas columns,
      // columns 19, 20 and 21 average 3, 2 and 1, and columns 22 to 24 have none, where the test
      // on columns below avoids a division by zero.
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
  // count limits where a character may start, not where it ends: a double-byte character whose
  // first byte is the last one counted is still drawn whole if the text goes on.
  const size_t end = std::min(text.size(), static_cast<size_t>(count));
  const GlyphStamp once[1] = {{0, 0, colour}};
  size_t pos = 0;
  while (pos < end) {
    int length = 0;
    uint32_t key = CharacterKey(text, pos, length, picture_glyphs);
    if (length == 0) break;
    GlyphMetrics record;
    const uint8_t* cell = nullptr;
    if (GetGlyph(record, key, &cell) > 0) StampGlyph(cell, target, x, y, once);
    x += Advance(key);
    pos += static_cast<size_t>(length);
  }
}

void CAntiFont::DrawStamped(std::string_view ch, CBuffer& target, int x, int y,
                            std::span<const GlyphStamp> stamps) {
  if (target.Empty() || target.Bits() != 32 || ch.empty()) return;
  int length = 0;
  const uint32_t key = CharacterKey(ch, 0, length);
  GlyphMetrics record;
  const uint8_t* cell = nullptr;
  if (length > 0 && GetGlyph(record, key, &cell) > 0) StampGlyph(cell, target, x, y, stamps);
}

namespace {

// The ink 0x00BBGGRR as a pixel's four channels (alpha 0) in 16-bit lanes.
uint64_t InkLanes(uint32_t colour) {
  // Blue goes into the lowest lane and red into the third: 0x00FF8040 has blue 0xFF, green 0x80
  // and red 0x40 and becomes 0x40008000FF.
  return uint64_t{(colour >> 16) & 0xFF} | uint64_t{(colour >> 8) & 0xFF} << 16 | uint64_t{colour & 0xFF} << 32;
}

}  // namespace

// Scalar path: t + floor(c (ink - t) / 256) on blue, green and red, alpha kept.
// Paired path (the flag set and an even row): t + floor(floor(c / 2) (ink - t) / 128)
// on all four channels, the ink's alpha 0. Coverage 0 changes nothing on either
// path, so the cell is padded with zero columns to the width of all stamps and
// each row of their rectangle is blended in one call.
void CAntiFont::StampGlyph(const uint8_t* cell, CBuffer& target, int x, int y, std::span<const GlyphStamp> stamps) {
  const int right = std::min(target.Width(), platform::kScreenWidth);
  const int bottom = std::min(target.Height(), platform::kScreenHeight);
  const int row_bytes = RowBytes();
  fitting_.clear();
  int min_dx = 0, max_dx = 0, min_dy = 0, max_dy = 0;
  for (const GlyphStamp& st : stamps) {
    const int sx = x + st.dx, sy = y + st.dy;
    if (sx < 0 || sy < 0 || sx + row_bytes >= right || sy + glyph_height_ >= bottom) continue;
    if (fitting_.empty()) {
      min_dx = max_dx = st.dx;
      min_dy = max_dy = st.dy;
    }
    min_dx = std::min(min_dx, st.dx), max_dx = std::max(max_dx, st.dx);
    min_dy = std::min(min_dy, st.dy), max_dy = std::max(max_dy, st.dy);
    fitting_.push_back(st);
  }
  if (fitting_.empty()) return;
  const BlendKernels& k = ActiveBlendKernels();
  const bool paired = target.UseMmx() && row_bytes % 2 == 0;
  if (fitting_.size() == 1) {  // a plain glyph: straight from its cell
    const GlyphStamp& st = fitting_[0];
    for (int r = 0; r < glyph_height_; ++r) {
      k.coverage_row(target.Pixel32(x + st.dx, y + st.dy + r), cell + static_cast<ptrdiff_t>(r) * row_bytes, row_bytes,
                     InkLanes(st.colour), paired);
    }
    return;
  }
  const int pad = max_dx - min_dx, padded = row_bytes + 2 * pad;
  // The last row is followed by a register's worth of readable weights (see StampRow).
  stamp_weights_.resize(static_cast<size_t>(glyph_height_ * padded + 8) * 4);
  inked_rows_.assign(static_cast<size_t>(glyph_height_) + 1, 0);
  // The cell's columns OR-ed over its rows, eight at a time (rows are whole words).
  const int words = row_bytes / 8;
  column_or_.assign(static_cast<size_t>(words), 0);
  int ink_top = glyph_height_, ink_end = 0;  // the inked cell rows [ink_top, ink_end)
  for (int r = 0; r < glyph_height_; ++r) {
    const uint8_t* cov = cell + static_cast<ptrdiff_t>(r) * row_bytes;
    uint16_t* w = stamp_weights_.data() + static_cast<size_t>(r) * padded * 4;
    std::fill_n(w, pad * 4, uint16_t{0});
    k.stamp_weights(cov, row_bytes, w + pad * 4, paired);
    std::fill_n(w + (pad + row_bytes) * 4, pad * 4, uint16_t{0});
    uint64_t any = 0;
    for (int i = 0; i < words; ++i) {
      uint64_t v;
      std::memcpy(&v, cov + 8 * i, 8);
      column_or_[static_cast<size_t>(i)] |= v;
      any |= v;
    }
    // Inked cell rows before row r + 1, to pass over rows no stamp inks.
    inked_rows_[static_cast<size_t>(r) + 1] = inked_rows_[static_cast<size_t>(r)] + (any != 0 ? 1 : 0);
    if (any != 0) ink_top = std::min(ink_top, r), ink_end = r + 1;
  }
  // The columns any cell row inks, [first, end); outside them every stamp leaves the pixels.
  const auto* columns = reinterpret_cast<const uint8_t*>(column_or_.data());
  int first = 0, end = row_bytes;
  while (first < end && columns[first] == 0) ++first;
  while (end > first && columns[end - 1] == 0) --end;
  if (first >= end) return;
  // Every row blends the same columns [lo, hi) of the stamps' rectangle; a
  // stamp's weights there start at its padded cell column lo - dx + pad.
  const int lo = first + min_dx, hi = end + max_dx;
  const auto inked_between = [&](int r0, int r1) {  // cell rows [r0, r1), clipped to the cell
    r0 = std::clamp(r0, 0, glyph_height_), r1 = std::clamp(r1, 0, glyph_height_);
    return r0 < r1 && inked_rows_[static_cast<size_t>(r1)] > inked_rows_[static_cast<size_t>(r0)];
  };
  // Rows of the stamps' rectangle counted from y: stamp i reaches row rr with
  // its cell row rr - dy_i, and only the inked cell rows count. From row
  // `inner` to `inner_end` every stamp reaches an inked-range row, so there the
  // stamps' weights are those of row `inner` moved down by whole rows; the
  // rows above and below take the stamps that reach them.
  const size_t stride = static_cast<size_t>(padded) * 4;
  const size_t stamps_fitting = fitting_.size();
  const int inner = ink_top + max_dy, inner_end = ink_end + min_dy;
  stamp_rows_.resize(2 * stamps_fitting);
  StampRow* const inner_rows = stamp_rows_.data();
  StampRow* const rows = inner_rows + stamps_fitting;
  const auto weights_at = [&](const GlyphStamp& st, int r) {  // cell row r at column lo
    return stamp_weights_.data() + static_cast<size_t>(r) * stride + static_cast<size_t>(lo - st.dx + pad) * 4;
  };
  if (inner < inner_end) {
    for (size_t i = 0; i < stamps_fitting; ++i) inner_rows[i] = {weights_at(fitting_[i], inner - fitting_[i].dy), InkLanes(fitting_[i].colour)};
  }
  const GlyphStamp* const fit = fitting_.data();
  for (int rr = ink_top + min_dy; rr < ink_end + max_dy; ++rr) {
    // Stamp i covers this row with its cell row rr - dy_i.
    if (!inked_between(rr - max_dy, rr - min_dy + 1)) continue;
    uint32_t* const px = target.Pixel32(x + lo, y + rr);
    if (rr >= inner && rr < inner_end) {
      k.stamps(px, hi - lo, inner_rows, static_cast<int>(stamps_fitting), static_cast<ptrdiff_t>(rr - inner) * static_cast<ptrdiff_t>(stride));
      continue;
    }
    int count = 0;
    for (size_t i = 0; i < stamps_fitting; ++i) {
      const int r = rr - fit[i].dy;
      if (r >= ink_top && r < ink_end) rows[count++] = {weights_at(fit[i], r), InkLanes(fit[i].colour)};
    }
    k.stamps(px, hi - lo, rows, count, 0);
  }
}

}  // namespace tul
