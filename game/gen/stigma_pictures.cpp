// The status screen's pictures: two backgrounds (before and after the game's
// end), the emblem sheet (exactly 1664 x 456: five rows of emblems by level
// and the close button in three looks), the rule mask of the fourth emblem
// (1280 x 720, one byte a pixel straight after the headers), the effect that
// plays over the first three (thirteen frames of 352 x 400 stacked, its first
// sequence 25 entries long so that every second entry ends on the last), and
// the window button that opens the screen.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "gen/lettering.h"
#include "resources/picture_writer.h"

namespace tul::gamegen {
namespace {

// Each character's colour and where its emblems lie in the sheet.
struct Row {
  Colour colour;
  int y, w, h, levels;
};
const Row kRows[5] = {
    {{90, 110, 240}, 0, 64, 56, 6},     // crimson petals
    {{230, 150, 70}, 56, 64, 56, 6},    // blue petals
    {{110, 200, 120}, 112, 64, 56, 6},  // green petals
    {{220, 200, 240}, 280, 80, 176, 14},  // a column that fills
    {{60, 190, 240}, 168, 208, 112, 8},   // a crest of stars
};
// The third row's levels 3 and 4 share a picture and level 5 lies over its right edge.
const int kDelinColumns[6] = {0, 64, 128, 192, 192, 240};
constexpr int kEffectWidth = 352, kEffectHeight = 400, kEffectFrames = 13, kEffectEntries = 25;

Canvas Background(Lettering& text, bool ended) {
  Canvas c(1280, 720);
  const Colour top = ended ? Colour{70, 50, 90} : Colour{80, 50, 40}, bottom = ended ? Colour{30, 20, 40} : Colour{30, 20, 15};
  c.Each([&](int x, int y) { c.Blend(x, y, Mix(top, bottom, y / 720.0 + x / 6000.0), 1); });
  Panel(c, 60, 200, 1000, 300, 24, Colour{60, 50, 50, 120}, Colour{40, 30, 30, 120}, Colour{200, 190, 170, 110});
  text.Draw(c, ended ? "ステータス・終" : "ステータス", 40, 30, 36, 0xF0E0C0);
  const char* names[5] = {"ペラ", "コルヴァ", "デリン", "フェンラ", "ガストル"};
  const int xs[5] = {102, 270, 417, 687, 785};
  for (int i = 0; i < 5; ++i) text.Draw(c, names[i], xs[i], i == 3 ? 450 : i == 4 ? 548 : 462, 20, 0xE0E0E0);
  return c;
}

// `n` petals round the centre of a cell; none at level 0, only the seed.
void Petals(Canvas& c, int x, int y, int w, int h, int n, const Colour& colour) {
  const double cx = x + w / 2.0, cy = y + h / 2.0, out = std::min(15.0, w / 2.0 - 10.5);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / std::max(n, 1) - std::numbers::pi / 2;
    c.Disc(cx + std::cos(a) * out, cy + std::sin(a) * out, 9, 1.5, colour);
  }
  c.Disc(cx, cy, 6, 1.5, Colour{240, 250, 255});
}

void Column(Canvas& c, int x, int y, int level, const Colour& colour) {
  Panel(c, x + 20, y + 4, 40, 168, 12, Colour{50, 40, 40, 200}, Colour{30, 25, 25, 200}, Colour{220, 220, 220});
  const int filled = level * 160 / 13;
  for (int yy = y + 168 - filled; yy < y + 168; ++yy)
    for (int xx = x + 26; xx < x + 54; ++xx) c.Blend(xx, yy, colour, 1);
}

void Crest(Canvas& c, int x, int y, int level, const Colour& colour) {
  Panel(c, x + 4, y + 8, 200, 96, 20, Colour{50, 60, 70, 210}, Colour{25, 30, 40, 210}, colour);
  for (int i = 0; i < level; ++i) {
    const double cx = x + 30 + i * 21.0, cy = y + 56;
    Triangle(c, cx - 9, cy + 5, cx + 9, cy + 5, cx, cy - 11, colour);
    Triangle(c, cx - 9, cy - 5, cx + 9, cy - 5, cx, cy + 11, colour);
  }
}

void CloseButton(Canvas& c, Lettering& text, int look) {
  const Colour faces[3][2] = {{{90, 60, 40, 235}, {60, 40, 25, 240}},
                              {{170, 120, 70, 245}, {120, 80, 50, 245}},
                              {{60, 170, 240, 250}, {30, 110, 200, 250}}};
  Panel(c, 385, 1 + 32 * look, 94, 30, 8, faces[look][0], faces[look][1], Colour{250, 235, 220});
  text.Draw(c, "閉じる", 384 + (96 - 60) / 2, 32 * look + 6, 20);
}

Canvas Sheet(Lettering& text) {
  Canvas c(1664, 456);
  for (int r = 0; r < 2; ++r)
    for (int v = 0; v < 6; ++v) Petals(c, 64 * v, kRows[r].y, 64, 56, v, kRows[r].colour);
  // Levels 3 (and 4) and 5 of the third row keep to the 48 columns their cells do not share.
  for (int v : {0, 1, 2, 3, 5}) {
    const int x = kDelinColumns[v] + (v == 5 ? 16 : 0);
    Petals(c, x, kRows[2].y, v >= 3 ? 48 : 64, 56, v, kRows[2].colour);
  }
  for (int v = 0; v < 14; ++v) Column(c, 80 * v, kRows[3].y, v, kRows[3].colour);
  for (int v = 0; v < 8; ++v) Crest(c, 208 * v, kRows[4].y, v, kRows[4].colour);
  for (int look = 0; look < 3; ++look) CloseButton(c, text, look);
  return c;
}

// A downward wipe with a soft, wavy edge.
std::vector<uint8_t> DownMask() {
  std::vector<uint8_t> m(1280 * 720);
  for (int y = 0; y < 720; ++y)
    for (int x = 0; x < 1280; ++x) {
      const double v = y / 719.0 * 230 + 12 * std::sin(x / 60.0);
      m[static_cast<size_t>(y) * 1280 + x] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
    }
  return m;
}

// A ring of light that widens and brightens to a flash at frame 10 (entry 20,
// when the emblem changes) and fades in the two after it.
AbmInput Effect() {
  AbmInput in;
  in.type = kAbmType3;
  in.width = kEffectWidth;
  in.height = kEffectHeight;
  for (int f = 0; f < kEffectFrames; ++f) {
    Canvas c(kEffectWidth, kEffectHeight);
    const double strength = f <= 10 ? 0.3 + 0.07 * f : 0.4 - 0.18 * (f - 10);
    const double radius = 20 + 9.0 * f;
    const double cx = kEffectWidth / 2.0, cy = kEffectHeight / 2.0;
    c.Each([&](int x, int y) {
      const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
      const double ring = std::exp(-std::pow((d - radius) / 10, 2));
      const double glow = f == 10 ? std::exp(-std::pow(d / 60, 2)) : 0;
      c.Blend(x, y, Colour{255, 240, 220, 255 * strength}, std::min(1.0, ring + glow));
    });
    for (int k = 0; k < 8; ++k) {
      const double a = k * std::numbers::pi / 4 + f * 0.2;
      c.Disc(cx + std::cos(a) * radius * 1.2, cy + std::sin(a) * radius * 1.2, 3, 2, Colour{255, 255, 255, 255 * strength});
    }
    in.frames.push_back({{}, c.Pixels()});
  }
  AbmSequence s;
  for (int i = 0; i < kEffectEntries; ++i) s.frames.push_back(static_cast<uint16_t>(i / 2));
  in.sequences.push_back(s);
  return in;
}

// The window button: three looks of 80 x 28, a petal mark on each.
Canvas WindowButton() {
  Canvas c(80, 84);
  const Colour faces[3] = {{90, 60, 40, 220}, {170, 120, 70, 235}, {60, 170, 240, 245}};
  for (int cell = 0; cell < 3; ++cell) {
    Panel(c, 1, cell * 28 + 1, 78, 26, 9, faces[cell], faces[cell], Colour{245, 235, 225});
    for (int i = 0; i < 5; ++i) {
      const double a = 2 * std::numbers::pi * i / 5;
      c.Disc(40 + std::cos(a) * 6, cell * 28 + 14 + std::sin(a) * 6, 3.5, 1, kRows[0].colour);
    }
  }
  return c;
}

}  // namespace

bool GenerateStigmaPictures(const std::filesystem::path& stage) {
  const auto grp = stage / "GRP";
  Lettering text;
  const Canvas before = Background(text, false), after = Background(text, true), sheet = Sheet(text);
  const std::vector<uint8_t> mask = DownMask();
  const std::vector<uint8_t> effect = WriteAbm(Effect());
  const Canvas button = WindowButton();
  return !effect.empty() && Write(grp / "sti_bk00.bmp", WriteBmp24(1280, 720, before.Pixels().data())) &&
         Write(grp / "sti_bk01.bmp", WriteBmp24(1280, 720, after.Pixels().data())) &&
         Write(grp / "sti_cp.abm", WriteAlphaRun32(1664, 456, sheet.Pixels().data())) &&
         Write(grp / "k_dwn00.msk", WriteRawMask(1280, 720, mask.data())) && Write(grp / "eff101a.abm", effect) &&
         Write(grp / "btn_stig.abm", WriteAlphaRun32(80, 84, button.Pixels().data()));
}

}  // namespace tul::gamegen
