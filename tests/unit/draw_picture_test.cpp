// DrawPicture by kind and blend mode against the plain per-pixel formulas,
// on a 4x2 picture over a 6x4 destination (scalar paths).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

#include "render/blend.h"
#include "scene/composition.h"
#include "scene/message_windows.h"
#include "script_fixture.h"

namespace tul::test {
namespace {

using Pixel = std::array<int, 4>;  // blue, green, red, alpha

class DrawPictureTest : public ScriptFixture {
 protected:
  DrawPictureTest() {
    dst.Create(kBufferHeap, 6, 4, nullptr);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) *dst.Pixel32(x, y) = Pack({40 + x * 30, 200 - y * 40, 90, 77});
  }

  static uint32_t Pack(const Pixel& p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
  }
  static Pixel Unpack(uint32_t v) {
    return {static_cast<int>(v & 0xFF), static_cast<int>(v >> 8 & 0xFF), static_cast<int>(v >> 16 & 0xFF),
            static_cast<int>(v >> 24)};
  }
  // A 4x2 picture of 32-bit pixels of varied colour and alpha.
  static PictureRecord TrueColour(int encoding) {
    PictureRecord r;
    r.name = "p";
    r.encoding = encoding;
    r.width = 4, r.height = 2;
    for (int i = 0; i < 8; ++i) {
      const Pixel p{i * 31, 255 - i * 20, (i * 97) % 256, i * 36};
      for (int c = 0; c < 4; ++c) r.pixels.push_back(static_cast<uint8_t>(p[static_cast<size_t>(c)]));
    }
    return r;
  }
  // The source pixels of a 4x2 true-colour picture.
  static std::vector<Pixel> Sources(const PictureRecord& r) {
    std::vector<Pixel> out;
    for (size_t at = 0; at + 3 < r.pixels.size(); at += 4) out.push_back({r.pixels[at], r.pixels[at + 1], r.pixels[at + 2], r.pixels[at + 3]});
    return out;
  }
  // Every destination pixel after drawing `r` at (1, 1) equals `expect`
  // applied to the source pixel over it, and the rest is untouched.
  void ExpectEach(PictureRecord& r, int alpha, const std::function<Pixel(const Pixel& s, const Pixel& d)>& expect,
                  std::vector<Pixel> sources = {}) {
    if (sources.empty()) sources = Sources(r);
    std::vector<uint32_t> before;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) before.push_back(*dst.Pixel32(x, y));
    DrawPicture(engine, r, 1, 1, dst, 0, 0, alpha);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const Pixel d = Unpack(before[static_cast<size_t>(y * 6 + x)]);
        const bool inside = x >= 1 && x < 5 && y >= 1 && y < 3;
        const Pixel want = inside ? expect(sources[static_cast<size_t>((y - 1) * 4 + (x - 1))], d) : d;
        EXPECT_EQ(Unpack(*dst.Pixel32(x, y)), want) << "at " << x << "," << y;
      }
  }
  static int Floor256(int v) { return v >> 8; }  // floor(v / 256) for negative v too

  CBuffer dst;
};

TEST_F(DrawPictureTest, Kind32BlendModesFollowTheirFormulas) {
  const auto towards = [](int level) {
    return [level](const Pixel& s, const Pixel& d) {
      Pixel o = d;
      for (int c = 0; c < 3; ++c) o[c] = d[c] + Floor256(s[3] * (level - d[c]));
      return o;
    };
  };
  const auto alpha = [](const Pixel& s, const Pixel& d) {
    Pixel o = d;
    for (int c = 0; c < 3; ++c) o[c] = d[c] + Floor256((s[c] - d[c]) * s[3]);
    o[3] = s[3];
    return o;
  };
  const auto add = [](const Pixel& s, const Pixel& d) {
    Pixel o = d;
    for (int c = 0; c < 3; ++c) o[c] = std::min(255, d[c] + s[c]);
    return o;
  };
  const auto sub = [](const Pixel& s, const Pixel& d) {
    Pixel o = d;
    for (int c = 0; c < 3; ++c) o[c] = std::max(0, d[c] - s[c]);
    return o;
  };
  const std::vector<std::pair<int, std::function<Pixel(const Pixel&, const Pixel&)>>> modes = {
      {0, alpha}, {1, add}, {2, towards(0)}, {3, towards(255)}, {4, sub}, {9, alpha}};
  for (const auto& [mode, formula] : modes) {
    SCOPED_TRACE(mode);
    PictureRecord r = TrueColour(kAlphaRun32);
    r.blend = static_cast<int8_t>(mode);
    ExpectEach(r, 255, formula);
  }
}

TEST_F(DrawPictureTest, Kind24IsCopiedAddedOrBlendedAtAConstantAlpha) {
  PictureRecord r = TrueColour(kTrueColour24);
  ExpectEach(r, 255, [](const Pixel& s, const Pixel&) { return s; });
  ExpectEach(r, 100, [](const Pixel& s, const Pixel& d) {
    Pixel o = d;
    for (int c = 0; c < 3; ++c) o[c] = d[c] + Floor256(100 * (s[c] - d[c]));
    return o;
  });
  r.blend = 1;
  ExpectEach(r, 255, [](const Pixel& s, const Pixel& d) {
    Pixel o = d;
    for (int c = 0; c < 3; ++c) o[c] = std::min(255, d[c] + s[c]);
    return o;
  });
}

TEST_F(DrawPictureTest, IndexedKindsLookTheirColoursUpInThePalette) {
  PictureRecord r;
  r.name = "i";
  r.width = 4, r.height = 2;
  r.palette.assign(kPaletteSize, 0);
  for (int i = 0; i < 8; ++i) {
    r.pixels.push_back(static_cast<uint8_t>(i * 3));
    r.alpha.push_back(static_cast<uint8_t>(i * 36));
    r.palette[static_cast<size_t>(i * 3 * 4)] = static_cast<uint8_t>(10 + i * 20);
    r.palette[static_cast<size_t>(i * 3 * 4 + 2)] = static_cast<uint8_t>(250 - i * 20);
  }
  // The picture as colours: the palette entry and the pixel's own alpha.
  std::vector<Pixel> sources;
  for (int i = 0; i < 8; ++i) {
    const uint8_t* e = r.palette.data() + r.pixels[static_cast<size_t>(i)] * 4;
    sources.push_back({e[0], e[1], e[2], r.alpha[static_cast<size_t>(i)]});
  }
  r.encoding = kIndexed8;
  ExpectEach(r, 255, [](const Pixel& s, const Pixel&) { return Pixel{s[0], s[1], s[2], 255}; }, sources);
  r.encoding = kIndexedAlphaRun248;
  for (const int a : {255, 200}) {
    SCOPED_TRACE(a);
    ExpectEach(
        r, a,
        [a](const Pixel& s, const Pixel& d) {
          const int u = a >= 255 ? s[3] : a * s[3] / 256;
          Pixel o = d;
          for (int c = 0; c < 3; ++c) o[c] = d[c] + Floor256((s[c] - d[c]) * u);
          o[3] = u;
          return o;
        },
        sources);
  }
}

// A record whose cells or kind cannot be drawn leaves the destination alone
// and reads nothing outside its planes.
TEST_F(DrawPictureTest, CellsOutsideThePictureAndUnknownKindsDrawNothingOutside) {
  PictureRecord r = TrueColour(kTrueColour24);
  std::vector<uint32_t> before(dst.Pixel32(0, 0), dst.Pixel32(0, 0) + 24);
  DrawPicture(engine, r, 0, 0, dst, 0, 2, 255);  // three cells in two rows
  EXPECT_TRUE(std::equal(before.begin(), before.end(), dst.Pixel32(0, 0)));
  DrawPicture(engine, r, 0, 0, dst, 5, -1, 255);  // no cell count: one band, the cell brought inside
  EXPECT_EQ(Unpack(*dst.Pixel32(3, 1)), Sources(r)[7]);
  FillColour(dst, 0, 0, 6, 4, 0x123456);
  const std::vector<uint32_t> filled(dst.Pixel32(0, 0), dst.Pixel32(0, 0) + 24);
  r.pixels.resize(8);  // planes shorter than the size says
  DrawPicture(engine, r, 0, 0, dst, 0, 0, 255);
  EXPECT_TRUE(std::equal(filled.begin(), filled.end(), dst.Pixel32(0, 0)));
  r = TrueColour(99);
  DrawPicture(engine, r, 0, 0, dst, 0, 0, 255);
  EXPECT_EQ(TakeBoxes(), std::vector<std::string>{"デバッグ|画像 p の種類 99 は表示できません。"});
}

}  // namespace
}  // namespace tul::test
