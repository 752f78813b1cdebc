// The music room's pictures: the background, the sheet of the mode, stop and
// return buttons (exactly 600 x 384) and the sheet of the twenty track
// buttons in their normal, hover and playing looks 240 rows apart (exactly
// 816 x 720), each button lettered with its track's title.
#include <string>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "gen/lettering.h"
#include "resources/picture_writer.h"

namespace tul::gamegen {
namespace {

const Colour kRim{250, 235, 220};
const Colour kLooks[3][2] = {{{90, 60, 40, 235}, {60, 40, 25, 240}},
                             {{170, 120, 70, 245}, {120, 80, 50, 245}},
                             {{60, 170, 240, 250}, {30, 110, 200, 250}}};

// Where each track's button lies in the sheet (normal look) and how wide it is.
struct TrackCell {
  int x, y, w;
};
constexpr TrackCell kTrackCells[20] = {
    {0, 0, 160},   {160, 0, 120},  {280, 0, 304},  {584, 0, 80},   {664, 0, 136},  {0, 48, 80},    {80, 48, 136},
    {216, 48, 136}, {352, 48, 136}, {488, 48, 160}, {648, 48, 168}, {0, 96, 240},   {240, 96, 136}, {376, 96, 200},
    {576, 96, 136}, {712, 96, 80},  {0, 144, 336},  {336, 144, 336}, {0, 192, 216}, {216, 192, 160},
};
const char* kTitles[20] = {"はじまり", "朝", "丘の上の風と雲", "雨", "夕暮れ", "星", "帰り道", "約束", "手紙", "灯り",
                           "遠い海", "静かな森の午後", "記憶", "川のほとり", "光", "夢", "ふたりで歩いた坂道",
                           "冬の朝に聞こえた歌", "もうひとつの朝", "おわり"};

Canvas Background(Lettering& text) {
  Canvas c(1280, 720);
  c.Each([&](int x, int y) { c.Blend(x, y, Mix(Colour{70, 40, 60}, Colour{25, 15, 30}, y / 720.0 + x / 5000.0), 1); });
  Panel(c, 100, 90, 1080, 452, 18, Colour{60, 40, 50, 140}, Colour{40, 25, 35, 140}, Colour{200, 170, 190, 120});
  text.Draw(c, "音楽鑑賞", 40, 30, 36, 0xE0C0FF);
  return c;
}

void Button(Canvas& c, Lettering& text, int x, int y, int w, int h, int look, const char* caption, int size) {
  Panel(c, x + 1, y + 1, w - 2, h - 2, h / 4.0, kLooks[look][0], kLooks[look][1], kRim);
  const int width = static_cast<int>(std::string(caption).size() / 3) * size;  // UTF-8 kana and kanji: 3 bytes
  text.Draw(c, caption, x + (w - width) / 2, y + (h - size) / 2, size);
}

Canvas ModeSheet(Lettering& text) {
  Canvas c(600, 384);
  for (int look = 0; look < 3; ++look) {
    Button(c, text, 0, 64 * look, 200, 64, look, "連続再生", 24);
    Button(c, text, 200, 64 * look, 200, 64, look, "一曲リピート", 24);
    Button(c, text, 400, 64 * look, 200, 64, look, "停止", 24);
    Button(c, text, 1, 192 + 64 * look, 200, 64, look, "戻る", 24);
  }
  return c;
}

Canvas TrackSheet(Lettering& text) {
  Canvas c(816, 720);
  for (int look = 0; look < 3; ++look)
    for (int t = 0; t < 20; ++t) {
      const TrackCell& cell = kTrackCells[t];
      Button(c, text, cell.x, cell.y + 240 * look, cell.w, 48, look, kTitles[t], 20);
    }
  return c;
}

}  // namespace

bool GenerateMusicRoomPictures(const std::filesystem::path& stage) {
  const auto grp = stage / "GRP";
  Lettering text;
  const Canvas back = Background(text), modes = ModeSheet(text), tracks = TrackSheet(text);
  return Write(grp / "bgmm_bk.bmp", WriteBmp24(1280, 720, back.Pixels().data())) &&
         Write(grp / "bgmm_cp.abm", WriteAlphaRun32(600, 384, modes.Pixels().data())) &&
         Write(grp / "bgmm000.abm", WriteAlphaRun32(816, 720, tracks.Pixels().data()));
}

}  // namespace tul::gamegen
