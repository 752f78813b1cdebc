// The text renderer: rasterising glyphs on cache misses (three passes at 4x
// and the 4 x 4 reduction) against FreeType's own 4x rendering of the same
// characters, and a full page of cached DrawString (scalar and paired paths)
// against filling the same glyph rectangles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/glyph_raster.h"
#include "platform/headless/headless_host.h"
#include "platform/text_codec.h"
#include "render/anti_font.h"

namespace {

using namespace tul;

// Kanji of the first level, in code order: 0x889F onwards, trail bytes 0x40..0xFC.
std::vector<uint32_t> KanjiKeys(int count) {
  std::vector<uint32_t> keys;
  for (uint32_t lead = 0x88; keys.size() < static_cast<size_t>(count); ++lead)
    for (uint32_t trail = lead == 0x88 ? 0x9F : 0x40; trail <= 0xFC && keys.size() < static_cast<size_t>(count);
         ++trail)
      if (trail != 0x7F) keys.push_back(lead * 256 + trail);
  return keys;
}

FontDesc Gothic(int height) {
  FontDesc d;
  d.height = height;
  d.face = platform::kDefaultFaceSjis;
  return d;
}

void BM_RasteriseGlyph(benchmark::State& state) {
  platform::HeadlessHost host;
  host.SetLog(nullptr);
  CAntiFont font(host);
  font.SetFont(Gothic(static_cast<int>(state.range(0))));
  auto keys = KanjiKeys(512);
  size_t i = 0;
  for (auto _ : state) {
    font.ClearGlyphCache();
    GlyphMetrics rec;
    const uint8_t* cell = nullptr;
    benchmark::DoNotOptimize(font.GetGlyph(rec, keys[i++ % keys.size()], &cell));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RasteriseGlyph)->Arg(20)->Arg(32)->Arg(64);

// Reference: FreeType rendering the same characters at the same 4x size, once each.
void BM_FreeTypeRenderAt4x(benchmark::State& state) {
  platform::FontLookup fonts;
  platform::GlyphRaster raster;
  auto file = fonts.Resolve(platform::kDefaultFaceSjis);
  if (!file || !raster.SetFace(*file, 400, false) || !raster.SetPixelHeight(4 * static_cast<int>(state.range(0)))) {
    state.SkipWithError("no Japanese face");
    return;
  }
  std::vector<char32_t> code_points;
  for (uint32_t key : KanjiKeys(512)) {
    std::string bytes{static_cast<char>(key >> 8), static_cast<char>(key & 0xFF)};
    std::string utf8 = platform::Cp932ToUtf8(bytes);
    code_points.push_back(static_cast<char32_t>(((utf8[0] & 0x0F) << 12) | ((utf8[1] & 0x3F) << 6) | (utf8[2] & 0x3F)));
  }
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(raster.Render(code_points[i++ % code_points.size()]));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_FreeTypeRenderAt4x)->Arg(20)->Arg(32)->Arg(64);

// A page: 20 lines of 40 full-width characters at height 24 (the cache is warm).
struct Page {
  static constexpr int kLines = 20, kColumns = 40, kHeight = 24, kLineStep = 30;
  std::vector<std::string> lines;
  Page() {
    auto keys = KanjiKeys(kLines * kColumns);
    for (int l = 0; l < kLines; ++l) {
      std::string line;
      for (int c = 0; c < kColumns; ++c) {
        uint32_t key = keys[static_cast<size_t>(l * kColumns + c)];
        line.push_back(static_cast<char>(key >> 8));
        line.push_back(static_cast<char>(key & 0xFF));
      }
      lines.push_back(std::move(line));
    }
  }
};

// The font, the screen and the page both page benchmarks draw with.
struct PageDesk {
  explicit PageDesk(bool paired) : font(host) {
    host.SetLog(nullptr);
    font.SetFont(Gothic(Page::kHeight));
    screen.Create(kBufferHeap, platform::kScreenWidth, platform::kScreenHeight, paired ? &kUseMmx : nullptr);
  }
  static constexpr int kUseMmx = 1;
  platform::HeadlessHost host;
  CAntiFont font;
  CBuffer screen;
  Page page;
};

void DrawPage(benchmark::State& state, bool paired) {
  PageDesk d(paired);
  CAntiFont& font = d.font;
  CBuffer& screen = d.screen;
  const Page& page = d.page;
  for (auto _ : state) {
    for (int l = 0; l < Page::kLines; ++l)
      font.DrawString(page.lines[static_cast<size_t>(l)], screen, 8, 8 + l * Page::kLineStep, 0x00FFFFFF,
                      static_cast<int>(page.lines[static_cast<size_t>(l)].size()));
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Page::kLines * Page::kColumns);
  state.counters["cache_entries"] = static_cast<double>(font.CacheEntries());
}

void BM_DrawStringPageScalar(benchmark::State& state) { DrawPage(state, false); }
void BM_DrawStringPagePaired(benchmark::State& state) { DrawPage(state, true); }
BENCHMARK(BM_DrawStringPageScalar);
BENCHMARK(BM_DrawStringPagePaired);

// The same page with the message window's outline of width 2 (16 outline
// stamps and the character): in one pass per character, and as 17 DrawString
// calls per character (the reference: how the outline was drawn before).
std::vector<GlyphStamp> OutlineStamps(int width) {
  std::vector<GlyphStamp> stamps;
  for (int i = 1; i <= width; ++i) {
    const int offsets[8][2] = {{i, i}, {-i, i}, {i, -i}, {-i, -i}, {0, i}, {-i, 0}, {i, 0}, {0, -i}};
    for (const auto& o : offsets) stamps.push_back({o[0], o[1], 0x00202020});
  }
  stamps.push_back({0, 0, 0x00FFFFFF});
  return stamps;
}

void DrawOutlinedPage(benchmark::State& state, bool paired, bool one_pass) {
  PageDesk d(paired);
  CAntiFont& font = d.font;
  CBuffer& screen = d.screen;
  const Page& page = d.page;
  const std::vector<GlyphStamp> stamps = OutlineStamps(2);
  for (auto _ : state) {
    for (int l = 0; l < Page::kLines; ++l) {
      const std::string& line = page.lines[static_cast<size_t>(l)];
      for (int c = 0; c < Page::kColumns; ++c) {
        const std::string_view ch = std::string_view(line).substr(static_cast<size_t>(c) * 2, 2);
        const int x = 8 + c * font.CellWidth(), y = 8 + l * Page::kLineStep;
        if (one_pass) {
          font.DrawStamped(ch, screen, x, y, stamps);
        } else {
          for (const GlyphStamp& st : stamps) font.DrawString(ch, screen, x + st.dx, y + st.dy, st.colour, 2);
        }
      }
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Page::kLines * Page::kColumns);
}

void BM_DrawOutlinedPageScalar(benchmark::State& state) { DrawOutlinedPage(state, false, true); }
void BM_DrawOutlinedPagePaired(benchmark::State& state) { DrawOutlinedPage(state, true, true); }
void BM_Draw17StampsPagePaired(benchmark::State& state) { DrawOutlinedPage(state, true, false); }
BENCHMARK(BM_DrawOutlinedPageScalar);
BENCHMARK(BM_DrawOutlinedPagePaired);
BENCHMARK(BM_Draw17StampsPagePaired);

// Reference: writing every pixel of the same glyph rectangles once.
void BM_FillSameRectangles(benchmark::State& state) {
  platform::HeadlessHost host;
  host.SetLog(nullptr);
  CAntiFont font(host);
  font.SetFont(Gothic(Page::kHeight));
  CBuffer screen;
  screen.Create(kBufferHeap, platform::kScreenWidth, platform::kScreenHeight, nullptr);
  uint32_t value = 0;
  for (auto _ : state) {
    ++value;
    for (int l = 0; l < Page::kLines; ++l)
      for (int c = 0; c < Page::kColumns; ++c)
        for (int r = 0; r < font.GlyphHeight(); ++r) {
          uint32_t* row = screen.Pixel32(8 + c * font.CellWidth(), 8 + l * Page::kLineStep + r);
          std::fill(row, row + font.RowBytes(), value);
        }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * Page::kLines * Page::kColumns);
}
BENCHMARK(BM_FillSameRectangles);

}  // namespace

BENCHMARK_MAIN();
