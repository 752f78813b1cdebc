/*
 * Checks glyph drawing from character keys through the reduced coverage cells and their cache to
 * the blended pixels. The fixture's helpers draw on black and compare whole buffers, so positions
 * and advances are read from the first or last column that differs. Other tests fetch a cell with
 * GetGlyph and work out the expected pixels themselves, for both the scalar and the paired blend.
 * A font must be set with Use before glyphs are fetched or drawn. Random tests use fixed seeds, so
 * a failure repeats.
 */
#include "render/anti_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "platform/headless/headless_host.h"
#include "platform/text_codec.h"
#include "render/picture_glyphs.h"

namespace tul {
namespace {

using platform::Utf8ToCp932;

std::string Sjis(const char* utf8) { return Utf8ToCp932(utf8); }

class AntiFontTest : public ::testing::Test {
 protected:
  // Without a Japanese face the skip returns from here and the test body does not run, so the
  // buffer that is not yet created is never used.
  void SetUp() override {
    host.SetLog(nullptr);
    if (!font.Fonts().Resolve(platform::kDefaultFaceSjis)) GTEST_SKIP() << "no Japanese face installed";
    screen.Create(kBufferHeap, platform::kScreenWidth, platform::kScreenHeight, nullptr);
  }
  // The default face name is written in double-byte letters, and names are handed to the font in
  // CP932.
  void Use(int height, const char* face_utf8 = "ＭＳ ゴシック", int weight = 400) {
    FontDesc d;
    d.height = height;
    d.face = Sjis(face_utf8);
    d.weight = weight;
    font.SetFont(d);
  }
  void Clear(CBuffer& b) {
    // Opaque black, the same as Blank(), so that after a draw only ink differs.
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x) *b.Pixel32(x, y) = 0xFF000000;
  }
  // Columns (and rows) where the two buffers differ.
  struct Span {
    // Starts out empty: the minima are above and the maxima below any pixel, so right == -1 means
    // that the buffers are equal.
    int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
  };
  // The loops follow the size of `a`, so `b` must be at least as large.
  static Span Difference(const CBuffer& a, const CBuffer& b) {
    Span s;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        if (*a.Pixel32(x, y) != *b.Pixel32(x, y)) {
          s.left = std::min(s.left, x);
          s.right = std::max(s.right, x);
          s.top = std::min(s.top, y);
          s.bottom = std::max(s.bottom, y);
        }
    return s;
  }
  static bool AnyInk(const CBuffer& b) { return Difference(b, Blank()).right >= 0; }
  // Built once on first use and shared by the tests, so it must not be drawn on.
  static const CBuffer& Blank() {
    static CBuffer blank = [] {
      CBuffer c;
      c.Create(kBufferHeap, platform::kScreenWidth, platform::kScreenHeight, nullptr);
      for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x) *c.Pixel32(x, y) = 0xFF000000;
      return c;
    }();
    return blank;
  }
  // Clears the buffer first, so the result holds this text alone; tests that call DrawString
  // directly clear for themselves.
  void Draw(CBuffer& b, const std::string& text, int x, int y) {
    Clear(b);
    font.DrawString(text, b, x, y, 0x00FFFFFF, static_cast<int>(text.size()));
  }

  platform::HeadlessHost host;
  // Declared after the host it is built with, so it is also destroyed before it.
  CAntiFont font{host};
  CBuffer screen;
};

// A two-byte key is the first byte times 256 plus the second, so "@1" gives 0x40 and 0x31, hence
// 0x4031. The length tells a caller how far to move on, and 0 marks a text that ends inside a
// character.
TEST(CharacterKeyTest, Table) {
  struct Case {
    std::string text;
    uint32_t key;
    int length;
  } cases[] = {
      {"\x82\xA0", 0x82A0, 2},   // あ
      {"\xE0\x40", 0xE040, 2},   // second lead range
      {"@1", 0x4031, 2},         // picture glyph
      {"@x", '@', 1},            // '@' without a digit is itself
      {"A", 'A', 1},
      {"\xB1", 0xB1, 1},         // half-width katakana
      {"\x82", 0, 0},            // text ends inside a character
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a call that leaves the length unset fails.
    int length = -1;
    EXPECT_EQ(CharacterKey(c.text, 0, length), c.key) << c.text;
    EXPECT_EQ(length, c.length) << c.text;
  }
}

TEST(ReduceCanvasTest, WholeBlocksThenPartialColumnsAtTheRightEdge) {
  const int height = 2, width = 10, row = 16;  // row bytes (10 + 7) & ~7
  // Each canvas byte holds its own column or row number, so an average tells which pixels were
  // read. For example, columns 0 to 3 average 1.5, cut to 1.
  std::vector<uint8_t> by_column(256 * 256), by_row(256 * 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      by_column[static_cast<size_t>(y * 256 + x)] = static_cast<uint8_t>(x);
      by_row[static_cast<size_t>(y * 256 + x)] = static_cast<uint8_t>(y);
    }
  // Column i (1-based) averages canvas columns 4(i-1).. : i 1..7 whole blocks
  // (4(i-1) + 1.5 truncated), i 8, 9, 10 only 3, 2, 1 of the block's columns
  // (28..30, 32..33, 36), beyond the cell width nothing.
  const int column_means[row] = {1, 5, 9, 13, 17, 21, 25, 29, 32, 36, 0, 0, 0, 0, 0, 0};
  // Filled with a value that appears in no expected result, so a byte the reduction leaves
  // unwritten shows up.
  std::vector<uint8_t> cell(static_cast<size_t>(height * row), 0xEE);
  ReduceCanvas(by_column.data(), 256, height, width, cell.data());
  for (int r = 0; r < height; ++r)
    for (int i = 0; i < row; ++i) EXPECT_EQ(cell[static_cast<size_t>(r * row + i)], column_means[i]) << r << "," << i;
  // Row r averages canvas rows 4r..4r+3.
  ReduceCanvas(by_row.data(), 256, height, width, cell.data());
  // All pixels of one canvas row are equal here, so the partial columns must give the same average
  // as whole blocks: rows 4 to 7 give 5 in each column. This holds only if the sum is divided by
  // the number of pixels taken and not by 16.
  for (int r = 0; r < height; ++r)
    for (int i = 0; i < row; ++i)
      EXPECT_EQ(cell[static_cast<size_t>(r * row + i)], i < width ? 4 * r + 1 : 0) << r << "," << i;
}

// The limit applies to the size without its sign: 64 passes quietly, while 65 and -65 give the
// message and are held at 64. A negative height otherwise acts like the positive one.
TEST_F(AntiFontTest, HeightLimit) {
  struct Case {
    int height;
    int glyph_height;
    bool message;
  } cases[] = {{64, 64, false}, {65, 64, true}, {-65, 64, true}, {-20, 20, false}, {16, 16, false}};
  for (const Case& c : cases) {
    // The host keeps earlier messages, so each case counts only what it adds.
    size_t boxes = host.MessageBoxes().size();
    Use(c.height);
    EXPECT_EQ(font.GlyphHeight(), c.glyph_height) << c.height;
    ASSERT_EQ(host.MessageBoxes().size(), boxes + (c.message ? 1 : 0)) << c.height;
    if (c.message) {
      EXPECT_EQ(host.MessageBoxes().back().caption_utf8, "CAntiFontクラス");
      EXPECT_EQ(host.MessageBoxes().back().text_utf8,
                "設定するフォントのポイント数が文字描画バッファのサイズ以上のポイント数です。\n"
                "ポイント数を小さくしてください。");
    }
    EXPECT_LE(font.CellWidth(), 64);  // the reduction never reads past the canvas
    EXPECT_GT(font.CellWidth(), font.GlyphHeight() * 3 / 4);
  }
}

// Setting an equal font again must neither make a new one nor empty the cache. Font counts are
// compared with the count after the first use, so fonts made earlier do not matter.
TEST_F(AntiFontTest, SameDescriptionTwiceKeepsFontAndCache) {
  Use(20, "MS Gothic");
  const uint8_t* cell = nullptr;
  GlyphMetrics rec;
  ASSERT_GT(font.GetGlyph(rec, 0x82A0, &cell), 0);
  int made = font.FontsMade();
  Use(-20, "ms gothic");  // the sign and the case of the name do not matter
  EXPECT_EQ(font.FontsMade(), made);
  EXPECT_EQ(font.CacheEntries(), 1u);
  Use(20, "MS Gothic", 700);  // another weight is another font
  EXPECT_EQ(font.FontsMade(), made + 1);
}

// A double-byte character moves the pen by one cell and a single-byte one by half a cell plus 1.
// With a cell of 20 that would be 11 for "A", 22 for "Ab" and 31 for a double-byte character
// followed by "x".
TEST_F(AntiFontTest, AdvancesOfSingleAndDoubleByteCharacters) {
  Use(20);
  const int cw = font.CellWidth();
  const std::string square = Sjis("■");
  CBuffer with, without;
  with.Create(kBufferHeap, 1280, 720, nullptr);
  without.Create(kBufferHeap, 1280, 720, nullptr);
  Draw(with, square, 100, 50);
  // The square's ink starts a little to the right of its cell, so this gap is measured once and
  // added to each expected position.
  const int square_left = Difference(with, Blank()).left - 100;  // the square's own bearing
  struct Case {
    std::string prefix;
    int advance;
  } cases[] = {
      {"A", cw / 2 + 1},
      {"Ab", 2 * (cw / 2 + 1)},
      {Sjis("ＡＢ"), 2 * cw},
      {"@1", cw},  // a picture glyph takes one cell
      {Sjis("あ") + "x", cw + cw / 2 + 1},
  };
  for (const Case& c : cases) {
    // The two pictures differ only by the square at the end, so the prefix's own ink cancels out
    // and the first differing column shows where the pen stood.
    Draw(with, c.prefix + square, 100, 50);
    Draw(without, c.prefix, 100, 50);
    EXPECT_EQ(Difference(with, without).left, 100 + c.advance + square_left) << c.prefix;
  }
}

// The fit test is strict and uses the padded row width, not the cell width: x + row must stay
// below 1280 and y + height below 720. A glyph that fails is left out whole, not clipped, but the
// pen still moves past it.
TEST_F(AntiFontTest, FitTestAtTheEdgesAndPenAdvanceOverSkippedGlyphs) {
  Use(20);
  const std::string square = Sjis("■");
  const int row = font.RowBytes(), h = font.GlyphHeight();
  struct Case {
    int x, y;
    bool drawn;
  } cases[] = {
      {1280 - row - 1, 100, true}, {1280 - row, 100, false},
      {100, 720 - h - 1, true},    {100, 720 - h, false},
      {-1, 100, false},            {100, -1, false},
  };
  for (const Case& c : cases) {
    Draw(screen, square, c.x, c.y);
    EXPECT_EQ(AnyInk(screen), c.drawn) << c.x << "," << c.y;
  }
  // The first square does not fit (left of the screen), the second is drawn one cell on.
  Draw(screen, square + square, -font.CellWidth(), 100);
  CBuffer one;
  one.Create(kBufferHeap, 1280, 720, nullptr);
  Draw(one, square, 0, 100);
  // No differing column means the pictures are equal; the next check makes sure that they are not
  // simply both empty.
  EXPECT_EQ(Difference(screen, one).right, -1);
  EXPECT_TRUE(AnyInk(one));
}

// The count is in bytes, so 2 covers one double-byte square. In the last part the text is one
// square and the first byte of another: the loose byte must draw nothing, although the count of
// 100 would allow more.
TEST_F(AntiFontTest, DrawsNoMoreThanCountBytesAndStopsInsideACharacter) {
  Use(20);
  std::string text = Sjis("■■");
  Draw(screen, text, 0, 0);
  Span both = Difference(screen, Blank());
  Clear(screen);
  font.DrawString(text, screen, 0, 0, 0x00FFFFFF, 2);
  Span first = Difference(screen, Blank());
  EXPECT_LT(first.right, font.CellWidth());
  EXPECT_GE(both.right, font.CellWidth());
  Clear(screen);
  font.DrawString(text.substr(0, 3), screen, 0, 0, 0x00FFFFFF, 100);  // count beyond the text, cut lead byte
  EXPECT_EQ(Difference(screen, Blank()).right, first.right);
}

// The font and the character together identify a cache entry. The metrics passed in on a miss are
// stored with the cell, and a hit returns them, which lets the test tell the two apart by the
// words 1 to 5.
TEST_F(AntiFontTest, CacheKeysFacesAndBudget) {
  Use(20);
  GlyphMetrics rec;
  rec.words = {1, 2, 3, 4, 5};
  const uint8_t* cell = nullptr;
  ASSERT_GT(font.GetGlyph(rec, 0x82A0, &cell), 0);
  GlyphMetrics again;  // a hit hands back the words stored at insertion
  ASSERT_GT(font.GetGlyph(again, 0x82A0, &cell), 0);
  EXPECT_EQ(again.words, rec.words);
  EXPECT_EQ(font.CacheEntries(), 1u);

  // On a wrong hit the words 1 to 5 would come back; they stay zero because this is a new entry.
  Use(20, "ＭＳ 明朝");  // the same character at the same size in another face
  GlyphMetrics other;
  font.GetGlyph(other, 0x82A0, &cell);
  EXPECT_EQ(font.CacheEntries(), 2u);
  EXPECT_EQ(other.words, (std::array<int32_t, 5>{}));

  font.ClearGlyphCache();
  Use(64);  // 64 rows of 64 bytes: 256 cells make the budget exactly
  const int cell_bytes = 64 * 64;
  // The keys serve only as distinct numbers, and not all of them are valid characters. Each must
  // still give a full cell of 4096 bytes, and 256 x 4096 = 1048576.
  for (uint32_t k = 0; k < 256; ++k) ASSERT_EQ(font.GetGlyph(rec, 0x8800 + k, &cell), cell_bytes);
  EXPECT_EQ(font.CacheBytes(), CAntiFont::kCacheBudget);
  // The budget is compared with what is already stored, before the new cell is added. The 257th
  // cell therefore goes in and takes the cache over the budget, and it is the next one that
  // empties it.
  font.GetGlyph(rec, 0x8900, &cell);  // at the budget, not beyond: kept
  EXPECT_EQ(font.CacheEntries(), 257u);
  font.GetGlyph(rec, 0x8901, &cell);  // beyond: the whole cache goes first
  EXPECT_EQ(font.CacheEntries(), 1u);
  EXPECT_EQ(font.CacheBytes(), static_cast<size_t>(cell_bytes));
}

TEST_F(AntiFontTest, PictureGlyphsDrawTheirOwnPictures) {
  Use(32);
  const uint8_t* cell = nullptr;
  GlyphMetrics rec;
  const int size = font.GetGlyph(rec, 0x4031, &cell);
  ASSERT_GT(size, 0);
  // Copied, as the pointer leads into the font's own storage and the following calls reuse the
  // variable.
  std::vector<uint8_t> double_heart(cell, cell + size);
  font.GetGlyph(rec, 0x4030, &cell);
  std::vector<uint8_t> heart(cell, cell + size);
  font.GetGlyph(rec, 0x4039, &cell);  // any other digit is the heart too
  EXPECT_EQ(std::vector<uint8_t>(cell, cell + size), heart);
  EXPECT_NE(heart, double_heart);
  // The heart fills its middle (an alpha blit of 255 over black gives 254) and
  // leaves its corners empty.
  const int row = font.RowBytes();
  // Full coverage over black gives (255 x 255) >> 8 = 254, so 255 is not reached even in the
  // middle of the picture.
  EXPECT_EQ(heart[static_cast<size_t>(16 * row + 16)], 254);
  EXPECT_EQ(heart[0], 0);
  EXPECT_EQ(heart[static_cast<size_t>(31 * row + 31)], 0);
}

// Rebuilds the expected cell independently: three blended passes on a large canvas, then the same
// reduction that ordinary glyphs use. The canvas picture is 64 pixels wide because a height of 16
// is reduced by 4 in each direction.
TEST_F(AntiFontTest, PictureGlyphsAreStretchedWithRoundedSamplesAndAlphaBlitted) {
  Use(16);
  for (uint32_t key : {0x4030u, 0x4031u}) {
    const PictureGlyphMask& mask = *PictureGlyphByName(key == 0x4031 ? "FONT01" : "FONT00");
    // The canvas as the three passes leave it: samples at trunc(i * 88 / 64 + 0.5),
    // grey v = trunc(x * m) blitted with alpha 255 where v is not 0.
    const int size = 64, n = CAntiFont::kCanvasSize;
    std::vector<uint8_t> canvas(static_cast<size_t>(n * n), 0);
    auto pass = [&](int dx, int dy, double intensity) {
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          // Sample 1 lies at 1.375 + 0.5, cut to 1, and sample 63 at 86.625 + 0.5, cut to 87, the
          // mask's last row.
          const int my = std::min(static_cast<int>(y * 88.0 / size + 0.5), 87);
          const int mx = std::min(static_cast<int>(x * 88.0 / size + 0.5), 87);
          const int v = static_cast<int>(intensity * mask[static_cast<size_t>(my * 88 + mx)]);
          // A zero value leaves the canvas as it is instead of painting black over an earlier
          // pass. The shifted passes also start two pixels outside the canvas, and those pixels
          // are dropped.
          if (v == 0 || x + dx < 0 || y + dy < 0) continue;
          uint8_t& d = canvas[static_cast<size_t>((y + dy) * n + x + dx)];
          d = static_cast<uint8_t>(d + (((v - d) * 255) >> 8));
        }
    };
    // Order matters: the two half-bright copies go first and the full one is blended over them.
    // Where a half value of 127 has left 126, a full 255 then gives 126 + ((129 x 255) >> 8) =
    // 254.
    pass(-2, 0, 0.5);
    pass(0, -2, 0.5);
    pass(0, 0, 1.0);
    std::vector<uint8_t> want(static_cast<size_t>(16 * font.RowBytes()), 0);
    ReduceCanvas(canvas.data(), n, 16, font.CellWidth(), want.data());
    const uint8_t* cell = nullptr;
    GlyphMetrics rec;
    const int bytes = font.GetGlyph(rec, key, &cell);
    // The returned size may exceed the cell that was worked out here; only the common part is
    // compared.
    ASSERT_GE(bytes, static_cast<int>(want.size()));
    EXPECT_EQ(std::vector<uint8_t>(cell, cell + want.size()), want) << std::hex << key;
  }
}

// Picks one fully covered and one empty position from the cell and follows them to the screen.
// Empty coverage must leave the pixel alone on both paths, while full coverage shows where their
// rounding and their alpha differ.
TEST_F(AntiFontTest, ScalarAndPairedBlendArithmetic) {
  Use(20);
  const uint8_t* cell = nullptr;
  GlyphMetrics rec;
  font.GetGlyph(rec, 0x81A1, &cell);  // ■
  const int row = font.RowBytes();
  int full = -1, empty = -1;
  for (int i = 0; i < font.GlyphHeight() * row; ++i) {
    if (cell[i] == 255 && full < 0) full = i;
    if (cell[i] == 0 && empty < 0) empty = i;
  }
  ASSERT_GE(full, 0);
  ASSERT_GE(empty, 0);
  const int use_mmx = 1;
  for (bool paired : {false, true}) {
    CBuffer b;
    // A pointer to a nonzero number selects the paired path, a null pointer the scalar one.
    b.Create(kBufferHeap, 1280, 720, paired ? &use_mmx : nullptr);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) *b.Pixel32(x, y) = 0xFF102030;  // alpha 255, red 0x10
    font.DrawString(Sjis("■"), b, 0, 0, 0x000000FF, 2);           // pure red
    // The text is drawn at (0, 0), so a cell index turns straight into a column and a row.
    auto px = [&](int i) { return *b.Pixel32(i % row, i / row); };
    EXPECT_EQ(px(empty), 0xFF102030u);
    uint32_t p = px(full);
    // For full coverage, red goes from 16 to 16 + 238 = 254, and green and blue fall to 0, since
    // the shift rounds negative steps down. The scalar result is 0xFFFE0000. The paired path gives
    // red 16 + 237 = 253 and alpha 255 - 254 = 1, so 0x01FD0000.
    if (!paired) {
      // t + floor(255 (c - t) / 256); alpha untouched.
      EXPECT_EQ(p, (0xFFu << 24) | (0xFEu << 16) | (0x20u + ((255 * (0 - 0x20)) >> 8)) << 8 |
                       (0x30u + ((255 * (0 - 0x30)) >> 8)));
    } else {
      // t + floor(127 (c - t) / 128) on all four channels, the ink's alpha 0.
      auto mix = [](int t, int c) { return static_cast<uint32_t>(t + ((127 * (c - t)) >> 7)); };
      EXPECT_EQ(p, mix(0xFF, 0) << 24 | mix(0x10, 0xFF) << 16 | mix(0x20, 0) << 8 | mix(0x30, 0));
    }
  }
}

// Every coverage value: DrawString's pixels against the blend formulas on a
// random destination, on both paths.
TEST_F(AntiFontTest, DrawStringBlendsEachPixelByItsFormula) {
  Use(24);
  const int use_mmx = 1;
  std::mt19937 rng(17);
  for (const char* utf8 : {"永", "g", "あ"}) {
    const std::string text = Sjis(utf8);
    int length = 0;
    const uint32_t key = CharacterKey(text, 0, length);
    const uint8_t* cell = nullptr;
    GlyphMetrics rec;
    ASSERT_GT(font.GetGlyph(rec, key, &cell), 0);
    // Copied before drawing, so the expected values do not depend on what later calls do to the
    // cache.
    const std::vector<uint8_t> coverage(cell, cell + font.GlyphHeight() * font.RowBytes());
    for (bool paired : {false, true}) {
      CBuffer b;
      b.Create(kBufferHeap, 1280, 720, paired ? &use_mmx : nullptr);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x) *b.Pixel32(x, y) = rng();
      CBuffer before;
      before.Create(kBufferHeap, 1280, 720, nullptr);
      // Blending changes the buffer in place, so the formulas need the destination as it was
      // before. The copy relies on both buffers having the same stride.
      std::memcpy(before.Pixels(), b.Pixels(), static_cast<size_t>(b.Stride()) * 720);
      const uint32_t colour = rng() & 0xFFFFFF;  // 0x00BBGGRR
      // In the order of a pixel's bytes in memory: blue, green, red, alpha. The colour keeps blue
      // in its high part, so the shifts run from 16 down, and the ink's alpha is 0.
      const int ink[4] = {static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF),
                          static_cast<int>(colour & 0xFF), 0};
      font.DrawString(text, b, 5, 3, colour, static_cast<int>(text.size()));
      for (int r = 0; r < font.GlyphHeight(); ++r) {
        for (int c = 0; c < font.RowBytes(); ++c) {
          const int a = coverage[static_cast<size_t>(r * font.RowBytes() + c)];
          // The text was drawn at (5, 3), so cell position (c, r) lies at column 5 + c and row 3 +
          // r, four bytes to a pixel.
          const uint8_t* t = before.Row(3 + r) + (5 + c) * 4;
          const uint8_t* got = b.Row(3 + r) + (5 + c) * 4;
          for (int ch = 0; ch < 4; ++ch) {
            const int diff = ink[ch] - t[ch];
            // The paired path halves the coverage first, so coverage 1 changes nothing. For
            // coverage 255, ink 200 and destination 0 it gives 127 x 200 / 128, cut to 198, where
            // the scalar path gives 199. Floor is needed because plain integer division would
            // round negative steps up.
            const int want = paired ? t[ch] + static_cast<int>(std::floor((a / 2) * diff / 128.0))
                             : ch == 3 ? t[ch]
                                       : t[ch] + static_cast<int>(std::floor(a * diff / 256.0));
            ASSERT_EQ(got[ch], want) << ch << " paired " << paired << " at " << c << "," << r << " coverage " << a;
          }
        }
      }
    }
  }
}

// The one-pass outline gives the pixels of drawing its stamps one after another,
// on random characters, colours, widths, destinations and positions (some at
// the edges, where single stamps are skipped).
TEST_F(AntiFontTest, StampedOutlineEqualsTheStampsDrawnOneByOne) {
  const char* chars[] = {"永", "あ", "―", "W", "i", "■", "漢"};
  const int use_mmx = 1;
  std::mt19937 rng(23);
  for (int round = 0; round < 60; ++round) {
    Use(16 + static_cast<int>(rng() % 17));
    const std::string ch = Sjis(chars[rng() % std::size(chars)]);
    const int width = 1 + static_cast<int>(rng() % 3);
    const bool no_left = rng() % 4 == 0;  // as the dash: no stamps to the left
    std::vector<GlyphStamp> stamps;
    const uint32_t outline = rng() & 0xFFFFFF;
    // Each ring adds eight stamps at distance i, so width 3 gives 24. Without the stamps to the
    // left a ring has five, 15 in all.
    for (int i = 1; i <= width; ++i) {
      const int offsets[8][2] = {{i, i}, {-i, i}, {i, -i}, {-i, -i}, {0, i}, {-i, 0}, {i, 0}, {0, -i}};
      for (const auto& o : offsets)
        if (!(no_left && o[0] < 0)) stamps.push_back({o[0], o[1], outline});
    }
    // The character itself comes last and lies over its outline. Blending depends on order, so
    // both ways of drawing must follow the list as it stands.
    stamps.push_back({0, 0, static_cast<uint32_t>(rng() & 0xFFFFFF)});
    // Near an edge now and then, so that some stamps fit and others not.
    const int x = rng() % 3 == 0 ? static_cast<int>(rng() % 4) : rng() % 3 == 0 ? 1280 - font.RowBytes() - static_cast<int>(rng() % 5) : static_cast<int>(rng() % 1200);
    const int y = rng() % 3 == 0 ? static_cast<int>(rng() % 4) : rng() % 3 == 0 ? 720 - font.GlyphHeight() - static_cast<int>(rng() % 5) : static_cast<int>(rng() % 660);
    const bool paired = rng() % 2 == 0;
    CBuffer one, many;
    one.Create(kBufferHeap, 1280, 720, paired ? &use_mmx : nullptr);
    many.Create(kBufferHeap, 1280, 720, paired ? &use_mmx : nullptr);
    // The margin of 4 rows is wider than the largest outline of 3, so a write just outside the
    // stamps would also be noticed. Rows beyond it are neither filled nor compared.
    const int y0 = std::max(0, y - 4), y1 = std::min(720, y + font.GlyphHeight() + 4);
    for (int row = y0; row < y1; ++row)
      for (int col = 0; col < 1280; ++col) *one.Pixel32(col, row) = *many.Pixel32(col, row) = rng();
    font.DrawStamped(ch, one, x, y, stamps);
    for (const GlyphStamp& st : stamps)
      font.DrawString(ch, many, x + st.dx, y + st.dy, st.colour, static_cast<int>(ch.size()));
    for (int row = y0; row < y1; ++row)
      ASSERT_EQ(0, std::memcmp(one.Row(row), many.Row(row), 1280 * 4))
          << "round " << round << " row " << row << " at " << x << "," << y << " width " << width << " paired " << paired;
  }
}

}  // namespace
}  // namespace tul
