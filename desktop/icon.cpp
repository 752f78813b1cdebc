// Draws the program's icon at each size a desktop asks for: a night-blue tile
// with a moon and a message window under a name plate, the shape of every
// game the engine plays. Each size is drawn from the shapes, not scaled.
// usage: tul_icon SIZE OUT.png
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "gen/canvas.h"
#include "platform/png_writer.h"

namespace tul::gamegen {
namespace {

// A rounded rectangle in fractions of the icon, anti-aliased by its distance.
void Panel(Canvas& c, double left, double top, double width, double height, double radius, const Colour& colour) {
  const double s = c.Width();
  c.Each([&](int x, int y) {
    const double d = RoundedDistance(x, y, left * s, top * s, width * s, height * s, radius * s);
    c.Blend(x, y, colour, 0.5 - d);
  });
}

Canvas DrawIcon(int size) {
  Canvas c(size, size);
  const double s = size;
  // The tile: a vertical gradient from dusk to night.
  const Colour dusk{150, 70, 60}, night{70, 25, 20};
  c.Each([&](int x, int y) {
    const double d = RoundedDistance(x, y, s * 0.04, s * 0.04, s * 0.92, s * 0.92, s * 0.2);
    c.Blend(x, y, Mix(dusk, night, (y + 0.5) / s), 0.5 - d);
  });
  // The moon, with a soft edge that stays one pixel wide at every size.
  c.Disc(s * 0.7, s * 0.28, s * 0.12, 1.0, Colour{190, 235, 255});
  // The name plate and the message window below it.
  Panel(c, 0.14, 0.44, 0.34, 0.12, 0.04, Colour{90, 190, 240});
  Panel(c, 0.12, 0.54, 0.76, 0.32, 0.07, Colour{255, 250, 245, 235});
  // Two lines of text, as far as the size can show them.
  if (size >= 32) {
    Panel(c, 0.2, 0.62, 0.56, 0.05, 0.025, Colour{110, 70, 60});
    Panel(c, 0.2, 0.73, 0.4, 0.05, 0.025, Colour{110, 70, 60});
  }
  return c;
}

}  // namespace
}  // namespace tul::gamegen

int main(int argc, char** argv) {
  const int size = argc == 3 ? std::atoi(argv[1]) : 0;
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "usage: tul_icon SIZE OUT.png (SIZE 16 to 1024)\n");
    return 1;
  }
  const tul::gamegen::Canvas icon = tul::gamegen::DrawIcon(size);
  if (!tul::platform::WritePngBgra(argv[2], icon.Pixels().data(), size, size, size * 4, false)) {
    std::fprintf(stderr, "tul_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
