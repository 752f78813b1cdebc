// The gauges of "gg": rectangles that "ggon" fills in proportion to a value
// and a maximum, covering the scene in their colour or brightening or
// darkening it.
#pragma once

#include <cstdint>
#include <vector>

namespace tul {

struct SceneContext;
struct ScriptState;

struct Gauge {
  uint8_t red = 0, green = 0, blue = 0;
  int16_t x = 0, y = 0, width = 0, height = 0;
  int8_t tint = 0;      // 0 covers; above 0 brightens, below 0 darkens by that percentage
  uint8_t state = 0;    // 1 after ggon, 0 after ggoff and the scene reset
  int16_t direction = 0;  // 0 fills from the left; 1-3 draw nothing
  int16_t maximum = 0;
  int16_t value = 0;
};

// More gauges than any screen lays out; a larger "gg" count is limited to it.
inline constexpr int kMaxGauges = 256;

struct GaugeState {
  std::vector<Gauge> set;  // the GaugeSet
};

// Fills a gauge's bar into the scene image, clipped to the gauge and the screen.
void FillGauge(SceneContext& engine, const Gauge& g);
// The scene reset: every gauge hidden.
void ResetGauges(SceneContext& engine);

// Attaches gg, ggon and ggoff.
bool InstallGaugeCommands(ScriptState& state);

}  // namespace tul
