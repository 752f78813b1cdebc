// The pictures of the program modes at their exact sizes: the two logos, the
// ending list's background and the four question pictures of the yes/no
// dialog. Their words are drawn with the engine's own text renderer.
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
Canvas Question(std::string_view question) {
  Canvas c(744, 712);
  Panel(c, 0, 0, 744, 472, 28, Colour{110, 60, 40, 240}, Colour{70, 35, 20, 245}, Colour{250, 235, 220});
  Letters().Centred(c, question, 36, 372, 150, 0xFFFFFF);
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
         WriteSheet(grp / "cfini_yn.abm", Question("設定を初期化しますか？"));
}

}  // namespace tul::gamegen
