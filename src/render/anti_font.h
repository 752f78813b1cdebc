// The engine's anti-aliased text renderer: every character is drawn at four
// times its size with a grey fringe, reduced 4 x 4 to an 8-bit coverage cell,
// cached per face, size and weight, and blended in a colour into a 32-bit buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/font_lookup.h"
#include "platform/glyph_raster.h"
#include "platform/host.h"
#include "render/blend_kernels.h"
#include "render/buffer.h"

namespace tul {

// A font description as scripts and settings give it.
struct FontDesc {
  int height = 0;  // the sign is ignored
  int width = 0;
  int escapement = 0;
  int orientation = 0;
  int weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strike_out = 0;
  uint8_t char_set = 128;  // Shift-JIS
  uint8_t out_precision = 0;
  uint8_t clip_precision = 0;
  uint8_t quality = 0;
  uint8_t pitch_and_family = 0;
  std::string face;  // Shift-JIS
};

// Five words the callers keep with each glyph; the renderer only stores them.
struct GlyphMetrics {
  std::array<int32_t, 5> words{};
};

// One drawing of a character at an offset from its position, in a colour.
struct GlyphStamp {
  int dx = 0, dy = 0;
  uint32_t colour = 0;  // 0x00BBGGRR
};

// Picture glyph keys: '@' followed by a digit.
constexpr uint32_t kPictureGlyphKey = 0x40 * 256;

// The key of the character at text[pos] and its length in bytes (0 when the
// text ends inside a double-byte character or at pos). Without picture_glyphs
// '@' and a digit are two plain characters.
uint32_t CharacterKey(std::string_view text, size_t pos, int& length, bool picture_glyphs = true);

// Reduces a 4x canvas to a coverage cell of glyph-height rows of
// ((cell width + 7) & ~7) bytes: each byte averages a 4 x 4 block. Towards the
// right edge only the block columns j with i - 1 + j below the cell width count
// (i the 1-based cell column), so the last three columns average fewer canvas
// columns and the columns from the cell width on are 0. Reads canvas columns
// below 4 x cell width and rows below 4 x glyph height.
void ReduceCanvas(const uint8_t* canvas, int stride, int glyph_height, int cell_width, uint8_t* cell);

class CAntiFont {
 public:
  static constexpr int kCanvasSize = 256;
  static constexpr int kMaxHeight = kCanvasSize / 4;
  static constexpr size_t kCacheBudget = 1 << 20;

  explicit CAntiFont(platform::Host& host);

  // Makes the described font current; nothing happens when it already is.
  // Heights above 64 are reported and limited to 64.
  void SetFont(const FontDesc& desc);
  // The coverage cell of a character: its size in bytes (0 on failure) and,
  // through cell, glyph-height rows of RowBytes() bytes. Valid until the next
  // GetGlyph or ClearGlyphCache. On a hit the record gets the stored words.
  int GetGlyph(GlyphMetrics& record, uint32_t key, const uint8_t** cell);
  // Blends count bytes of text at (x, y) in colour 0x00BBGGRR. Glyphs that do
  // not fit the target (or the 1280 x 720 screen) entirely are skipped, but
  // the pen still advances. Without picture_glyphs '@' and a digit stay text.
  void DrawString(std::string_view text, CBuffer& target, int x, int y, uint32_t colour, int count,
                  bool picture_glyphs = true);
  // Draws the first character of ch as DrawString would draw it once per stamp,
  // in the stamps' order, at (x + dx, y + dy) in the stamp's colour (a stamp
  // that does not fit is skipped): the stamps compound, so each pixel takes
  // them one after another, but it is read and written once.
  void DrawStamped(std::string_view ch, CBuffer& target, int x, int y, std::span<const GlyphStamp> stamps);
  void ClearGlyphCache();

  int GlyphHeight() const { return glyph_height_; }
  int CellWidth() const { return cell_width_; }
  int RowBytes() const { return (cell_width_ + 7) & ~7; }
  // Pen advance after the character of the key.
  int Advance(uint32_t key) const { return key > 0xFF ? cell_width_ : cell_width_ / 2 + 1; }
  size_t CacheBytes() const { return cache_bytes_; }
  size_t CacheEntries() const { return cache_.size(); }
  // How many fonts were made so far (a repeated SetFont makes none).
  int FontsMade() const { return fonts_made_; }
  const platform::FontFile& CurrentFile() const { return file_; }
  // The description in effect (as last given, the height limited); null
  // before the first SetFont.
  const FontDesc* Current() const { return has_font_ ? &given_ : nullptr; }

  platform::FontLookup& Fonts() { return fonts_; }

 private:
  struct CacheKey {
    uint32_t key;
    int height;
    int weight;
    bool italic;
    std::string face;  // folded
    bool operator==(const CacheKey&) const = default;
  };
  struct CacheKeyHash {
    size_t operator()(const CacheKey& k) const;
  };
  struct CacheEntry {
    GlyphMetrics metrics;
    std::vector<uint8_t> cell;
  };

  bool SameFont(const FontDesc& desc) const;
  int MeasureCellWidth();
  void Rasterise(uint32_t key, uint8_t* cell);
  void DrawPictureGlyph(uint32_t key);
  void DrawTextGlyph(uint32_t key);
  void StampGlyph(const uint8_t* cell, CBuffer& target, int x, int y, std::span<const GlyphStamp> stamps);

  platform::Host& host_;
  platform::FontLookup fonts_;
  platform::GlyphRaster raster_;
  platform::FontFile file_;
  std::vector<uint8_t> canvas_;  // kCanvasSize squared, one coverage byte per pixel
  FontDesc given_;               // as the caller gave it
  FontDesc desc_;                // height stored as -4 x the glyph height
  std::string folded_face_;
  bool has_font_ = false;
  bool meiryo_ = false;
  int fonts_made_ = 0;
  int glyph_height_ = 0;
  int cell_width_ = 0;
  int descent_4x_ = 0;
  std::unordered_map<CacheKey, CacheEntry, CacheKeyHash> cache_;
  size_t cache_bytes_ = 0;
  // Scratch of StampGlyph, kept to save allocations.
  std::vector<GlyphStamp> fitting_;
  std::vector<uint16_t> stamp_weights_;
  std::vector<int> inked_rows_;         // inked cell rows before each row
  std::vector<uint64_t> column_or_;     // the cell's rows OR-ed together
  std::vector<StampRow> stamp_rows_;
};

}  // namespace tul
