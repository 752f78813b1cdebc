/*
 * Keeps a set of bars whose layout, colour and value the script sets one property at a time, and
 * draws them into the scene image on demand. The set starts empty, so gg with a selector outside 1
 * to 8 has to make one first; later calls change one gauge, or the whole set with index -1.
 * Changing a property draws nothing: ggon does that, with the values held at that moment.
 */
#include "scene/gauges.h"

#include <algorithm>
#include <string>

#include "render/blend.h"
#include "scene/scene_context.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/messages.h"

namespace tul {
namespace {

std::vector<Gauge>& Gauges(SceneContext& engine) { return engine.scene.gauges.set; }

void ReportBadGauge(SceneContext& engine, std::string_view command) {
  ShowScriptMessage(engine, Caption::kDebug, "%s コマンドのゲージ番号指定が間違っています。", {command});
}

void Change(Gauge& g, int selector, int a, int b) {
  switch (selector) {
    case 1:
      g.width = static_cast<int16_t>(a);
      g.height = static_cast<int16_t>(b);
      break;
    case 2:
      g.x = static_cast<int16_t>(a);
      g.y = static_cast<int16_t>(b);
      break;
    case 3: g.tint = static_cast<int8_t>(a); break;
    case 4: g.maximum = static_cast<int16_t>(a); break;
    case 5: g.direction = static_cast<int16_t>(a); break;
    case 6:
      g.red = static_cast<uint8_t>(a >> 16);
      g.green = static_cast<uint8_t>(a >> 8);
      g.blue = static_cast<uint8_t>(a);
      break;
    case 7: g.value = static_cast<int16_t>(a); break;
    // The percentage becomes a plain value here, so the maximum has to be set first, and changing
    // it later does not rescale the value: maximum 200 with 25 gives 50.
    case 8: g.value = static_cast<int16_t>(g.maximum * a / 100); break;
    default: break;
  }
}

void CmdGg(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  const int index = ArgInt(engine, 0), selector = ArgInt(engine, 1);
  std::vector<Gauge>& set = Gauges(engine);
  if (selector < 1 || selector > 8) {
    // The index is the count here. Every old gauge gives way to a default one, and a count of 0 or
    // less leaves an empty set.
    set.assign(static_cast<size_t>(std::clamp(index, 0, kMaxGauges)), Gauge{});
    return;
  }
  const int a = ArgInt(engine, 2), b = ArgInt(engine, 3);
  if (index == -1) {
    for (Gauge& g : set) Change(g, selector, a, b);
    return;
  }
  if (index < 0 || static_cast<size_t>(index) >= set.size()) return ReportBadGauge(engine, "gg");
  Change(set[static_cast<size_t>(index)], selector, a, b);
}

// The width of the filled part: value / maximum of the gauge, never past its
// width (a maximum of 0 or a value outside 0 ... maximum fills nothing or all).
int FilledWidth(const Gauge& g) {
  if (g.maximum <= 0 || g.width <= 0 || g.value <= 0) return 0;
  // Multiplying before dividing keeps the proportion: width 200 at 30 of 120 gives 50, with
  // fractions dropped. A value of 150 counts as 120 and fills all 200.
  return static_cast<int>(static_cast<int64_t>(g.width) * std::min(g.value, g.maximum) / g.maximum);
}

void ShowGauge(SceneContext& engine, int index, Gauge& g) {
  if (g.direction > 3 || g.direction < 0) {
    ShowScriptMessage(engine, Caption::kDebug, "ゲージ番号%sのゲージに設定された方向が不正です。", {std::to_string(index)});
    return;
  }
  if (g.direction != 0) return;  // directions 1 to 3 draw nothing and leave the state
  CopyRect(engine.scene.Presented(), g.x, g.y, g.width, g.height, engine.scene.ReadImage(kSceneImage), g.x, g.y);
  engine.scene.dirty.Add(g.x, g.y, g.width, g.height);
  FillGauge(engine, g);
  g.state = 1;
}

void CmdGgOn(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  std::vector<Gauge>& set = Gauges(engine);
  const int index = ArgInt(engine, 0);
  if (set.empty()) return ReportBadGauge(engine, "gg");
  // A timed form has nothing that would carry it out: the bar is filled at once.
  if (index == -1) {
    for (size_t i = 0; i < set.size(); ++i) ShowGauge(engine, static_cast<int>(i), set[i]);
    return;
  }
  if (index < 0 || static_cast<size_t>(index) >= set.size()) return ReportBadGauge(engine, "gg");
  ShowGauge(engine, index, set[static_cast<size_t>(index)]);
}

void CmdGgOff(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  std::vector<Gauge>& set = Gauges(engine);
  const int index = ArgInt(engine, 0);
  if (index == -1) {
    for (Gauge& g : set) g.state = 0;
    return;
  }
  if (index < 0 || static_cast<size_t>(index) >= set.size()) return ReportBadGauge(engine, "ggoff");
  set[static_cast<size_t>(index)].state = 0;
}

}  // namespace

void FillGauge(SceneContext& engine, const Gauge& g) {
  CBuffer& image = engine.scene.Image(kSceneImage);
  // The bar's rows run two past the gauge's height; the image clips both.
  const int w = FilledWidth(g), h = g.height + 2;
  if (w <= 0 || h <= 0) return;
  if (g.tint == 0) {
    // Blue goes into the high byte and red into the low one, the reverse of the gg argument:
    // 0xFF8000 there becomes 0x0080FF here.
    FillColour(image, g.x, g.y, w, h, static_cast<uint32_t>(g.blue) << 16 | static_cast<uint32_t>(g.green) << 8 | g.red);
    return;
  }
  const int t = g.tint;
  // The amount depends on the gauge's own colour: a channel of 200 gives +100 at tint 50, but -27
  // at tint -50, from 55 * 50 / 100. A channel of 0 therefore adds nothing, and one of 255 takes
  // nothing away.
  auto amount = [t](uint8_t c) { return t > 0 ? c * t / 100 : -((255 - c) * -t / 100); };
  ShiftChannels(image, g.x, g.y, w, h, amount(g.blue), amount(g.green), amount(g.red));
}

void ResetGauges(SceneContext& engine) {
  // Layout, colours and values stay, so ggon can show the same gauges again.
  for (Gauge& g : Gauges(engine)) g.state = 0;
}

bool InstallGaugeCommands(ScriptState& state) {
  static constexpr CommandRow kRows[] = {{"gg", 167, CmdGg}, {"ggon", 248, CmdGgOn}, {"ggoff", 249, CmdGgOff}};
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
