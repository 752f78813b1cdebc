/*
 * Takes pictures from pixels to an encoded file and back, and checks that broken files are
 * refused. The decoding tests build files in memory with the writers, decode them into a
 * PictureRecord, PartsPicture or CBuffer and compare the result, so a writer and its decoder have
 * to change together. The loader tests put such files into a temporary game folder, loose or in an
 * archive, and then open an engine on it. Failures there show in the return value and in the
 * message boxes that the headless host collects. Pixels take four bytes, blue, green, red, alpha,
 * unless a picture is kept indexed.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/headless/headless_host.h"
#include "resources/archive.h"
#include "resources/huffman.h"
#include "resources/picture_decode.h"
#include "resources/picture_loader.h"
#include "resources/picture_writer.h"
#include "shell/engine.h"
#include "test_support.h"

namespace tul {
namespace {

namespace fs = std::filesystem;

// The seed fixes the result, so a test can call this again with the same arguments instead of
// keeping a copy. With alpha, roughly a third of the pixels each are transparent, opaque and in
// between (1 to 254), which brings all three token kinds of the alpha-run coding into play.
std::vector<uint8_t> RandomPixels(int w, int h, uint32_t seed, bool with_alpha) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    for (int c = 0; c < 3; ++c) px[i + c] = static_cast<uint8_t>(rng());
    if (!with_alpha) {
      px[i + 3] = 255;
      continue;
    }
    int kind = static_cast<int>(rng() % 3);
    px[i + 3] = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(1 + rng() % 254);
    // A zero run stores a count and no colour bytes, so a colour under alpha 0 could not come back
    // from the file and an exact comparison would fail.
    if (px[i + 3] == 0) px[i] = px[i + 1] = px[i + 2] = 0;  // transparent is black
  }
  return px;
}

// Blue equals the index, so no two entries are alike and a wrong index shows up as a wrong colour.
// Red wraps at 256: entry 5 is 5, 250, 35 and entry 40 is 40, 215, 24. The fourth byte stays 0, so
// an opaque alpha cannot have come from the palette.
std::vector<uint8_t> GreyPalette() {
  std::vector<uint8_t> pal(kPaletteSize);
  for (int i = 0; i < 256; ++i) {
    pal[i * 4] = static_cast<uint8_t>(i);
    pal[i * 4 + 1] = static_cast<uint8_t>(255 - i);
    pal[i * 4 + 2] = static_cast<uint8_t>(i * 7);
  }
  return pal;
}

// A file with the two headers and a raw alpha-run stream.
std::vector<uint8_t> AlphaRunFile(int w, int h, std::vector<uint8_t> stream) {
  // The blank picture is encoded for its headers, which carry a size matching w and h. Its own
  // stream is cut off and replaced by the given one, which is not checked against the size, so a
  // test can pass one that is too short.
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 0);
  auto file = WriteAlphaRun32(w, h, px.data());
  file.resize(kPictureHeaderSize);
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

// The stream codes colour components, not whole pixels: 0 and 255 are followed by a count, another
// value by a single component. The pixel takes the alpha in force at its red component, so the 255
// of the first token is dropped in favour of 128.
TEST(AlphaRun, AlphaComesFromTheTokenOfTheThirdComponent) {
  // A 255-run of 2 gives blue and green, a single token with c = 128 gives red.
  auto file = AlphaRunFile(1, 1, {255, 2, 10, 20, 128, 30});
  PictureRecord r;
  ASSERT_TRUE(DecodePictureInto(r, file.data(), file.size(), false, false));
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{10, 20, 30, 128}));
}

// Three pixels need nine components: the zero run fills 0 to 4, the single token fills 5 and the
// 255-run fills 6 to 8. The last two bytes come after the picture is full and must not make the
// decoding fail.
TEST(AlphaRun, ZeroRunAndComponentsAcrossTokens) {
  // 0-run of 5: pixel 0 all zero (alpha 0), pixel 1 blue and green zero; then
  // red 9 with alpha 77; a 255-run spanning pixel 2.
  auto file = AlphaRunFile(3, 1, {0, 5, 77, 9, 255, 3, 1, 2, 3, 0, 0});
  PictureRecord r;
  ASSERT_TRUE(DecodePictureInto(r, file.data(), file.size(), false, false));
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 9, 77, 1, 2, 3, 255}));
}

// Two pixels need six components and the run announces six, but four bytes follow. The width of 99
// set beforehand shows that the refused file did not overwrite it.
TEST(AlphaRun, StreamEndingEarlyIsRefused) {
  PictureRecord r;
  r.width = 99;
  auto file = AlphaRunFile(2, 1, {255, 6, 1, 2, 3, 4});
  EXPECT_FALSE(DecodePictureInto(r, file.data(), file.size(), false, false));
  EXPECT_EQ(r.width, 99);
}

TEST(PictureFormats, EveryEncodingDecodesExactly) {
  const int w = 8, h = 5;
  auto opaque = RandomPixels(w, h, 1, false);
  auto alpha = RandomPixels(w, h, 2, true);
  auto pal = GreyPalette();
  std::vector<uint8_t> index(static_cast<size_t>(w) * h), plane(index.size());
  std::mt19937 rng(3);
  // The plane cycles through 0, 255 and a middle value; with 40 pixels the middle values run from
  // 102 (i = 2) to 138 (i = 38). Where the plane is 0 the index must be 0 too, because the 248
  // case expects exactly this index array back.
  for (size_t i = 0; i < index.size(); ++i) {
    index[i] = static_cast<uint8_t>(rng());
    plane[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : i % 3 == 1 ? 255 : 100 + i);
    if (plane[i] == 0) index[i] = 0;
  }
  // Builds the expected 32-bit pixels from index and palette. A transparent pixel has index 0 and
  // so becomes 0, 255, 0 with alpha 0: here the palette colour stays under the transparency
  // instead of turning black.
  auto expanded = [&](bool with_alpha) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < index.size(); ++i) {
      out.insert(out.end(), {pal[index[i] * 4], pal[index[i] * 4 + 1], pal[index[i] * 4 + 2],
                             static_cast<uint8_t>(with_alpha ? plane[i] : 255)});
    }
    return out;
  };

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool expand;
    int encoding;
    std::vector<uint8_t> pixels;
  };
  // The same 8-bit file appears twice: without expansion the record keeps one byte per pixel and
  // encoding 8, with it the record holds four bytes per pixel and reports 24.
  std::vector<Case> cases = {
      {"bmp8 kept indexed", WriteBmp8(w, h, pal.data(), index.data()), false, 8, index},
      {"bmp8 expanded", WriteBmp8(w, h, pal.data(), index.data()), true, 24, expanded(false)},
      {"bmp24", WriteBmp24(w, h, opaque.data()), false, 24, opaque},
      {"alpha-run 32", WriteAlphaRun32(w, h, alpha.data()), false, 32, alpha},
      {"indexed alpha-run 248", WriteAlphaRun248(w, h, pal.data(), index.data(), plane.data()), false, 248, index},
  };
  for (const Case& c : cases) {
    PictureRecord r;
    ASSERT_TRUE(DecodePictureInto(r, c.file.data(), c.file.size(), false, c.expand)) << c.what;
    EXPECT_EQ(r.encoding, c.encoding) << c.what;
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
    EXPECT_EQ(r.pixels, c.pixels) << c.what;
    // An indexed picture with alpha keeps three separate parts in the record: indices in pixels,
    // the plane in alpha, and the colours in palette.
    if (c.encoding == 248) { EXPECT_EQ(r.alpha, plane); }
    if (c.encoding == 8 || c.encoding == 248) { EXPECT_EQ(r.palette, pal); }
  }

  // The 32-bit buffer paths: palette colours with their alpha for 248.
  CBuffer buf;
  ASSERT_EQ(buf.Create(kBufferHeap, w, h, nullptr), 0);
  auto ar248 = WriteAlphaRun248(w, h, pal.data(), index.data(), plane.data());
  ASSERT_TRUE(DecodeAlphaRun(ar248.data(), ar248.size(), buf));
  EXPECT_EQ(std::vector<uint8_t>(buf.Pixels(), buf.Pixels() + w * h * 4), expanded(true));
  // The buffer has to match the picture's size; one extra column is enough for a refusal, and
  // nothing is clipped as ConvertPictureToBuffer does.
  CBuffer wrong;
  ASSERT_EQ(wrong.Create(kBufferHeap, w + 1, h, nullptr), 0);
  EXPECT_FALSE(DecodeAlphaRun(ar248.data(), ar248.size(), wrong));
}

TEST(PictureFormats, StackedFrameTypesAndSequenceTable) {
  const int w = 4, h = 3;
  for (int type : {1, 3}) {
    AbmInput in;
    in.type = type;
    in.width = w;
    in.height = h;
    // In type 1 the first frame is opaque and the later ones have alpha; in type 3 every frame has
    // alpha. The frames carry no rectangle, since each fills the whole width and height.
    for (int f = 0; f < 3; ++f) in.frames.push_back({{}, RandomPixels(w, h, 10 + f, type == 3 || f > 0)});
    in.sequences = {{0, {0, 1, 2}}, {2, {2, 1}}};
    auto file = WriteAbm(in);
    PictureRecord r;
    ASSERT_TRUE(DecodePictureInto(r, file.data(), file.size(), false, false)) << type;
    EXPECT_EQ(r.frames, 3);
    EXPECT_EQ(r.sequences, 2);
    std::vector<uint8_t> all;
    for (auto& f : in.frames) all.insert(all.end(), f.bgra.begin(), f.bgra.end());
    EXPECT_EQ(r.pixels, all) << type;
    // Each sequence becomes a word with its kind in the high byte, a word with its length, and
    // then its frame numbers. Kind 2 with frames 2 and 1 gives 0x0200, 2, 2, 1.
    EXPECT_EQ(r.sequence_table, (std::vector<uint16_t>{0x0000, 3, 0, 1, 2, 0x0200, 2, 2, 1}));

    PartsPicture parts;
    ASSERT_TRUE(DecodePartsPicture(parts, file, nullptr));
    EXPECT_EQ(parts.buffer.Width(), w);
    // The frames lie one below the other in a single buffer, so frame f starts at row f * h, and
    // three frames of height 3 make 9 rows.
    EXPECT_EQ(parts.buffer.Height(), 3 * h);
    EXPECT_EQ(std::vector<uint8_t>(parts.buffer.Pixels(), parts.buffer.Pixels() + all.size()), all);
  }
}

TEST(PictureFormats, GroupedFramesCutPatchesAndClearGroupsExceptThree) {
  // 8x4 base; groups 1..4 each one frame with a 2x2 rectangle at x = 0, 2, 4, 6.
  const int w = 8, h = 4;
  AbmInput in;
  in.type = 2;
  in.width = w;
  in.height = h;
  in.frames.push_back({{0, 0, w, h, 7}, RandomPixels(w, h, 20, false)});
  for (int g = 1; g <= 4; ++g) in.frames.push_back({{(g - 1) * 2, 1, 2, 2, 10 + g}, RandomPixels(2, 2, 20 + g, true)});
  // One sequence for each frame makes five groups, with group 0 holding the base. The kinds 1 and
  // 2 differ so that the flag of groups 1 and 2 can be told apart below.
  in.sequences = {{0, {0}}, {1, {1}}, {2, {2}}, {0, {3}}, {0, {4}}};
  auto file = WriteAbm(in);
  PictureRecord r;
  ASSERT_TRUE(DecodePictureInto(r, file.data(), file.size(), false, false));
  ASSERT_EQ(r.groups.size(), 5u);
  // The five stored frames come first, followed by one patch for each of groups 1 to 4, so the
  // patch of group g is at index 4 + g.
  ASSERT_EQ(r.frame_images.size(), 5u + 4u);
  EXPECT_EQ(r.groups[2].flag, 0);  // kind 2
  EXPECT_EQ(r.groups[1].flag, 1);
  EXPECT_EQ(r.groups[4].x, 6);
  EXPECT_EQ(r.groups[4].entry_count, 1);
  for (int f = 1; f <= 4; ++f) EXPECT_EQ(r.frame_images[f].bgra, in.frames[f].bgra);

  const auto& base = in.frames[0].bgra;
  // Steps by the base's width w, so it suits images as wide as the base and not the 2x2 patches.
  auto at = [&](const std::vector<uint8_t>& img, int x, int y) {
    return std::vector<uint8_t>(img.begin() + (y * w + x) * 4, img.begin() + (y * w + x) * 4 + 4);
  };
  for (int g = 1; g <= 4; ++g) {
    const FrameImage& patch = r.frame_images[4 + g];
    ASSERT_EQ(patch.width, 2);
    int x0 = (g - 1) * 2;
    // A patch holds what the base showed under the group's rectangle, taken before that area was
    // cleared.
    EXPECT_EQ(std::vector<uint8_t>(patch.bgra.begin(), patch.bgra.begin() + 4), at(base, x0, 1)) << g;
    // Group 3 stays drawn in the base frame; the others are cleared there.
    std::vector<uint8_t> expect = g == 3 ? at(base, x0, 1) : std::vector<uint8_t>(4, 0);
    // Looks at the rectangle's far corner, so a clearing that stops after the first pixel or row
    // is noticed. The base is opaque, so a cleared pixel (alpha 0) cannot be mistaken for an
    // untouched one.
    EXPECT_EQ(at(r.frame_images[0].bgra, x0 + 1, 2), g == 3 ? at(base, x0 + 1, 2) : expect) << g;
  }
  // The rectangles cover rows 1 and 2, so row 0 must come through unchanged.
  EXPECT_EQ(at(r.frame_images[0].bgra, 0, 0), at(base, 0, 0));
}

// Each case damages one field of a file that is otherwise valid, so the refusal can be put down to
// that field. Both the record decoder and the parts decoder must refuse it.
TEST(PictureFormats, LyingHeadersAreRefused) {
  auto good = WriteAlphaRun32(4, 4, RandomPixels(4, 4, 5, true).data());
  // Works on a copy and writes the value low byte first, as BMP headers store it. Offset 10 is the
  // start of the pixel data, 18 the width and 28 the bit count.
  auto patch32 = [&](size_t at, uint32_t v) {
    auto f = good;
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return f;
  };
  AbmInput in;
  in.type = 3;
  in.width = in.height = 2;
  in.frames.push_back({{}, RandomPixels(2, 2, 6, true)});
  in.sequences = {{0, {0}}};
  auto abm = WriteAbm(in);
  // This file has one frame, so its offset table is the four bytes at 66 and the sequence table
  // starts at 70. The length of the first sequence is therefore at 66 + 4 + 2 = 72.
  auto abm_patch = [&](size_t at, uint32_t v, int bytes) {
    auto f = abm;
    for (int i = 0; i < bytes; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return f;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases = {
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 40)},
      {"huge size", patch32(18, 100000)},
      {"negative width", patch32(18, 0xFFFFFFF0u)},
      {"pixel offset past the end", patch32(10, 0x7FFFFFFF)},
      {"unknown bit count", [&] { auto f = good; f[28] = 16; return f; }()},
      {"frame offset past the end", abm_patch(66, 0x10000, 4)},
      {"sequence table past the end", abm_patch(62, 0x1000, 4)},
      {"sequence longer than its table", abm_patch(66 + 4 + 2, 50, 2)},
      {"too many frames for the table", abm_patch(58, 60000, 2)},
  };
  for (const Case& c : cases) {
    PictureRecord r;
    EXPECT_FALSE(DecodePictureInto(r, c.file.data(), c.file.size(), false, false)) << c.what;
    PartsPicture p;
    EXPECT_FALSE(DecodePartsPicture(p, c.file, nullptr)) << c.what;
  }
}

TEST(PictureFormats, MaskOfAnotherSizeIsStretchedToFullScreen) {
  const int w = 640, h = 360;
  std::vector<uint8_t> index(static_cast<size_t>(w) * h);
  // Blocks of 64x90 pixels each get their own value, from 0 to 9 * 16 + 3 = 147, so a sample taken
  // from a neighbouring block is noticed.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) index[y * w + x] = static_cast<uint8_t>((x / 64) * 16 + y / 90);
  // The writer stores rows bottom-up, as the stretch expects.
  auto file = WriteBmp8(w, h, GreyPalette().data(), index.data());
  PictureRecord r;
  ASSERT_TRUE(DecodePictureInto(r, file.data(), file.size(), true, false));
  EXPECT_TRUE(r.mask_resized);
  ASSERT_EQ(r.width, 1280);
  ASSERT_EQ(r.height, 720);
  ASSERT_EQ(r.pixels.size(), 1280u * 720u);
  // Doubling both sides means that each target pixel takes the source pixel at half its position,
  // rounded down. The point 129, 181 maps to 64, 90, the very first pixel of a block (value 17),
  // so an error of one pixel towards the origin would show.
  for (auto [x, y] : {std::pair{0, 0}, {1279, 719}, {700, 200}, {129, 181}}) {
    EXPECT_EQ(r.pixels[y * 1280 + x], index[(y / 2) * w + x / 2]) << x << "," << y;
  }
}

TEST(PictureFormats, SameSizeAndEncodingReuseThePixelBlock) {
  auto a = WriteAlphaRun32(6, 6, RandomPixels(6, 6, 1, true).data());
  auto b = WriteAlphaRun32(6, 6, RandomPixels(6, 6, 2, true).data());
  auto c = WriteAlphaRun32(6, 7, RandomPixels(6, 7, 3, true).data());
  PictureRecord r;
  ASSERT_TRUE(DecodePictureInto(r, a.data(), a.size(), false, false));
  // The address is compared after the second decode: equal size and encoding must refill the block
  // in place, not allocate another. The third picture is one row taller, and for it the contents
  // matter, not the address.
  const uint8_t* block = r.pixels.data();
  ASSERT_TRUE(DecodePictureInto(r, b.data(), b.size(), false, false));
  EXPECT_EQ(r.pixels.data(), block);
  EXPECT_EQ(r.pixels, RandomPixels(6, 6, 2, true));
  ASSERT_TRUE(DecodePictureInto(r, c.data(), c.size(), false, false));
  EXPECT_EQ(r.height, 7);
  EXPECT_EQ(r.pixels, RandomPixels(6, 7, 3, true));
}

TEST(PictureFormats, BufferConversionReadsPaddedRowsAndClips) {
  // Width 3: rows are padded to 12 bytes (24-bit) and 4 bytes (8-bit).
  auto px = RandomPixels(3, 2, 9, false);
  auto file = WriteBmp24(3, 2, px.data());
  CBuffer buf;
  ASSERT_EQ(buf.Create(kBufferHeap, 2, 2, nullptr), 0);
  ASSERT_TRUE(ConvertPictureToBuffer(file.data(), file.size(), buf));
  // The buffer is one column narrower than the picture, so the third pixel of each row is dropped.
  // The source index still steps by 3, which catches a reader that steps by the buffer's width.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x)
      for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(buf.Row(y)[x * 4 + ch], px[(y * 3 + x) * 4 + ch]);
  EXPECT_EQ(buf.Row(0)[3], 0);  // alpha as the buffer had it

  std::vector<uint8_t> index = {1, 2, 3, 4, 5, 6};
  auto pal = GreyPalette();
  auto file8 = WriteBmp8(3, 2, pal.data(), index.data());
  ASSERT_TRUE(ConvertPictureToBuffer(file8.data(), file8.size(), buf));
  // Pixel 1 of row 1 has index 5, whose red is 35. Reading it correctly depends on skipping the
  // padding byte after the three indices of row 0.
  EXPECT_EQ(buf.Row(1)[4 + 2], pal[5 * 4 + 2]);
}

// A game folder with loose pictures and a graphics archive.
class PictureLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.SetLog(nullptr);
    fs::create_directories(dir.path() / "grp");
  }
  void Loose(const std::string& name, const std::vector<uint8_t>& bytes) {
    test::WriteFile(dir.path() / "grp" / name, bytes);
  }
  void Archive(std::vector<ArcInput> files) {
    std::string error;
    ASSERT_TRUE(WriteArchive(dir.path() / "GRP.AOS", files, error)) << error;
  }
  // Call this after Archive, because the archives are opened here and the engine looks at the
  // folder as it is at that moment.
  Engine& MakeEngine() {
    engine = std::make_unique<Engine>(host, EngineConfig{dir.path(), dir.path() / "save"});
    engine->archives.OpenAll(dir.path());
    return *engine;
  }
  // The blue value marks the file, so a test can tell from one byte which of several candidates
  // was loaded.
  static std::vector<uint8_t> Solid(int w, int h, uint8_t blue) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 255);
    for (size_t i = 0; i < px.size(); i += 4) px[i] = blue;
    return WriteAlphaRun32(w, h, px.data());
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (auto& b : host.MessageBoxes()) out.push_back(b.caption_utf8 + "|" + b.text_utf8);
    return out;
  }

  test::TempDir dir;
  platform::HeadlessHost host;
  // Declared last and so destroyed first, while the host it was built on still exists.
  std::unique_ptr<Engine> engine;
};

// The blue values show the order. Loose files beat the archive (b gives 3, not 4), .abm comes
// before .bmp (a gives 1) and .bmp before .cmp (c gives 5). A name that exists as written wins
// over the same name with an extension added (e.x gives 8). Letter case does not matter for loose
// files, as A.ABM answers to "a".
TEST_F(PictureLoaderTest, LookupOrder) {
  auto cmp = [](std::vector<uint8_t> f) { return HuffmanEncode(f.data(), f.size()); };
  Loose("a.bmp", Solid(1, 1, 2));
  Loose("A.ABM", Solid(1, 1, 1));
  Loose("b.cmp", cmp(Solid(1, 1, 3)));
  Archive({{"b.abm", Solid(1, 1, 4)}, {"c.bmp", Solid(1, 1, 5)}, {"c.cmp", cmp(Solid(1, 1, 6))},
           {"d.cmp", cmp(Solid(1, 1, 7))}, {"e.x", Solid(1, 1, 8)}, {"e.x.abm", Solid(1, 1, 9)}});
  Engine& e = MakeEngine();
  struct Case {
    const char* name;
    int blue;
  };
  for (Case c : std::initializer_list<Case>{{"a", 1}, {"b", 3}, {"c", 5}, {"d", 7}, {"e.x", 8}, {"a.bmp", 2}}) {
    PictureRecord r;
    ASSERT_TRUE(LoadPicture(e, r, c.name, 0, e.archives.graphics, false)) << c.name;
    EXPECT_EQ(r.pixels[0], c.blue) << c.name;
    // The record keeps the name that was asked for, without the extension of the file found.
    EXPECT_EQ(r.name, c.name);
  }
  EXPECT_TRUE(host.MessageBoxes().empty());
}

TEST_F(PictureLoaderTest, MissingAndBadPicturesKeepTheRecordAndSayWhy) {
  Loose("bad.bmp", std::vector<uint8_t>(60, 0));
  Loose("ok.bmp", Solid(2, 2, 9));
  Engine& e = MakeEngine();
  PictureRecord r;
  // A good picture goes in first, so the four failures after it have something to spoil. Each of
  // them must leave one message box and the old name and pixels.
  ASSERT_TRUE(LoadPicture(e, r, "ok", 0, e.archives.graphics, false));
  EXPECT_FALSE(LoadPicture(e, r, "nothing", 0, e.archives.graphics, false));
  EXPECT_FALSE(LoadPicture(e, r, "bad", 0, e.archives.graphics, false));
  EXPECT_FALSE(LoadPicture(e, r, "..\\secret", 0, e.archives.graphics, false));
  EXPECT_FALSE(LoadPicture(e, r, std::string(40, 'x'), 0, e.archives.graphics, false));
  EXPECT_EQ(r.name, "ok");
  EXPECT_EQ(r.pixels[0], 9);
  ASSERT_EQ(host.MessageBoxes().size(), 4u);
  EXPECT_EQ(Texts()[0], "ファイルオープンエラー|不正なグラフィック指定：nothing");
  EXPECT_EQ(Texts()[1], "ファイルオープンエラー|不正なグラフィック指定：bad");
}

TEST_F(PictureLoaderTest, ReadPictureFileFallsBackToCompressedEntry) {
  auto pic = Solid(3, 1, 4);
  Archive({{"x.cmp", HuffmanEncode(pic.data(), pic.size())}, {"y.abm", Solid(2, 1, 5)}});
  Loose("z.bmp", pic);
  Engine& e = MakeEngine();
  // The result is the picture file after Huffman decoding but still in its picture encoding, so it
  // equals the bytes that went in.
  EXPECT_EQ(ReadPictureFile(e, "x.bmp"), pic);
  EXPECT_EQ(ReadPictureFile(e, "Z.BMP"), pic);
  EXPECT_FALSE(ReadPictureFile(e, "w.bmp"));
  EXPECT_EQ(ReadAbmFile(e, "y"), Solid(2, 1, 5));
}

TEST_F(PictureLoaderTest, StartupPicturesAndTheirMessages) {
  Loose("namewnd1.abm", Solid(6, 2, 1));
  auto cell = RandomPixels(4, 2, 3, false);
  Archive({{"msgcell1.bmp", WriteBmp24(4, 2, cell.data())}});
  Engine& e = MakeEngine();
  StartupPictures pics;
  // One picture is loose, one is in the archive and the name cell is absent. The absent one costs
  // a message and leaves its buffer empty, but the other two are still loaded.
  LoadStartupPictures(e, pics);
  EXPECT_EQ(pics.name_window.buffer.Width(), 6);
  EXPECT_EQ(pics.name_window.buffer.Row(1)[0], 1);
  EXPECT_EQ(pics.message_cell.buffer.Width(), 4);
  EXPECT_EQ(pics.message_cell.buffer.Row(1)[4 + 2], cell[(4 + 1) * 4 + 2]);
  EXPECT_TRUE(pics.name_cell.buffer.Empty());
  ASSERT_EQ(Texts(), std::vector<std::string>{"メッセージ|セルＢＭＰデータの読み込みに失敗しました。"});
}

TEST_F(PictureLoaderTest, ExportCopiesOnceAndNeverOverwrites) {
  Loose("ev01.bmp", Solid(2, 2, 1));
  Archive({{"ev02.abm", Solid(2, 2, 2)}});
  Engine& e = MakeEngine();
  ASSERT_TRUE(ExportPicture(e, "ev01"));
  ASSERT_TRUE(ExportPicture(e, "ev02"));
  EXPECT_EQ(test::ReadFileBytes(dir.path() / "save" / "bmp" / "ev01.bmp"), Solid(2, 2, 1));
  EXPECT_EQ(test::ReadFileBytes(dir.path() / "save" / "bmp" / "ev02.abm"), Solid(2, 2, 2));
  // Different contents in the existing copy reveal whether the next export writes to it. That
  // export still reports success.
  test::WriteFile(dir.path() / "save" / "bmp" / "ev01.bmp", std::string("keep"));
  ASSERT_TRUE(ExportPicture(e, "ev01"));
  EXPECT_EQ(test::ReadFileBytes(dir.path() / "save" / "bmp" / "ev01.bmp"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  // A copy in another letter case is the same file; nothing else is left in the folder.
  ASSERT_TRUE(ExportPicture(e, "EV01"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(dir.path() / "save" / "bmp")) left.push_back(entry.path().filename().string());
  // A directory iterator gives entries in no fixed order, so they are sorted before the
  // comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"ev01.bmp", "ev02.abm"}));
  EXPECT_FALSE(ExportPicture(e, "ev03"));
  EXPECT_EQ(host.MessageBoxes().size(), 1u);
  // A save folder that cannot hold the bmp folder.
  fs::remove_all(dir.path() / "save");
  test::WriteFile(dir.path() / "save", std::string("not a folder"));
  EXPECT_FALSE(ExportPicture(e, "ev01"));
  ASSERT_EQ(host.MessageBoxes().size(), 2u);
  EXPECT_EQ(Texts()[1], "確認|出力ＢＭＰファイルの生成に失敗しました。");
}

}  // namespace
}  // namespace tul

namespace tul {
namespace {

// The demo game's generated pictures are found and decoded by the loaders.
TEST(DemoGamePictures, StartupPicturesAndBackgroundsLoad) {
  // Saves go to a temporary folder, apart from the demo game's own. An empty list of message boxes
  // at the end means that no loader reported a missing or unreadable picture.
  platform::HeadlessHost host;
  host.SetLog(nullptr);
  test::TempDir save;
  Engine engine(host, EngineConfig{TUL_DEMO_GAME_DIR, save.path()});
  engine.archives.OpenAll(TUL_DEMO_GAME_DIR);
  StartupPictures pics;
  LoadStartupPictures(engine, pics);
  EXPECT_EQ(pics.name_window.buffer.Width(), 236);
  EXPECT_EQ(pics.name_window.buffer.Height(), 52);
  EXPECT_FALSE(pics.message_cell.buffer.Empty());
  EXPECT_FALSE(pics.name_cell.buffer.Empty());
  for (const char* bg : {"bg01", "bg02"}) {
    PictureRecord r;
    ASSERT_TRUE(LoadPicture(engine, r, bg, 0, engine.archives.graphics, false)) << bg;
    EXPECT_EQ(r.width, 1280);
    EXPECT_EQ(r.height, 720);
    EXPECT_EQ(r.encoding, 24);
  }
  EXPECT_TRUE(host.MessageBoxes().empty());
}

}  // namespace
}  // namespace tul
