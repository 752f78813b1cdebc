#include "scene/effects.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/show_message.h"
#include "render/blend.h"
#include "render/colour_filter.h"
#include "scene/composition.h"
#include "scene/scene_context.h"
#include "scene/screen_transitions.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/interpreter.h"
#include "script/messages.h"

namespace tul {
namespace {

// The largest side of an overlay picture (a tile of the screen or a little more).
constexpr int kMaxOverlaySide = 4096;

void CmdFall(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  engine.scene.weather.Fall(ArgInt(engine, 0));
}

void CmdFilter(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  const int n = ArgInt(engine, 0);
  const int dx = ArgInt(engine, 2), dy = ArgInt(engine, 3);
  if (n != 1) {
    engine.scene.overlay.Filter(n, dx, dy);
    return;
  }
  ShowOverlay(engine, ArgText(engine, 1), dx, dy);
}

void CmdMono(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  const int n = ArgInt(engine, 0);
  const int filter = n == -1 ? kFilterNone : n + 1;
  engine.scene.effects.colour_filter = filter;
  for (PictureRecord& r : engine.scene.sprites.set) {
    if (Shown(r) && IsNormalSprite(r)) ApplyColourFilter(filter, r);
  }
}

// "raster 0": the distortion eases off in a loop of its own; the loop ends
// when the kernel has settled or the program is to end.
void StopRaster(SceneContext& engine) {
  SceneState& scene = engine.scene;
  if (scene.raster_phase == kRasterOff) return;
  scene.raster_phase = kRasterStopping;
  const PictureRecord* bg = scene.sprites.At(0);
  if (IsSkipping(engine.text.display_mode) || bg == nullptr || !Shown(*bg)) {
    scene.raster_phase = kRasterOff;
    return;
  }
  uint64_t last = engine.Now();
  while (scene.raster_phase != kRasterOff && engine.pump->PumpAndPace()) {
    if (engine.Now() - last <= 32) continue;
    last = engine.Now();
    ComposeStep(engine);
  }
  scene.raster_phase = kRasterOff;
}

void CmdRaster(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  const int n = ArgInt(engine, 0);
  if (n == 0) return StopRaster(engine);
  if (n < 1 || n > 3) return;
  engine.scene.raster_phase = kRasterStarting;
  engine.scene.raster_kind = n - 1;
}

}  // namespace

bool ShowOverlay(SceneContext& engine, std::string_view name, int dx, int dy) {
  const auto bytes = ReadAbmFile(engine, name);
  if (!bytes) return false;  // a missing picture leaves the overlay as it is
  // The size comes from the file: bounded before the buffer is made; an
  // empty picture would never advance the tiling.
  const auto h = ReadPictureHeader(bytes->data(), bytes->size());
  CBuffer picture;
  const bool sized = h && h->width > 0 && h->height > 0 && h->width <= kMaxOverlaySide &&
                     h->height <= kMaxOverlaySide &&
                     picture.Create(kBufferHeap, h->width, h->height, &engine.use_mmx) == 0;
  if (!sized || !DecodeAlphaRun(bytes->data(), bytes->size(), picture)) {
    ShowMessage(engine.host, Sjis("m_pcPixFr の作成に失敗しました。"));
    return false;
  }
  return engine.scene.overlay.Filter(1, dx, dy, std::move(picture), name);
}

void ApplyColourFilter(int filter, PictureRecord& r) {
  if (filter == kFilterNone) return;
  const int kind = r.Kind();
  if (kind == 8 || kind == -8) {
    FilterPixels(filter, r.palette.data(), r.palette.size() / 4, 4);
    return;
  }
  FilterPixels(filter, r.pixels.data(), r.pixels.size() / 4, 4);
  for (FrameImage& f : r.frame_images) FilterPixels(filter, f.bgra.data(), f.bgra.size() / 4, 4);
}

bool InstallEffectCommands(ScriptState& state) {
  static constexpr CommandRow kRows[] = {{"mono", 196, CmdMono, "i"},
                                         {"raster", 250, CmdRaster, "i"},
                                         {"fall", 252, CmdFall, "i"},
                                         {"filter", 253, CmdFilter, "1:p[ii|*:[nii"}};
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
