// The story's own pictures: the title screen, the hill with its lighthouse,
// and the two event pictures the endings show (and the CG gallery unlocks).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "gen/lettering.h"
#include "resources/picture_writer.h"

namespace tul::gamegen {
namespace {

void Sky(Canvas& c, const Colour& top, const Colour& low, double horizon) {
  c.Each([&](int x, int y) { c.Blend(x, y, Mix(top, low, y / horizon), 1); });
}

void Stars(Canvas& c, uint32_t seed, int count, double below) {
  Scatter rnd(seed);
  for (int i = 0; i < count; ++i) {
    const double x = rnd.Next() * c.Width(), y = rnd.Next() * below;
    c.Disc(x, y, 0.6 + 1.3 * rnd.Next(), 1, Colour{255, 250, 240, 140 + 110 * rnd.Next()});
  }
}

// The hill's outline: its height above the bottom at x, the top near `peak`.
double HillTop(double x, double peak, double base) {
  const double d = (x - peak) / 520;
  return base - 260 * std::exp(-d * d * 2.2) - 12 * std::sin(x / 37.0);
}

void Hill(Canvas& c, double peak, double base, const Colour& near, const Colour& far) {
  c.Each([&](int x, int y) {
    const double top = HillTop(x, peak, base);
    if (y > top) c.Blend(x, y, Mix(far, near, (y - top) / 220), std::min(1.0, y - top));
  });
}

// The lighthouse: a white tower with red bands standing on the hill's top,
// its lamp lit, and the beam when `beam` is above 0.
void Lighthouse(Canvas& c, double cx, double ground, double beam) {
  const double height = 230, low_half = 30, top_half = 18, top = ground - height;
  for (int y = static_cast<int>(top); y < static_cast<int>(ground) + 4; ++y)
    for (int x = static_cast<int>(cx - low_half - 2); x <= static_cast<int>(cx + low_half + 2); ++x) {
      const double t = (y - top) / height, half = top_half + (low_half - top_half) * t;
      const double d = std::abs(x + 0.5 - cx) - half;
      const bool band = static_cast<int>((y - top) / 38) % 2 == 1;
      c.Blend(x, y, band ? Colour{60, 60, 200} : Colour{235, 240, 245}, std::clamp(0.5 - d, 0.0, 1.0));
    }
  c.Disc(cx, top - 16, 20, 2, Colour{140, 230, 255});
  c.Each([&](int x, int y) {
    c.Blend(x, y, Colour{60, 50, 50}, std::clamp(0.5 - RoundedDistance(x, y, cx - 28, top - 44, 56, 12, 4), 0.0, 1.0));
  });
  if (beam <= 0) return;
  // Two soft wedges of light either side of the lamp.
  c.Each([&](int x, int y) {
    const double dx = x + 0.5 - cx, dy = y + 0.5 - (top - 16);
    const double spread = std::abs(dy) / (std::abs(dx) + 1);
    if (spread < 0.12 && std::abs(dx) > 20) c.Blend(x, y, Colour{190, 245, 255}, beam * (0.12 - spread) / 0.12 * 0.6);
  });
}

void Petals(Canvas& c, uint32_t seed, int count) {
  Scatter rnd(seed);
  for (int i = 0; i < count; ++i)
    c.Disc(rnd.Next() * c.Width(), rnd.Next() * c.Height(), 3 + 3 * rnd.Next(), 2, Colour{210, 190, 255, 220});
}

// Paper lanterns: warm glowing discs with a bright core.
void Lanterns(Canvas& c, uint32_t seed, int count, double below) {
  Scatter rnd(seed);
  for (int i = 0; i < count; ++i) {
    const double x = rnd.Next() * c.Width(), y = 40 + rnd.Next() * below, r = 6 + 10 * rnd.Next();
    c.Disc(x, y, r, r, Colour{80, 170, 255, 120});
    c.Disc(x, y, r * 0.6, 2, Colour{140, 220, 255});
  }
}

// Two figures seen from behind, one with long hair, standing together.
void TwoFigures(Canvas& c, double cx, double ground) {
  const Colour shade{40, 30, 35};
  for (const double side : {-1.0, 1.0}) {
    const double x = cx + side * 46, hair = side < 0 ? 70 : 26;
    c.Disc(x, ground - 190, 34, 1.5, shade);
    c.Each([&](int px, int py) {
      c.Blend(px, py, shade, std::clamp(0.5 - RoundedDistance(px, py, x - 36, ground - 200, 72, hair + 30, 30), 0.0, 1.0));
      const double t = std::clamp((py - (ground - 160)) / 160.0, 0.0, 1.0);
      const double d = std::max(std::abs(px + 0.5 - x) - (26 + 24 * t), std::max(ground - 160 - py, py - ground));
      c.Blend(px, py, shade, std::clamp(0.5 - d, 0.0, 1.0));
    });
  }
}

// The title: a night over the hill and its lighthouse, lanterns drifting up
// from the town, and the game's name.
Canvas Title() {
  Canvas c(1280, 720);
  Sky(c, Colour{60, 20, 15}, Colour{130, 70, 80}, 720);
  Stars(c, 3, 300, 500);
  Hill(c, 900, 640, Colour{30, 40, 25}, Colour{50, 60, 40});
  Lighthouse(c, 900, HillTop(900, 900, 640) + 6, 0.45);  // a faint beam under the name
  Lanterns(c, 5, 24, 560);
  Lettering letters;
  letters.Draw(c, "灯りの丘", 640 - 2 * 64, 100, 64, 0xE0F4FF);
  letters.Draw(c, "ＴＵＬ デモゲーム", 640 - 8 * 14, 210, 28, 0xC0D8F0);
  return c;
}

// The hill by day: a green slope under a spring sky and the lighthouse.
Canvas HillByDay() {
  Canvas c(1280, 720);
  Sky(c, Colour{235, 180, 110}, Colour{250, 235, 215}, 560);
  Hill(c, 760, 760, Colour{50, 140, 60}, Colour{100, 180, 110});
  Lighthouse(c, 760, HillTop(760, 760, 760) + 6, 0);
  return c;
}

// The first ending: the two under the lighthouse's beam among falling petals.
Canvas PromiseUnderTheBeam() {
  Canvas c(1280, 720);
  Sky(c, Colour{90, 40, 30}, Colour{170, 120, 150}, 720);
  Stars(c, 9, 160, 380);
  Hill(c, 640, 820, Colour{40, 70, 40}, Colour{70, 100, 60});
  Lighthouse(c, 980, HillTop(980, 640, 820) + 6, 1);
  TwoFigures(c, 520, HillTop(520, 640, 820) + 30);
  Petals(c, 13, 90);
  return c;
}

// The second ending: lanterns rising over the roofs of the town.
Canvas LanternsOverTheTown() {
  Canvas c(1280, 720);
  Sky(c, Colour{70, 25, 20}, Colour{110, 80, 170}, 720);
  Stars(c, 17, 120, 300);
  Lanterns(c, 19, 70, 460);
  Scatter rnd(23);
  for (double x = 0; x < 1280;) {
    const double w = 70 + 90 * rnd.Next(), h = 90 + 120 * rnd.Next();
    for (int y = static_cast<int>(720 - h); y < 720; ++y)
      for (int px = static_cast<int>(x); px < static_cast<int>(x + w); ++px) c.Blend(px, y, Colour{35, 22, 28}, 1);
    x += w + 3;
  }
  TwoFigures(c, 640, 720);
  return c;
}

bool WriteBmp(const std::filesystem::path& path, const Canvas& c) {
  return Write(path, WriteBmp24(c.Width(), c.Height(), c.Pixels().data()));
}

}  // namespace

Canvas EndingPicture(int ending) { return ending == 1 ? PromiseUnderTheBeam() : LanternsOverTheTown(); }

bool GenerateStoryPictures(const std::filesystem::path& stage) {
  const auto grp = stage / "GRP";
  return WriteBmp(grp / "title.bmp", Title()) && WriteBmp(grp / "bg03.bmp", HillByDay()) &&
         WriteBmp(grp / "ed01.bmp", EndingPicture(1)) && WriteBmp(grp / "ed02.bmp", EndingPicture(2));
}

}  // namespace tul::gamegen
