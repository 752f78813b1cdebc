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

// The task record of a sprite effect: p1 the sprite, p2-p7 the arguments,
// then the start time and the sprite's place when it started.
enum SpriteTaskField : int { kSprite = 0, kStartTime = 7, kStartX = 8, kStartY = 9 };
int Param(const EffectTask& t, int n) { return t.p[static_cast<size_t>(n - 1)]; }  // p2..p7 as numbered

// The kinds of the selectors of "ef" (0: the selector starts nothing).
int SpriteEffectKind(int selector) {
  if (selector >= 1 && selector <= 9) return 38 + selector;
  switch (selector) {
    case 11: return 48;
    case 12: return 49;
    case 16: return 50;
    case 17: return 51;
    default: return 0;
  }
}

// The stepped shakes: offsets one composition step each.
struct ShakeSteps {
  int count;
  std::array<Point, 6> offsets;
};
const ShakeSteps* ShakeOf(int kind) {
  static constexpr ShakeSteps kHorizontal{6, {{{-8, 0}, {8, 0}, {-8, 0}, {8, 0}, {-8, 0}, {8, 0}}}};
  static constexpr ShakeSteps kVertical{6, {{{0, -8}, {0, 8}, {0, -8}, {0, 8}, {0, -8}, {0, 8}}}};
  static constexpr ShakeSteps kRoundRight{4, {{{0, 8}, {8, 0}, {0, -8}, {-8, 0}}}};
  static constexpr ShakeSteps kRoundLeft{4, {{{0, 8}, {-8, 0}, {0, -8}, {8, 0}}}};
  switch (kind) {
    case 48: return &kHorizontal;
    case 49: return &kVertical;
    case 50: return &kRoundRight;
    case 51: return &kRoundLeft;
    default: return nullptr;
  }
}

// x as a sprite's anchor means it, like chon's x.
int AnchoredX(int x, const PictureRecord& r) {
  if (r.anchor == 1) return x - r.width / 2;
  if (r.anchor == 2) return x - r.width;
  return x;
}

bool NeedsPicture(int kind) { return kind == 44 || kind == 46; }

// Where the moving sprite is at `e` of `d` ms, how opaque, and where it ends.
struct MovePose {
  int x = 0, y = 0, alpha = 255;
};
MovePose MoveAt(const EffectTask& t, const PictureRecord& r, int64_t e, int64_t d) {
  const int sx = t.p[kStartX], sy = t.p[kStartY];
  const auto along = [&](int from, int to) { return static_cast<int>(from + (to - from) * e / d); };
  const int fade_in = static_cast<int>(255 * e / d);
  switch (t.kind) {
    case 39: return {AnchoredX(Param(t, 2), r) + static_cast<int>(e * Param(t, 4) / d), Param(t, 3)};
    case 40: return {AnchoredX(Param(t, 2), r) - static_cast<int>(e * Param(t, 4) / d), Param(t, 3)};
    case 41: return {AnchoredX(Param(t, 2), r), Param(t, 3) + static_cast<int>(e * Param(t, 4) / d)};
    case 42: return {AnchoredX(Param(t, 2), r), Param(t, 3) - static_cast<int>(e * Param(t, 4) / d)};
    case 43: return {along(sx, AnchoredX(Param(t, 2), r)), along(sy, Param(t, 3))};
    case 44: return {along(sx, AnchoredX(Param(t, 2), r)), along(sy, Param(t, 3)), fade_in};
    case 45: return {along(sx, AnchoredX(Param(t, 2), r)), along(sy, Param(t, 3)), 255 - fade_in};
    case 46: return {along(sx + Param(t, 6), sx), sy, fade_in};
    case 47: return {along(sx, sx + Param(t, 6)), sy, 255 - fade_in};
    default: return {sx, sy};
  }
}

void PresentComposed(SceneContext& engine, const SpritePlacement& placement) {
  ComposeSceneWith(engine, placement);
  CBuffer& presented = engine.scene.Presented();
  CopyRect(presented, 0, 0, presented.Width(), presented.Height(), engine.scene.Image(kSceneImage), 0, 0);
}

// The end of a sprite effect: the sprite at its last place (or hidden), the
// scene rebuilt and shown, the common end.
void EndSpriteEffect(SceneContext& engine, PictureRecord& r, const MovePose& last, bool hide) {
  if (hide) {
    r.name.clear();
  } else {
    r.x = static_cast<int16_t>(last.x);
    r.y = static_cast<int16_t>(last.y);
  }
  SceneRebuild(engine);
  FinishTransition(engine, true);
}

bool StepSpriteEffect(SceneContext& engine, const EffectTask& t) {
  PictureRecord* r = engine.scene.sprites.At(t.p[kSprite]);
  if (r == nullptr) {
    EndEffectTask(engine);
    return true;
  }
  const bool at_once = EffectsFinishAtOnce(engine);
  if (const ShakeSteps* shake = ShakeOf(t.kind)) {
    int& step = engine.scene.effects.sprite_step;
    const MovePose home{t.p[kStartX], t.p[kStartY]};
    if (at_once || step >= shake->count) {
      EndSpriteEffect(engine, *r, home, false);  // a shake ends where it began
      return true;
    }
    const Point o = shake->offsets[static_cast<size_t>(step++)];
    PresentComposed(engine, {t.p[kSprite], home.x + o.x, home.y + o.y, 255});
    return true;
  }
  const int64_t d = DurationOr1000(Param(t, 5));
  const int64_t e = at_once ? d : std::min<int64_t>(ElapsedSince(engine, t.p[kStartTime]), d);
  const MovePose pose = MoveAt(t, *r, e, d);
  if (e >= d) {
    EndSpriteEffect(engine, *r, pose, t.kind == 45 || t.kind == 47);
    return true;
  }
  PresentComposed(engine, {t.p[kSprite], pose.x, pose.y, pose.alpha});
  return true;
}

void CmdEf(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  const int index = ArgInt(engine, 0);
  const int kind = SpriteEffectKind(ArgInt(engine, 1));
  if (kind == 0) return;
  PictureRecord* r = engine.scene.sprites.At(index);
  if (r == nullptr || index == 0) {
    ShowScriptMessage(engine, Caption::kDebug, "ef コマンドのスプライト指定が間違っています。", {});
    return;
  }
  if (NeedsPicture(kind)) {
    // The picture is put into the sprite at the effect's start place first, as chon does.
    if (Arg(engine, 4).kind != kKindString || !LoadSpritePicture(engine, *r, ArgText(engine, 4), kSlotCharacter)) return;
    r->character_flag = 1;
    r->background_flag = 0;
    r->x = static_cast<int16_t>(kind == 44 ? AnchoredX(ArgInt(engine, 6), *r) : AnchoredX(ArgInt(engine, 2), *r));
    r->y = static_cast<int16_t>(kind == 44 ? ArgInt(engine, 7) : ArgInt(engine, 3));
  }
  if (!Shown(*r)) {
    ShowScriptMessage(engine, Caption::kDebug, "表示されていないスプライトに ef コマンドを指定しています。", {});
    return;
  }
  EffectTask task{kind};
  task.p[kSprite] = index;
  for (int n = 2; n <= 7; ++n) task.p[static_cast<size_t>(n - 1)] = ArgInt(engine, n);
  task.p[kStartTime] = static_cast<int32_t>(static_cast<uint32_t>(engine.Now()));
  task.p[kStartX] = r->x;
  task.p[kStartY] = r->y;
  const bool keeps_window = ShakeOf(kind) != nullptr;
  MessageWindow* current = engine.text.CurrentWindow();
  const uint8_t window_state = current ? current->state : uint8_t{kWindowHiddenByScript};
  StartTransition(engine, task);
  if (keeps_window && current) {
    current->state = window_state;
    engine.scene.windows_hidden_for_effect = false;
  }
}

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
  const std::string_view name = ArgText(engine, 1);
  const auto bytes = ReadAbmFile(engine, name);
  if (!bytes) return;  // a missing picture leaves the overlay as it is
  // The size comes from the file: bounded before the buffer is made; an
  // empty picture would never advance the tiling.
  const auto h = ReadPictureHeader(bytes->data(), bytes->size());
  CBuffer picture;
  const bool sized = h && h->width > 0 && h->height > 0 && h->width <= kMaxOverlaySide &&
                     h->height <= kMaxOverlaySide &&
                     picture.Create(kBufferHeap, h->width, h->height, &engine.use_mmx) == 0;
  if (!sized || !DecodeAlphaRun(bytes->data(), bytes->size(), picture)) {
    ShowMessage(engine.host, Sjis("m_pcPixFr の作成に失敗しました。"));
    return;
  }
  engine.scene.overlay.Filter(n, dx, dy, std::move(picture), name);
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

bool SpriteEffectStep(SceneContext& engine) {
  const EffectTask task = engine.text.effects.Head();
  if (task.kind < kTaskFirstSpriteEffect || task.kind > kTaskLastSpriteEffect) return false;
  return StepSpriteEffect(engine, task);
}

bool InstallEffectCommands(ScriptState& state) {
  static constexpr CommandRow kRows[] = {{"ef", 200, CmdEf},       {"mono", 196, CmdMono},
                                         {"raster", 250, CmdRaster}, {"fall", 252, CmdFall},
                                         {"filter", 253, CmdFilter}};
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
