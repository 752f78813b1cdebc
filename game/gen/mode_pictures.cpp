// The pictures of the program modes at their exact sizes: the two logos, the
// ending list's background, the four question pictures of the yes/no dialog
// and the save and load screen's backgrounds, parts and panels. Their words
// are drawn with the engine's own text renderer.
#include <cmath>
#include <string>
#include <string_view>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "platform/headless/headless_host.h"
#include "platform/show_message.h"
#include "render/anti_font.h"
#include "resources/picture_writer.h"

namespace tul::gamegen {
namespace {

// Words on a canvas: the engine's renderer, in "ＭＳ ゴシック" (its alias) at a height.
class Lettering {
 public:
  Lettering() : font_(host_) { host_.SetLog(nullptr); }
  // Centred on cx; returns nothing: a missing face leaves the canvas bare.
  void Centred(Canvas& c, std::string_view utf8, int height, double cx, int y, uint32_t colour_bgr) {
    FontDesc desc;
    desc.height = height;
    desc.face = std::string(kDefaultFontFace);
    font_.SetFont(desc);
    const std::string text = Sjis(utf8);
    int width = 0;
    for (size_t i = 0; i < text.size();) {
      int len = 0;
      const uint32_t key = CharacterKey(text, i, len, false);
      if (len == 0) break;
      width += font_.Advance(key);
      i += static_cast<size_t>(len);
    }
    CBuffer view;
    view.InitView(c.Width(), 32, c.Height(), c.Data());
    font_.DrawString(text, view, static_cast<int>(cx - width / 2.0), y, colour_bgr, static_cast<int>(text.size()),
                     false);
  }

 private:
  platform::HeadlessHost host_;
  CAntiFont font_;
};

Lettering& Letters() {
  static Lettering letters;
  return letters;
}

// The first logo: the engine's name in a ring of light on deep blue.
Canvas FirstLogo() {
  Canvas c(1280, 720);
  c.Each([&](int x, int y) {
    const double d = std::hypot(x - 640.0, y - 330.0);
    c.Blend(x, y, Mix(Colour{90, 40, 20}, Colour{30, 10, 5}, d / 700), 1);
    const double ring = std::abs(d - 170);
    if (ring < 12) c.Blend(x, y, Colour{255, 220, 160}, (12 - ring) / 12 * 0.8);
  });
  Letters().Centred(c, "ＴＵＬ", 64, 640, 290, 0xF0F8FF);
  Letters().Centred(c, "ビジュアルノベル エンジン", 24, 640, 540, 0xE0C8A0);
  return c;
}

// The second logo: the demo's own title card on a warm paper.
Canvas SecondLogo() {
  Canvas c(1280, 720);
  c.Each([&](int x, int y) {
    c.Blend(x, y, Mix(Colour{200, 230, 245}, Colour{150, 190, 225}, y / 720.0), 1);
  });
  for (int i = 0; i < 5; ++i) c.Disc(400 + i * 120, 430, 14, 6, Colour{80, 120, 200, 200});
  Letters().Centred(c, "ＴＵＬ デモ ゲーム", 48, 640, 300, 0x203050);
  return c;
}

// The ending list: pale paper with a frame, light bands under the title and
// the five rows (the engine draws their lines and words in black).
Canvas EndingBackground() {
  Canvas c(1280, 720);
  c.Each([&](int x, int y) {
    const double grain = 0.5 + 0.5 * std::sin(x * 0.05 + std::sin(y * 0.03) * 3);
    c.Blend(x, y, Mix(Colour{220, 240, 248}, Colour{205, 228, 240}, grain), 1);
  });
  Panel(c, 20, 20, 1240, 680, 24, Colour{230, 246, 252, 120}, Colour{215, 235, 245, 120}, Colour{120, 150, 170});
  const int rows[] = {98, 126, 154, 196, 224};
  for (int y : rows) Panel(c, 60, y - 2, 378, 28, 6, Colour{250, 250, 250, 160}, Colour{235, 240, 245, 160}, Colour{200, 210, 220, 0});
  Panel(c, 36, 50, 328, 28, 6, Colour{200, 225, 245, 200}, Colour{180, 210, 235, 200}, Colour{150, 170, 190});
  return c;
}

// A question picture: the dialog body (744x472), then three 80-row bands with
// the yes button at x 0 and the no button at x 256 (normal, hover, pressed).
Canvas Question(std::string_view question, int question_y = 150) {
  Canvas c(744, 712);
  Panel(c, 0, 0, 744, 472, 28, Colour{110, 60, 40, 240}, Colour{70, 35, 20, 245}, Colour{250, 235, 220});
  Letters().Centred(c, question, 36, 372, question_y, 0xFFFFFF);
  const Colour faces[3][2] = {{{150, 90, 50, 245}, {110, 60, 30, 250}},
                              {{210, 150, 80, 250}, {160, 100, 50, 255}},
                              {{80, 180, 240, 255}, {40, 120, 210, 255}}};
  for (int state = 0; state < 3; ++state) {
    const int top = 472 + state * 80;
    for (int b = 0; b < 2; ++b) {
      Panel(c, b * 256 + 6, top + 6, 244, 68, 18, faces[state][0], faces[state][1], Colour{255, 245, 235});
      Letters().Centred(c, b == 0 ? "はい" : "いいえ", 32, b * 256 + 128, top + 24, 0xFFFFFF);
    }
  }
  return c;
}

// The save and load screen's background: a gradient of the screen's hue, the
// frame of the thumbnail, the bed of the rows and in load mode of the quick row.
Canvas SaveScreenBackground(bool load) {
  Canvas c(1280, 720);
  const Colour top = load ? Colour{120, 150, 70} : Colour{150, 90, 50};
  const Colour bottom = load ? Colour{40, 60, 20} : Colour{70, 35, 20};
  c.Each([&](int x, int y) {
    const double shade = 0.04 * std::sin(x * 0.02 + y * 0.01);
    c.Blend(x, y, Mix(top, bottom, y / 720.0 + shade), 1);
  });
  Letters().Centred(c, load ? "ロード" : "セーブ", 48, 323, 36, 0xFFFFFF);
  Panel(c, 31, 96, 584, 339, 12, Colour{30, 20, 10, 200}, Colour{20, 10, 5, 200}, Colour{230, 230, 230});
  Panel(c, 652, 88, 584, 608, 18, Colour{255, 255, 255, 50}, Colour{255, 255, 255, 30}, Colour{240, 240, 240, 120});
  if (load) Panel(c, 32, 478, 576, 72, 14, Colour{255, 255, 255, 60}, Colour{255, 255, 255, 40}, Colour{240, 240, 240});
  return c;
}

// The save screen's parts (560x552): the ten page tabs in three looks
// (normal, hovered, current) at (48 j, 0 / 48 / 96), the newest marker at
// (480, 0), the slot row's three looks at (0, 144 / 200 / 256) and the
// return button's at (0, 312 / 392 / 472).
Canvas SaveScreenParts() {
  Canvas c(560, 552);
  const Colour faces[3][2] = {{{240, 235, 230, 235}, {210, 200, 190, 235}},
                              {{255, 245, 210, 245}, {235, 215, 160, 245}},
                              {{120, 200, 255, 255}, {60, 150, 240, 255}}};
  for (int look = 0; look < 3; ++look) {
    for (int j = 0; j < 10; ++j) {
      Panel(c, 48 * j + 2, 48 * look + 2, 44, 44, 10, faces[look][0], faces[look][1], Colour{90, 70, 60});
      Letters().Centred(c, std::to_string(j + 1), 22, 48 * j + 24, 48 * look + 13, 0x302010);
    }
    Panel(c, 2, 144 + 56 * look + 2, 556, 52, 14, faces[look][0], faces[look][1], Colour{90, 70, 60});
    Panel(c, 8, 312 + 80 * look + 8, 240, 64, 20, faces[look][0], faces[look][1], Colour{90, 70, 60});
    Letters().Centred(c, "もどる", 28, 128, 312 + 80 * look + 26, 0x302010);
  }
  Panel(c, 482, 2, 68, 28, 10, Colour{60, 60, 230}, Colour{30, 30, 190}, Colour{220, 220, 255});
  Letters().Centred(c, "NEW", 18, 516, 7, 0xFFFFFF);
  return c;
}

// The save panel: the question above the comment box (at 140, 198 of the
// panel) and its label.
Canvas SaveQuestion() {
  Canvas c = Question("このスロットにセーブしますか？", 70);
  Letters().Centred(c, "コメント", 22, 372, 160, 0xF0E0D0);
  Panel(c, 136, 194, 460, 48, 8, Colour{255, 255, 255, 90}, Colour{255, 255, 255, 90}, Colour{250, 235, 220});
  return c;
}

bool WriteBmp(const std::filesystem::path& path, const Canvas& c) {
  return Write(path, WriteBmp24(c.Width(), c.Height(), c.Pixels().data()));
}

bool WriteSheet(const std::filesystem::path& path, const Canvas& c) {
  return Write(path, WriteAlphaRun32(c.Width(), c.Height(), c.Pixels().data()));
}

}  // namespace

bool GenerateModePictures(const std::filesystem::path& stage) {
  const auto grp = stage / "GRP";
  return WriteBmp(grp / "ld_logo.bmp", FirstLogo()) && WriteBmp(grp / "ld_logo2.bmp", SecondLogo()) &&
         WriteBmp(grp / "endm_bk.bmp", EndingBackground()) &&
         WriteSheet(grp / "qload_yn.abm", Question("クイックロードしますか？")) &&
         WriteSheet(grp / "end_yn.abm", Question("ゲームを終了しますか？")) &&
         WriteSheet(grp / "title_yn.abm", Question("タイトルに戻りますか？")) &&
         WriteSheet(grp / "cfini_yn.abm", Question("設定を初期化しますか？")) &&
         WriteBmp(grp / "save_bk.bmp", SaveScreenBackground(false)) &&
         WriteBmp(grp / "load_bk.bmp", SaveScreenBackground(true)) && WriteSheet(grp / "save_cp.abm", SaveScreenParts()) &&
         WriteSheet(grp / "load_cp.abm", SaveScreenParts()) &&
         WriteSheet(grp / "save_yn.abm", SaveQuestion()) &&
         WriteSheet(grp / "load_yn.abm", Question("このデータをロードしますか？"));
}

}  // namespace tul::gamegen
