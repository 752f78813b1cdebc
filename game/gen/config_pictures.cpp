// The configuration screen's pictures: the two page backgrounds with their
// captions and slider grooves, the parts sheet (tabs, radios, switches,
// knobs, font arrows, reset and return in their looks) at exactly 704 x 672,
// and the sample window at exactly 1280 x 288. Captions are lettered with the
// engine's own text renderer.
#include <string>
#include <string_view>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "gen/lettering.h"
#include "resources/picture_writer.h"

namespace tul::gamegen {
namespace {

// Colour channels run blue, green, red, so this rim is a pale blue and the third pair in kFaces is
// orange.
const Colour kRim{250, 235, 220};
// Normal, hover and pressed (selected, shown, off) faces.
const Colour kFaces[3][2] = {{{120, 70, 40, 255}, {80, 40, 25, 255}},
                             {{190, 130, 70, 255}, {140, 90, 50, 255}},
                             {{60, 170, 240, 255}, {30, 110, 200, 255}}};

// Page 0 gets the screen and text settings, and any other value the sound settings. Both share the
// gradient and the large translucent panel, which go down first so that captions and grooves land
// on top.
Canvas Background(Lettering& text, int page) {
  Canvas c(1280, 720);
  const Colour top = page == 0 ? Colour{90, 50, 30} : Colour{60, 70, 30};
  const Colour bottom = page == 0 ? Colour{40, 20, 15} : Colour{30, 35, 15};
  // The x term tilts the gradient: crossing the full width adds about 0.21, as much as moving some
  // 153 rows down.
  c.Each([&](int x, int y) { c.Blend(x, y, Mix(top, bottom, y / 720.0 + x / 6000.0), 1); });
  Panel(c, 16, 118, 1248, 470, 18, Colour{70, 40, 25, 150}, Colour{50, 30, 20, 150}, Colour{200, 170, 150, 120});
  // x and y are the top left of a 16 x 40 knob at its lowest position, not of the bar. The bar is
  // 8 high and starts 16 down, which centres it on the knob, and its extra 16 pixels leave `track`
  // pixels of travel. For (175, 442, 304) it covers x 175 to 495 and y 458 to 466.
  auto groove = [&](int x, int y, int track) {
    Panel(c, x, y + 16, track + 16, 8, 4, Colour{20, 10, 5}, Colour{30, 20, 10}, Colour{160, 140, 120});
  };
  struct Caption {
    const char* text;
    int x, y;
  };
  if (page == 0) {
    // The first entry must name its type: the bare braces after it give the compiler nothing to
    // deduce the list's element type from.
    for (Caption k : {Caption{"画面モード", 60, 124}, {"画面効果", 60, 218}, {"文字の速さ", 60, 312}, {"オートの速さ", 60, 412},
                      {"フォント", 60, 502}, {"ボイス停止", 700, 124}, {"マウス移動", 700, 218}, {"スキップ", 700, 312},
                      {"ウィンドウの濃さ", 700, 420}}) {
      text.Draw(c, k.text, k.x, k.y, 22, 0xA0E0FF);
    }
    for (Caption k : {Caption{"ウィンドウ", 180, 166}, {"フルスクリーン", 388, 166}, {"あり", 231, 260}, {"なし", 439, 260},
                      {"する", 844, 260}, {"しない", 1052, 260}, {"遅い", 142, 354}, {"普通", 280, 354}, {"速い", 414, 354},
                      {"瞬間", 529, 354}, {"既読のみ", 1052, 354}, {"すべて", 844, 354}, {"進むと止める", 815, 166},
                      {"止めない", 1023, 166}}) {
      text.Draw(c, k.text, k.x, k.y, 20);
    }
    groove(175, 442, 304);
    groove(788, 539, 304);
    Panel(c, 156, 537, 340, 40, 8, Colour{20, 10, 5}, Colour{30, 20, 10}, Colour{160, 140, 120});
  } else {
    for (Caption k : {Caption{"音楽", 128, 124}, {"ボイス", 128, 219}, {"効果音", 128, 313}, {"ボイス中は音楽を下げる", 60, 408},
                      {"グループA", 50, 502}, {"グループB", 270, 502}}) {
      text.Draw(c, k.text, k.x, k.y, 22, 0xA0E0FF);
    }
    for (Caption k : {Caption{"する", 145, 450}, {"しない", 328, 450}, {"ON", 100, 544}, {"OFF", 190, 544}, {"ON", 320, 544},
                      {"OFF", 410, 544}}) {
      text.Draw(c, k.text, k.x, k.y, 20);
    }
    for (int y : {154, 249, 343}) groove(128, y, 304);
    // Rows step by 75 or 76 pixels. The counter n runs on through both loops, so the left column
    // is numbered 1 to 6 and the right 7 to 11.
    const int left_rows[] = {154, 230, 305, 381, 456, 532}, right_rows[] = {154, 230, 305, 381, 456};
    int n = 1;
    for (int y : left_rows) {
      groove(630, y, 184);
      text.Draw(c, "キャラクター" + std::to_string(n++), 630, y - 22, 18);
    }
    for (int y : right_rows) {
      groove(1016, y, 184);
      text.Draw(c, "キャラクター" + std::to_string(n++), 1016, y - 22, 18);
    }
  }
  return c;
}

// A face of `look` in the rectangle, with an optional caption centred.
void Face(Canvas& c, Lettering& text, int x, int y, int w, int h, int look, std::string_view caption = {},
          int caption_height = 0, int caption_width = 0) {
  // The inset of one pixel on each side keeps a gap of two between neighbouring cells of the
  // sheet.
  Panel(c, x + 1, y + 1, w - 2, h - 2, std::min(w, h) / 4.0, kFaces[look][0], kFaces[look][1], kRim);
  if (!caption.empty()) {
    // The caption is not measured, so the caller passes its width, counting a full-width character
    // as wide as it is high. Three at 28 make 84, which in a 256 x 80 cell starts at 86, 26.
    text.Draw(c, caption, x + (w - caption_width) / 2, y + (h - caption_height) / 2, caption_height);
  }
}

// Large parts stack their looks downwards and small ones side by side from x 512. The last tab
// ends at 456 + 3 * 72 = 672, the sheet's height.
Canvas Sheet(Lettering& text) {
  Canvas c(704, 672);
  for (int look = 0; look < 3; ++look) {
    Face(c, text, 0, 80 * look, 256, 80, look, "初期化", 28, 3 * 28);
    Face(c, text, 256, 80 * look, 256, 80, look, "戻る", 28, 2 * 28);
    Face(c, text, 0, 240 + 72 * look, 608, 72, look, "サウンド", 32, 4 * 32);
    Face(c, text, 0, 456 + 72 * look, 608, 72, look, "システム", 32, 4 * 32);
    // Switch: on, hover, off (dark with a hollow lamp).
    const int sx = 512 + 48 * look;
    // Look 2 means off here, so it borrows the normal face instead of the bright one.
    Face(c, text, sx, 0, 48, 48, look == 2 ? 0 : look);
    c.Disc(sx + 24, 24, 9, 1.5, look == 2 ? Colour{40, 40, 40} : Colour{120, 255, 160});
    // Knob.
    Panel(c, 512 + 16 * look, 48, 16, 40, 5, kFaces[look][0], kFaces[look][1], kRim);
    // Radio: a ring, filled when selected.
    const int rx = 512 + 48 * look;
    // The discs must be drawn from large to small: 15 over 18 leaves a ring 3 wide, and the dot of
    // 8 goes on last.
    c.Disc(rx + 24, 88 + 24, 18, 1.5, kRim);
    c.Disc(rx + 24, 88 + 24, 15, 1.5, kFaces[look == 2 ? 0 : look][1]);
    if (look == 2) c.Disc(rx + 24, 88 + 24, 8, 1.5, Colour{120, 220, 255});
    // Font arrows.
    const int ax = 512 + 40 * look;
    Face(c, text, ax, 136, 40, 40, look);
    Triangle(c, ax + 27, 136 + 10, ax + 27, 136 + 30, ax + 11, 136 + 20, Colour{255, 255, 255});
    Face(c, text, ax, 176, 40, 40, look);
    Triangle(c, ax + 13, 176 + 10, ax + 29, 176 + 20, ax + 13, 176 + 30, Colour{255, 255, 255});
  }
  return c;
}

Canvas SampleWindow(Lettering& text) {
  Canvas c(1280, 288);
  Panel(c, 0, 0, 1280, 288, 20, Colour{110, 45, 25, 235}, Colour{60, 20, 10, 245}, Colour{250, 230, 210});
  text.Draw(c, "ウィンドウの濃さは", 16, 14, 24);
  text.Draw(c, "このように見えます。", 16, 44, 24);
  return c;
}

}  // namespace

// All four pictures are drawn before anything is written. The chain stops at the first failed
// write and returns false, leaving the files already written in place.
bool GenerateConfigPictures(const std::filesystem::path& stage) {
  const auto grp = stage / "GRP";
  Lettering text;
  const Canvas system = Background(text, 0), sound = Background(text, 1), sheet = Sheet(text), sample = SampleWindow(text);
  // The pixel pointers carry no size, so the dimensions given here must match those of the
  // canvases made above.
  return Write(grp / "cfm_bk0.bmp", WriteBmp24(1280, 720, system.Pixels().data())) &&
         Write(grp / "cfm_bk1.bmp", WriteBmp24(1280, 720, sound.Pixels().data())) &&
         Write(grp / "cfm_cp.abm", WriteAlphaRun32(704, 672, sheet.Pixels().data())) &&
         Write(grp / "msgwnd1.abm", WriteAlphaRun32(1280, 288, sample.Pixels().data()));
}

}  // namespace tul::gamegen
