// The galleries' pictures and lists: the event pictures the demo shows with
// cgon (landscapes of one recipe, drawn at full size and again as the page
// sheets' thumbnails), the backgrounds, the parts sheets (exactly 864 x 528),
// the locked pictures (exactly 256 x 144) and the list files of three picture
// categories (the third the story's two endings) and one scene category.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "gen/assets.h"
#include "gen/canvas.h"
#include "gen/lettering.h"
#include "resources/gallery_list.h"
#include "resources/huffman.h"
#include "resources/picture_writer.h"

namespace tul::gamegen {
namespace {

// One landscape: the sky's two colours, the ground's, the sun (or moon) and
// the hills' waves; `stars` sprinkles the upper sky.
struct View {
  Colour sky_top, sky_low, ground;
  double sun_x, sun_y;
  Colour sun;
  double waves, phase, horizon;
  bool stars;
};

// The event pictures by name, in list order; the first five are shown by the
// demo (ev02 is twice the screen's height and pans in the viewer).
struct EventPicture {
  const char* name;
  uint32_t group;
  View view;
  int height;
};

const Colour kSea{150, 110, 40}, kHill{60, 120, 70}, kNightGround{50, 35, 25}, kSnow{235, 230, 225};

const std::vector<EventPicture>& EventPictures() {
  static const std::vector<EventPicture> pictures = {
      {"ev01a", 1, {{120, 80, 60}, {170, 170, 250}, kSea, 0.30, 0.55, {200, 230, 255}, 2, 0.3, 0.62, false}, 720},
      {"ev01b", 1, {{230, 170, 80}, {250, 225, 180}, kSea, 0.50, 0.20, {230, 250, 255}, 2, 0.3, 0.62, false}, 720},
      {"ev01c", 1, {{110, 50, 90}, {90, 140, 250}, kSea, 0.72, 0.50, {120, 190, 255}, 2, 0.3, 0.62, false}, 720},
      {"ev02", 2, {{60, 20, 10}, {160, 90, 60}, kNightGround, 0.65, 0.12, {210, 240, 250}, 5, 1.1, 0.82, true}, 1440},
      {"ev03", 3, {{90, 40, 30}, {160, 120, 110}, kHill, 0.20, 0.30, {180, 230, 250}, 3, 2.0, 0.66, true}, 720},
      {"ev04", 4, {{200, 160, 120}, {240, 220, 200}, kHill, 0.40, 0.25, {230, 250, 255}, 4, 0.7, 0.60, false}, 720},
      {"ev05", 5, {{120, 60, 40}, {200, 150, 220}, kSea, 0.80, 0.40, {150, 200, 255}, 1, 1.5, 0.58, false}, 720},
      {"ev06", 6, {{80, 40, 20}, {140, 100, 80}, kNightGround, 0.25, 0.20, {220, 240, 250}, 6, 0.2, 0.70, true}, 720},
      {"ev07", 7, {{220, 200, 170}, {250, 240, 230}, kSnow, 0.55, 0.30, {240, 250, 255}, 3, 2.6, 0.64, false}, 720},
      {"ev08", 8, {{150, 90, 60}, {230, 180, 150}, kHill, 0.35, 0.45, {160, 210, 255}, 2, 0.9, 0.60, false}, 720},
      {"ev09", 9, {{100, 60, 100}, {180, 130, 230}, kSea, 0.60, 0.35, {140, 180, 255}, 5, 1.9, 0.63, false}, 720},
      {"ev10", 10, {{60, 30, 30}, {120, 80, 100}, kNightGround, 0.45, 0.15, {220, 230, 240}, 2, 0.4, 0.75, true}, 720},
  };
  return pictures;
}

const std::vector<EventPicture>& SeasonPictures() {
  static const std::vector<EventPicture> pictures = {
      {"ev11", 1, {{210, 190, 140}, {240, 230, 210}, {90, 160, 200}, 0.25, 0.25, {230, 250, 255}, 6, 0.5, 0.60, false}, 720},
      {"ev12", 2, {{70, 40, 30}, {150, 120, 110}, kSnow, 0.75, 0.22, {230, 240, 250}, 2, 1.2, 0.68, true}, 720},
      {"ev13", 3, {{140, 100, 60}, {100, 160, 240}, {40, 90, 160}, 0.50, 0.50, {90, 160, 255}, 4, 2.2, 0.61, false}, 720},
  };
  return pictures;
}

// The album's own scene, the third of the scene gallery (the first two are
// the endings, each unlocked by its own global and shown by its picture).
const View kNightScene = {{50, 25, 20}, {110, 80, 90}, kNightGround, 0.5, 0.2, {210, 230, 240}, 5, 2.4, 0.74, true};

// The landscape at (u, t), both 0..1 over the picture.
Colour Landscape(const View& v, double u, double t, double aspect) {
  const double horizon = v.horizon + 0.04 * std::sin(u * v.waves * 6.2832 + v.phase);
  if (t >= horizon) return Mix(v.ground, Mix(v.ground, Colour{0, 0, 0}, 0.6), (t - horizon) / (1 - horizon));
  Colour sky = Mix(v.sky_top, v.sky_low, t / horizon);
  if (v.stars) {
    const uint32_t h = static_cast<uint32_t>(u * 4000) * 2654435761u ^ static_cast<uint32_t>(t * 4000) * 40503u;
    if (t < horizon * 0.6 && h % 997 == 0) sky = Mix(sky, Colour{255, 255, 255}, 0.9);
  }
  const double d = std::hypot(u - v.sun_x, (t - v.sun_y) / aspect);
  sky = Mix(sky, v.sun, std::clamp((0.09 - d) / 0.05, 0.0, 1.0) * 0.6 + std::clamp(1 - d / 0.05, 0.0, 1.0));
  return sky;
}

Canvas Draw(const View& v, int w, int h) {
  Canvas c(w, h);
  const double aspect = static_cast<double>(w) / h;
  c.Each([&](int x, int y) { c.Blend(x, y, Landscape(v, (x + 0.5) / w, (y + 0.5) / h, aspect), 1); });
  return c;
}

// The canvas in 256 colours: the most frequent of its colours at five bits a
// channel, each pixel (with an ordered dither of half a step) taking the
// nearest of them. A third of the true-colour file's size.
std::vector<uint8_t> Indexed(const Canvas& c, std::vector<uint8_t>& palette) {
  constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  const auto key = [&](int x, int y) {
    const uint8_t* p = &c.Pixels()[(static_cast<size_t>(y) * c.Width() + x) * 4];
    const int d = kBayer[y & 3][x & 3] / 4 - 2;
    int k = 0;
    for (int ch = 0; ch < 3; ++ch) k = k << 5 | std::clamp(p[ch] + d, 0, 255) >> 3;
    return k;
  };
  std::vector<int> count(1 << 15, 0);
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) ++count[static_cast<size_t>(key(x, y))];
  std::vector<int> keys(1 << 15);
  for (int k = 0; k < (1 << 15); ++k) keys[static_cast<size_t>(k)] = k;
  std::partial_sort(keys.begin(), keys.begin() + 256, keys.end(),
                    [&](int a, int b) { return count[static_cast<size_t>(a)] > count[static_cast<size_t>(b)]; });
  palette.assign(1024, 0);
  const auto channel = [](int k, int ch) { return (k >> (10 - 5 * ch) & 31) << 3 | 4; };
  for (int i = 0; i < 256; ++i)
    for (int ch = 0; ch < 3; ++ch) palette[static_cast<size_t>(i) * 4 + static_cast<size_t>(ch)] = static_cast<uint8_t>(channel(keys[static_cast<size_t>(i)], ch));
  std::vector<int> nearest(1 << 15, -1);
  std::vector<uint8_t> index(static_cast<size_t>(c.Width()) * c.Height());
  for (int y = 0; y < c.Height(); ++y)
    for (int x = 0; x < c.Width(); ++x) {
      const int k = key(x, y);
      int& n = nearest[static_cast<size_t>(k)];
      if (n < 0) {
        long best = -1;
        for (int i = 0; i < 256; ++i) {
          long d = 0;
          for (int ch = 0; ch < 3; ++ch) {
            const long e = channel(k, ch) - palette[static_cast<size_t>(i) * 4 + static_cast<size_t>(ch)];
            d += e * e;
          }
          if (best < 0 || d < best) best = d, n = i;
        }
      }
      index[static_cast<size_t>(y) * c.Width() + x] = static_cast<uint8_t>(n);
    }
  return index;
}

// Stored as compressed 8-bit pictures: NAME.bmp is found through the .cmp step of the lookup.
bool WriteCompressed(const std::filesystem::path& path, const Canvas& c) {
  std::vector<uint8_t> palette;
  const std::vector<uint8_t> index = Indexed(c, palette);
  const std::vector<uint8_t> bmp = WriteBmp8(c.Width(), c.Height(), palette.data(), index.data());
  return Write(path, HuffmanEncode(bmp.data(), bmp.size()));
}

constexpr int kThumbW = 256, kThumbH = 144;

// A picture shrunk to a thumbnail by averaging the pixels under each one.
Canvas Thumbnail(const Canvas& picture) {
  Canvas thumb(kThumbW, kThumbH);
  const int fx = picture.Width() / kThumbW, fy = picture.Height() / kThumbH;
  thumb.Each([&](int x, int y) {
    double sum[3] = {0, 0, 0};
    for (int v = 0; v < fy; ++v)
      for (int u = 0; u < fx; ++u) {
        const uint8_t* p = &picture.Pixels()[(static_cast<size_t>(y * fy + v) * picture.Width() + x * fx + u) * 4];
        for (int k = 0; k < 3; ++k) sum[k] += p[k];
      }
    const double n = fx * fy;
    thumb.Blend(x, y, Colour{sum[0] / n, sum[1] / n, sum[2] / n}, 1);
  });
  return thumb;
}

std::vector<Canvas> Thumbnails(const std::vector<View>& views) {
  std::vector<Canvas> thumbs;
  for (const View& v : views) thumbs.push_back(Draw(v, kThumbW, kThumbH));
  return thumbs;
}

// Page `page` of 3 x 3 of `thumbs`, each framed by a light rim.
Canvas PageSheet(const std::vector<Canvas>& thumbs, int page) {
  Canvas sheet(3 * kThumbW, 3 * kThumbH);
  for (int slot = 0; slot < 9; ++slot) {
    const size_t i = static_cast<size_t>(page * 9 + slot);
    if (i >= thumbs.size()) break;
    const Canvas& thumb = thumbs[i];
    const int ox = slot % 3 * kThumbW, oy = slot / 3 * kThumbH;
    for (int y = 0; y < kThumbH; ++y)
      for (int x = 0; x < kThumbW; ++x) {
        const uint8_t* p = &thumb.Pixels()[(static_cast<size_t>(y) * kThumbW + x) * 4];
        const bool rim = x < 2 || y < 2 || x >= kThumbW - 2 || y >= kThumbH - 2;
        sheet.Blend(ox + x, oy + y, rim ? Colour{240, 240, 250} : Colour{double(p[0]), double(p[1]), double(p[2])}, 1);
      }
  }
  return sheet;
}

const Colour kLooks[3][2] = {{{110, 70, 50, 235}, {70, 45, 30, 240}},
                             {{190, 140, 90, 245}, {140, 95, 60, 245}},
                             {{90, 190, 250, 250}, {40, 130, 210, 250}}};
const Colour kRim{250, 235, 220};

// A button of `look` with a caption of `chars` full-width characters (or ASCII digits).
void Button(Canvas& c, Lettering& text, int x, int y, int w, int h, int look, const std::string& caption, int chars,
            int size) {
  Panel(c, x + 2, y + 2, w - 4, h - 4, h / 5.0, kLooks[look][0], kLooks[look][1], kRim);
  text.Draw(c, caption, x + (w - chars * size) / 2, y + (h - size) / 2, size);
}

// Tabs 0-3 with the categories' names, the page buttons 1-10 and return.
Canvas PartsSheet(Lettering& text, const std::vector<std::string>& tabs) {
  Canvas c(864, 528);
  for (int look = 0; look < 3; ++look) {
    for (int t = 0; t < 4; ++t) {
      const std::string caption = t < static_cast<int>(tabs.size()) ? tabs[static_cast<size_t>(t)] : "―";
      const int chars = static_cast<int>(caption.size() / 3);
      Button(c, text, 216 * t, 112 * look, 216, 112, look, caption, chars, 32);
    }
    for (int k = 0; k < 10; ++k) {
      const std::string digits = std::to_string(k + 1);
      Button(c, text, 200 + 48 * k, 336 + 48 * look, 48, 48, look, digits, static_cast<int>(digits.size()), 12);
    }
    Button(c, text, 0, 336 + 64 * look, 200, 64, look, "戻る", 2, 28);
  }
  return c;
}

Canvas Background(Lettering& text, const char* title, const Colour& top, const Colour& bottom) {
  Canvas c(1280, 720);
  c.Each([&](int x, int y) { c.Blend(x, y, Mix(top, bottom, y / 720.0 + x / 6000.0), 1); });
  Panel(c, 226, 118, 864, 568, 20, Colour{60, 40, 40, 120}, Colour{40, 25, 25, 140}, Colour{220, 200, 200, 110});
  text.Draw(c, title, 240, 40, 40, 0xF0E0FF);
  return c;
}

Canvas Locked(Lettering& text) {
  Canvas c(kThumbW, kThumbH);
  Panel(c, 0, 0, kThumbW, kThumbH, 10, Colour{90, 70, 70}, Colour{50, 40, 40}, Colour{200, 190, 190});
  text.Draw(c, "？", (kThumbW - 64) / 2, (kThumbH - 64) / 2, 64, 0xD0D0D0);
  return c;
}

std::vector<GalleryRecord> Records(const std::vector<EventPicture>& pictures) {
  std::vector<GalleryRecord> r;
  for (const EventPicture& p : pictures) r.push_back({p.name, p.group, 0});
  return r;
}

// Thumbnails: one per item, the item's first picture.
std::vector<View> ItemViews(const std::vector<EventPicture>& pictures) {
  std::vector<View> views;
  for (size_t i = 0; i < pictures.size(); ++i) {
    if (i == 0 || pictures[i].group != pictures[i - 1].group) views.push_back(pictures[i].view);
  }
  return views;
}

// A CG category's list file and its page sheets of the items' thumbnails.
bool WriteListAndPages(const std::filesystem::path& grp, int category, const std::vector<GalleryRecord>& records,
                       const std::vector<Canvas>& thumbs) {
  bool ok = Write(grp / GalleryListName(GalleryKind::kPictures, category),
                  WriteGalleryList(records, GalleryKind::kPictures));
  for (int page = 0; ok && page * 9 < static_cast<int>(thumbs.size()); ++page) {
    ok = WriteCompressed(grp / ("cgm" + std::to_string(category) + "0" + std::to_string(page) + ".cmp"),
                         PageSheet(thumbs, page));
  }
  return ok;
}

bool WriteCategory(const std::filesystem::path& grp, int category, const std::vector<EventPicture>& pictures,
                   int shown) {
  bool ok = WriteListAndPages(grp, category, Records(pictures), Thumbnails(ItemViews(pictures)));
  for (int i = 0; ok && i < shown; ++i) {
    const EventPicture& p = pictures[static_cast<size_t>(i)];
    ok = WriteCompressed(grp / (std::string(p.name) + ".cmp"), Draw(p.view, 1280, p.height));
  }
  return ok;
}

// The endings' category: the story's own pictures ed01 and ed02, seen when
// an ending shows them.
bool WriteEndingsCategory(const std::filesystem::path& grp, int category) {
  return WriteListAndPages(grp, category, {{"ed01", 1, 0}, {"ed02", 2, 0}},
                           {Thumbnail(EndingPicture(1)), Thumbnail(EndingPicture(2))});
}

}  // namespace

bool GenerateGalleryPictures(const std::filesystem::path& stage) {
  const auto grp = stage / "GRP";
  Lettering text;
  const std::vector<GalleryRecord> scenes = {{"end01", 0, 1}, {"end02", 0, 2}, {"h03", 0, 3}};
  const std::vector<Canvas> scene_thumbs = {Thumbnail(EndingPicture(1)), Thumbnail(EndingPicture(2)),
                                            Draw(kNightScene, kThumbW, kThumbH)};
  return WriteCategory(grp, 0, EventPictures(), 5) && WriteCategory(grp, 1, SeasonPictures(), 2) && WriteEndingsCategory(grp, 2) &&
         Write(grp / "hmlist00.dat", WriteGalleryList(scenes, GalleryKind::kScenes)) &&
         WriteCompressed(grp / "hm000.cmp", PageSheet(scene_thumbs, 0)) &&
         WriteCompressed(grp / "cgm_bk0.cmp", Background(text, "CGギャラリー　風景", {90, 50, 40}, {40, 20, 20})) &&
         WriteCompressed(grp / "cgm_bk1.cmp", Background(text, "CGギャラリー　季節", {60, 70, 40}, {20, 30, 15})) &&
         WriteCompressed(grp / "cgm_bk2.cmp", Background(text, "CGギャラリー　結末", {70, 40, 80}, {25, 15, 35})) &&
         WriteCompressed(grp / "hm_bk0.cmp", Background(text, "シーン回想", {80, 40, 70}, {30, 15, 30})) &&
         Write(grp / "cgm_cp.abm", WriteAlphaRun32(864, 528, PartsSheet(text, {"風景", "季節", "結末"}).Pixels().data())) &&
         Write(grp / "hm_cp.abm", WriteAlphaRun32(864, 528, PartsSheet(text, {"場面"}).Pixels().data())) &&
         Write(grp / "cgm_no.abm", WriteAlphaRun32(kThumbW, kThumbH, Locked(text).Pixels().data())) &&
         Write(grp / "hm_no.abm", WriteAlphaRun32(kThumbW, kThumbH, Locked(text).Pixels().data()));
}

}  // namespace tul::gamegen
