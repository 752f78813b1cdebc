// The demo game's start-up pictures and backgrounds, drawn in code and written
// with the engine's own picture writers.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "platform/file_bytes.h"
#include "resources/huffman.h"
#include "resources/picture_writer.h"

namespace tul::gamegen {
namespace {

// Daytime meadow: sky, sun, drifting clouds, two ridges of hills.
Canvas Meadow() {
  Canvas c(1280, 720);
  const Colour sky_top{230, 170, 90}, sky_low{245, 225, 200}, near_hill{60, 150, 70}, far_hill{120, 170, 110};
  c.Each([&](int x, int y) {
    c.Blend(x, y, Mix(sky_top, sky_low, y / 480.0), 1);
    const double far = 430 + 40 * std::sin(x / 170.0) + 18 * std::sin(x / 53.0 + 1);
    const double near = 540 + 55 * std::sin(x / 260.0 + 2) + 12 * std::sin(x / 41.0);
    if (y > far) c.Blend(x, y, Mix(far_hill, near_hill, (y - far) / 400.0), std::min(1.0, y - far));
    if (y > near) c.Blend(x, y, Mix(near_hill, Colour{30, 100, 40}, (y - near) / 200.0), std::min(1.0, y - near));
  });
  Scatter rnd(7);
  for (int i = 0; i < 6; ++i) {
    const double cx = 100 + 160 * i + 50 * rnd.Next(), cy = 150 + 120 * rnd.Next();
    for (int k = 0; k < 6; ++k)
      c.Disc(cx + (k - 2.5) * 22, cy + 8 * std::sin(k * 1.7), 24 + 10 * rnd.Next(), 14, Colour{255, 252, 250, 210});
  }
  c.Disc(1110, 100, 46, 30, Colour{200, 245, 255});
  return c;
}

// Evening town: a dusk gradient with stars and a crescent moon over rows of
// houses with lit windows.
Canvas Dusk() {
  Canvas c(1280, 720);
  const Colour top{70, 20, 25}, low{120, 90, 200};
  c.Each([&](int x, int y) { c.Blend(x, y, Mix(top, low, y / 720.0), 1); });
  Scatter rnd(11);
  for (int i = 0; i < 260; ++i) {
    double x = rnd.Next() * 1280, y = rnd.Next() * 420;
    c.Disc(x, y, 0.6 + 1.2 * rnd.Next(), 1, Colour{255, 250, 240, 150 + 100 * rnd.Next()});
  }
  // A crescent: the moon's disc less a disc shifted towards the upper right.
  for (int y = 90; y < 210; ++y)
    for (int x = 190; x < 310; ++x) {
      const double lit = std::clamp(52 - std::hypot(x + 0.5 - 250, y + 0.5 - 150), 0.0, 1.0);
      const double shade = std::clamp(50 - std::hypot(x + 0.5 - 272, y + 0.5 - 138), 0.0, 1.0);
      c.Blend(x, y, Colour{200, 235, 250}, lit * (1 - shade));
    }
  double x = 0;
  while (x < 1280) {
    const double w = 80 + 90 * rnd.Next(), h = 120 + 180 * rnd.Next();
    const Colour wall = Mix(Colour{40, 25, 30}, Colour{60, 40, 45}, rnd.Next());
    for (int yy = static_cast<int>(720 - h); yy < 720; ++yy)
      for (int xx = static_cast<int>(x); xx < static_cast<int>(x + w); ++xx) c.Blend(xx, yy, wall, 1);
    for (double wy = 720 - h + 18; wy < 700; wy += 34)
      for (double wx = x + 12; wx + 14 < x + w; wx += 28)
        if (rnd.Next() < 0.45)
          for (int yy = 0; yy < 16; ++yy)
            for (int xx = 0; xx < 12; ++xx)
              c.Blend(static_cast<int>(wx) + xx, static_cast<int>(wy) + yy, Colour{110, 210, 255}, 1);
    x += w + 4;
  }
  return c;
}

// The speaker's name plate: a translucent rounded panel with a light rim.
// Narrower than the engine's default plate, so that the window's row of
// buttons fits beside it.
Canvas NamePlate() {
  Canvas c(236, 52);
  const double r = 14;
  c.Each([&](int x, int y) {
    const double d = RoundedDistance(x, y, 1, 1, 234, 50, r);
    const double inside = std::clamp(0.5 - d, 0.0, 1.0);
    if (inside <= 0) return;
    c.Blend(x, y, Mix(Colour{90, 40, 30, 200}, Colour{60, 20, 15, 215}, y / 52.0), inside);
    const double rim = std::clamp(1.5 - std::abs(d + 1.5), 0.0, 1.0);
    c.Blend(x, y, Colour{250, 235, 220, 255}, rim);
  });
  return c;
}

// An opaque panel with a faint diagonal weave, for the cells the message
// windows restore.
Canvas Cell(int w, int h, const Colour& base) {
  Canvas c(w, h);
  c.Each([&](int x, int y) {
    const double weave = 0.5 + 0.5 * std::sin((x + y) * std::numbers::pi / 8);
    c.Blend(x, y, Mix(base, Colour{base.b + 25, base.g + 25, base.r + 25}, weave * 0.5), 1);
  });
  return c;
}

}  // namespace

bool GeneratePictures(const std::filesystem::path& stage) {
  const auto grp = stage / "GRP";
  Canvas plate = NamePlate();
  Canvas message_cell = Cell(32, 32, Colour{70, 35, 25});
  Canvas name_cell = Cell(524, 116, Colour{70, 35, 25});
  Canvas meadow = Meadow(), dusk = Dusk();
  auto dusk_file = WriteBmp24(dusk.Width(), dusk.Height(), dusk.Pixels().data());
  return Write(grp / "namewnd1.abm", WriteAlphaRun32(plate.Width(), plate.Height(), plate.Pixels().data())) &&
         Write(grp / "msgcell1.bmp", WriteBmp24(32, 32, message_cell.Pixels().data())) &&
         Write(grp / "namecell1.bmp", WriteBmp24(524, 116, name_cell.Pixels().data())) &&
         Write(grp / "bg01.bmp", WriteBmp24(meadow.Width(), meadow.Height(), meadow.Pixels().data())) &&
         // Stored compressed only: found through the .cmp step of the lookup.
         Write(grp / "bg02.cmp", HuffmanEncode(dusk_file.data(), dusk_file.size()));
}

}  // namespace tul::gamegen
