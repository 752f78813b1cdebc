// The demo game's message-window pictures, drawn in code: the window frame,
// the two prompt icons (strips of square cells) and the window buttons
// (normal, highlighted and pressed cells stacked).
#include <cmath>
#include <numbers>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "resources/picture_writer.h"

namespace tul::gamegen {
namespace {

constexpr int kIconSize = 24, kIconCells = 8;
const Colour kIconColour{180, 240, 255};

// The page prompt: a small arrow that bobs up and down.
Canvas PagePrompt() {
  Canvas c(kIconSize, kIconSize * kIconCells);
  for (int k = 0; k < kIconCells; ++k) {
    const double dy = k * kIconSize + 4 + 3 * std::sin(k * 2 * std::numbers::pi / kIconCells);
    Triangle(c, 5, dy + 4, 19, dy + 4, 12, dy + 15, kIconColour);
  }
  return c;
}

// The full-page prompt: a diamond that turns about its upright axis.
Canvas FullPrompt() {
  Canvas c(kIconSize, kIconSize * kIconCells);
  for (int k = 0; k < kIconCells; ++k) {
    const double half = 2 + 8 * std::abs(std::cos(k * std::numbers::pi / kIconCells));
    const double cy = k * kIconSize + 12;
    Triangle(c, 12 - half, cy, 12 + half, cy, 12, cy - 10, kIconColour);
    Triangle(c, 12 - half, cy, 12, cy + 10, 12 + half, cy, Mix(kIconColour, Colour{120, 160, 200}, 0.5));
  }
  return c;
}

constexpr int kFrameWidth = 1100, kFrameHeight = 290, kPanelTop = 118;

// The window frame: a panel below a clear band where the name plate sits
// (the plate's area is restored from the scene before the plate is drawn).
Canvas Frame() {
  Canvas c(kFrameWidth, kFrameHeight);
  Panel(c, 0, kPanelTop, kFrameWidth, kFrameHeight - kPanelTop, 20, Colour{110, 45, 25, 235}, Colour{60, 20, 10, 245},
        Colour{250, 230, 210});
  return c;
}

constexpr int kButtonWidth = 80, kButtonHeight = 28;

// Three cells: normal, highlighted, pressed; `marks` arrows as the button's
// sign, or a ring (the settings) for none.
Canvas Button(int marks) {
  Canvas c(kButtonWidth, kButtonHeight * 3);
  const Colour faces[3][2] = {{{90, 50, 30, 220}, {60, 30, 20, 230}},
                              {{170, 110, 60, 235}, {120, 70, 40, 240}},
                              {{60, 170, 240, 240}, {30, 110, 200, 245}}};
  for (int cell = 0; cell < 3; ++cell) {
    const double top = cell * kButtonHeight;
    Panel(c, 1, top + 1, kButtonWidth - 2, kButtonHeight - 2, 9, faces[cell][0], faces[cell][1], Colour{245, 235, 225});
    if (marks == 0) {
      c.Disc(kButtonWidth / 2.0, top + kButtonHeight / 2.0, 8, 1, Colour{255, 255, 255});
      c.Disc(kButtonWidth / 2.0, top + kButtonHeight / 2.0, 4, 1, faces[cell][1]);
    }
    const double width = 12, start = kButtonWidth / 2.0 - marks * width / 2;
    for (int m = 0; m < marks; ++m) {
      const double x = start + m * width;
      Triangle(c, x, top + 7, x + width, top + kButtonHeight / 2.0, x, top + kButtonHeight - 7, Colour{255, 255, 255});
    }
  }
  return c;
}

// The quick-save and quick-load buttons: a small disc with an arrow into it
// (save) or out of it (load), in the three looks of the other buttons.
Canvas QuickButton(bool save) {
  Canvas c = Button(-1);
  const Colour white{255, 255, 255};
  for (int cell = 0; cell < 3; ++cell) {
    const double top = cell * kButtonHeight, cx = kButtonWidth / 2.0, cy = top + kButtonHeight / 2.0;
    c.Disc(cx + 14, cy, 6, 1, white);
    const double tip = save ? cx + 6 : cx - 14, back = save ? cx - 14 : cx + 6;
    Triangle(c, back, cy - 7, tip, cy, back, cy + 7, white);
  }
  return c;
}

// The save and load screen's buttons: three slot rows with an arrow into
// them (save) or out of them (load).
Canvas SlotsButton(bool save) {
  Canvas c = Button(-1);
  const Colour white{255, 255, 255};
  for (int cell = 0; cell < 3; ++cell) {
    const double top = cell * kButtonHeight, cx = kButtonWidth / 2.0, cy = top + kButtonHeight / 2.0;
    for (int row = -1; row <= 1; ++row) Panel(c, cx + 2, cy + row * 6 - 2, 18, 4, 1, white, white, white);
    const double tip = save ? cx - 2 : cx - 20, back = save ? cx - 20 : cx - 2;
    Triangle(c, back, cy - 6, tip, cy, back, cy + 6, white);
  }
  return c;
}

bool WriteAlpha(const std::filesystem::path& path, const Canvas& c) {
  return Write(path, WriteAlphaRun32(c.Width(), c.Height(), c.Pixels().data()));
}

}  // namespace

bool GenerateWindowPictures(const std::filesystem::path& stage) {
  const auto grp = stage / "GRP";
  return WriteAlpha(grp / "msgframe.abm", Frame()) && WriteAlpha(grp / "prompt_p.abm", PagePrompt()) &&
         WriteAlpha(grp / "prompt_f.abm", FullPrompt()) && WriteAlpha(grp / "btn_auto.abm", Button(1)) &&
         WriteAlpha(grp / "btn_skip.abm", Button(2)) && WriteAlpha(grp / "btn_log.abm", Button(3)) &&
         WriteAlpha(grp / "btn_conf.abm", Button(0)) && WriteAlpha(grp / "btn_qsave.abm", QuickButton(true)) &&
         WriteAlpha(grp / "btn_qload.abm", QuickButton(false)) && WriteAlpha(grp / "btn_save.abm", SlotsButton(true)) &&
         WriteAlpha(grp / "btn_load.abm", SlotsButton(false));
}

}  // namespace tul::gamegen
