/*
 * Runs the `pic` and `huff` commands as child processes and checks built-in pictures directly
 * through the library. The round trip makes a repeatable random picture, writes it as PNG, encodes
 * it to a game format, decodes each frame back to PNG and compares the pixels exactly. The failure
 * tests look only at exit codes, since the helper that starts the program throws its error output
 * away. Test files live in a temporary folder for each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "platform/png_reader.h"
#include "platform/png_writer.h"
#include "resources/builtin_pictures.h"
#include "resources/picture_decode.h"
#include "test_support.h"

namespace tul {
namespace {

namespace fs = std::filesystem;

int Tul(const std::string& args) {
  std::string cmd = std::string(TUL_BINARY) + " " + args + " 2>/dev/null";
  return WEXITSTATUS(std::system(cmd.c_str()));
}

// The seed comes from the size alone, so a failing picture can be made again: 12 by 5 gives 12 *
// 31 + 5 = 377.
platform::RgbaImage Picture(int w, int h, bool alpha, int colours) {
  platform::RgbaImage img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
  std::mt19937 rng(static_cast<uint32_t>(w * 31 + h));
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    int c = static_cast<int>(rng() % static_cast<uint32_t>(colours));
    // The casts keep the low byte: for c = 10 the red value is 370, stored as 114. The channels
    // thus depend on c modulo 256.
    img.rgba[i] = static_cast<uint8_t>(c * 37);
    img.rgba[i + 1] = static_cast<uint8_t>(c * 91);
    img.rgba[i + 2] = static_cast<uint8_t>(c * 13 + 1);
    img.rgba[i + 3] = 255;
    if (alpha) {
      uint32_t k = rng() % 3;
      img.rgba[i + 3] = k == 0 ? 0 : k == 1 ? 255 : static_cast<uint8_t>(1 + rng() % 254);
      // The colour under a fully transparent pixel can't be seen, so it is set to black. The exact
      // comparison after the round trip then doesn't hang on whether a format keeps it.
      if (img.rgba[i + 3] == 0) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = 0;
    }
  }
  return img;
}

bool WriteRgba(const fs::path& path, const platform::RgbaImage& img) {
  // The writer takes blue first, so red and blue are swapped in a copy and the caller's picture
  // stays as it was for the later comparison.
  std::vector<uint8_t> bgra = img.rgba;
  for (size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  return platform::WritePngBgra(path, bgra.data(), img.width, img.height, img.width * 4, false);
}

TEST(PicCommand, EncodeThenDecodeRoundTripsEveryFormat) {
  test::TempDir dir;
  struct Case {
    const char* format;
    bool alpha;
    int colours;
    int frames;
  };
  const Case cases[] = {{"bmp8", false, 200, 1}, {"bmp24", false, 100000, 1}, {"ar32", true, 100000, 1},
                        {"ar248", true, 255, 1}, {"abm1", false, 100000, 3}, {"abm2", true, 100000, 2},
                        {"abm3", true, 100000, 4}};
  for (const Case& c : cases) {
    for (bool cmp : {false, true}) {
      const int w = 12, fh = 5;
      // The frames are stacked from top to bottom in one picture: four frames of 5 rows make it 20
      // rows high.
      auto img = Picture(w, fh * c.frames, c.alpha, c.colours);
      std::string error;
      fs::path in = dir.path() / "in.png", out = dir.path() / (cmp ? "pic.cmp" : "pic.bin");
      ASSERT_TRUE(WriteRgba(in, img));
      ASSERT_EQ(Tul("pic encode " + in.string() + " " + out.string() + " --format " + c.format +
                    " --frames " + std::to_string(c.frames) + (cmp ? " --cmp" : "")),
                0)
          << c.format;
      for (int k = 0; k < c.frames; ++k) {
        fs::path png = dir.path() / "out.png";
        // Decoding is told no format, so it has to recognise the picture, packed or not, from the
        // file.
        ASSERT_EQ(Tul("pic decode " + out.string() + " " + png.string() + " --frame " + std::to_string(k)), 0)
            << c.format;
        platform::RgbaImage back;
        ASSERT_TRUE(platform::ReadPng(png, back, error)) << error;
        ASSERT_EQ(back.width, w);
        ASSERT_EQ(back.height, fh);
        // One frame is 12 * 5 * 4 = 240 bytes, so frame 1 is compared with bytes 240 to 479 of the
        // source.
        std::vector<uint8_t> want(img.rgba.begin() + k * w * fh * 4, img.rgba.begin() + (k + 1) * w * fh * 4);
        EXPECT_EQ(back.rgba, want) << c.format << " frame " << k << (cmp ? " cmp" : "");
      }
      EXPECT_EQ(Tul("pic decode " + out.string() + " " + (dir.path() / "x.png").string() + " --frame 9"), 1);
    }
  }
}

TEST(PicCommand, BadArgumentsAndFilesFailCleanly) {
  test::TempDir dir;
  test::WriteFile(dir.path() / "junk.bmp", std::string(100, 'x'));
  // The literal is split because a hex escape takes in all hex digits that follow, and a, b and c
  // are such digits. The explicit length is 7, four bytes and three letters.
  test::WriteFile(dir.path() / "junk.cmp", std::string("\xFF\xFF\xFF\x7F" "abc", 7));
  auto img = Picture(6, 2, false, 3);
  ASSERT_TRUE(WriteRgba(dir.path() / "odd.png", img));
  const std::string d = dir.path().string() + "/";
  EXPECT_EQ(Tul("pic decode " + d + "junk.bmp " + d + "o.png"), 1);
  EXPECT_EQ(Tul("pic decode " + d + "junk.cmp " + d + "o.png"), 1);
  EXPECT_EQ(Tul("pic decode " + d + "missing.bmp " + d + "o.png"), 1);
  EXPECT_EQ(Tul("pic encode " + d + "odd.png " + d + "o.bmp --format bmp24"), 1);  // width 6
  EXPECT_EQ(Tul("pic encode " + d + "odd.png " + d + "o.bmp --format gif"), 1);
  // Two rows can't be shared out evenly among three frames.
  EXPECT_EQ(Tul("pic encode " + d + "odd.png " + d + "o.abm --format abm3 --frames 3"), 1);
  EXPECT_EQ(Tul("pic frobnicate a b"), 1);
  EXPECT_EQ(Tul("huff unpack " + d + "junk.cmp " + d + "o"), 1);
  // Packing takes any bytes, so the file that was no picture above serves here for a round trip.
  EXPECT_EQ(Tul("huff pack " + d + "junk.bmp " + d + "p"), 0);
  EXPECT_EQ(Tul("huff unpack " + d + "p " + d + "q"), 0);
  EXPECT_EQ(test::ReadFileBytes(dir.path() / "q"), test::ReadFileBytes(dir.path() / "junk.bmp"));
}

TEST(BuiltinPictures, SixAlphaRunPicturesOfTheirSizes) {
  struct Case {
    const char* name;
    int w, h;
  };
  for (Case c : {Case{"HANA01", 16, 256}, {"HANA02", 24, 384}, {"RAIN01", 16, 64}, {"RAIN02", 24, 128},
                 {"SNOW01", 16, 16}, {"SNOW02", 24, 24}}) {
    auto bytes = BuiltinPicture(c.name);
    ASSERT_TRUE(bytes) << c.name;
    CBuffer buf;
    ASSERT_EQ(buf.Create(kBufferHeap, c.w, c.h, nullptr), 0);
    ASSERT_TRUE(DecodeAlphaRun(bytes->data(), bytes->size(), buf)) << c.name;
    int visible = 0, transparent = 0;
    // The fourth byte of a pixel is its alpha, and any value but 0 counts as visible.
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) (buf.Row(y)[x * 4 + 3] ? visible : transparent)++;
    // More than a twentieth must be visible: for 16 by 256 that is 4096 / 20 = 204, so at least
    // 205 pixels. An all-blank picture would fail here, and a fully covered one fails the next
    // check.
    EXPECT_GT(visible, c.w * c.h / 20) << c.name;
    EXPECT_GT(transparent, 0) << c.name;
  }
  EXPECT_FALSE(BuiltinPicture("HANA03"));
}

}  // namespace
}  // namespace tul
