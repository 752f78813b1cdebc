/*
 * Plays the sprite effects of "ef" and the grouped moves of "efex" as tasks in the effect queue. A
 * command checks the sprite and records arguments and start time; SpriteEffectStep then passes the
 * head task to the step function for its kind on each composition step. The steps draw with
 * temporary poses or straight into the presented image, and sprite records change only when an
 * effect ends, so a running effect always measures from fixed places. Moves and turns follow the
 * clock, while shakes, squashes and the diagonal slide count steps in sprite_step. Finished
 * effects rebuild the scene from the records and release the script through FinishTransition.
 */
#include "scene/sprite_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "render/blend.h"
#include "render/scale.h"
#include "render/transitions.h"
#include "scene/composition.h"
#include "scene/message_windows.h"
#include "scene/scene_context.h"
#include "scene/screen_transitions.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/messages.h"

namespace tul {
namespace {

constexpr int kScreenW = platform::kScreenWidth, kScreenH = platform::kScreenHeight;
constexpr int kWholeScene = -1;  // the sprite argument of the whole-scene forms

// The task record of "ef": p1 the sprite, p2-p7 the arguments, then the start
// time and the sprite's place when it started.
enum EfField : int { kSprite = 0, kStartTime = 7, kStartX = 8, kStartY = 9 };
// The first field is the sprite, so argument n lies at index n - 1: Param(t, 5) reads p[4].
int Param(const EffectTask& t, int n) { return t.p[static_cast<size_t>(n - 1)]; }  // p2..p7 as the command numbers them
// The record of a registered move: the sprite, where it starts, where it goes.
enum MoveField : int { kMoveSprite = 0, kFromX = 1, kFromY = 2, kToX = 3, kToY = 4 };
// The record of a play: its duration and start.
enum PlayField : int { kPlayDuration = 0, kPlayStart = 1 };

// The stepped shakes: one offset a composition step.
struct ShakeSteps {
  int count;
  std::array<Point, 6> offsets;
};
// The offsets are measured from the sprite's starting place and do not add up: the horizontal
// shake jumps between 8 left and 8 right. Null tells MoveStep that the kind is a timed move.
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

bool IsDecayingShake(int kind) { return kind == 52 || kind == 53 || kind == 63; }
bool IsSquash(int kind) { return kind >= 54 && kind <= 61; }
// The effects that may act on the whole scene (sprite -1) and the diagonal slide, which always does.
bool TakesWholeScene(int kind) { return IsDecayingShake(kind) || IsSquash(kind) || kind == 62; }
// Selectors 11-19 and 29 leave the current window shown.
bool KeepsWindow(int selector) { return (selector >= 11 && selector <= 19) || selector == 29; }

// x as chon takes it (a named position, then the sprite's anchor), and the
// other way for a turn's centre.
int AnchoredX(int x, const PictureRecord& r) {
  // A named position is resolved first, then anchor 1 centres the picture on x and anchor 2 puts
  // its right edge there: with x 400 and width 200 the left edge lands at 300 or 200.
  x = NamedX(x);
  if (r.anchor == 1) return x - r.width / 2;
  if (r.anchor == 2) return x - r.width;
  return x;
}
int CentreX(int x, const PictureRecord& r) {
  x = NamedX(x);
  if (r.anchor == 1) return x + r.width / 2;
  if (r.anchor == 2) return x + r.width;
  return x;
}

bool TrueColour(const PictureRecord& r) { return r.Kind() == 24 || r.Kind() == 32; }

// The picture of a 24- or 32-bit sprite as a 32-bit image (a view of its pixels).
CBuffer PictureView(SceneContext& engine, PictureRecord& r) {
  CBuffer view;
  // Both depths are kept at four bytes a pixel here, hence the size test. Other pictures, or too
  // few pixels, give an empty image that callers must check for. The view borrows the record's
  // pixels, so it must not outlive them or a reload.
  if (TrueColour(r) && r.pixels.size() >= static_cast<size_t>(r.width) * r.height * 4) {
    view.InitView(r.width, 32, r.height, r.pixels.data());
    view.SetUseMmx(&engine.use_mmx);
  }
  return view;
}

void CopyImage(SceneContext& engine, int to, int from) {
  CBuffer& dst = engine.scene.Image(to);
  CopyRect(dst, 0, 0, dst.Width(), dst.Height(), engine.scene.Image(from), 0, 0);
}

// The effects that keep the current window shown draw it over every step.
void RedrawShownWindow(SceneContext& engine) {
  const MessageWindow* w = engine.text.CurrentWindow();
  if (w && w->state == kWindowShown) RedrawPageText(engine, ShownPageText(engine.text));
}

void PresentPoses(SceneContext& engine, std::span<const SpritePose> poses) {
  // Composing fills the scene image, the copy puts it on screen, and the window comes last because
  // the copy has just covered it. The sprite records are not changed.
  ComposeSceneWith(engine, poses);
  CopyImage(engine, kPresentedImage, kSceneImage);
  RedrawShownWindow(engine);
}

// The end of a sprite effect: the scene rebuilt as the sprites now stand and
// shown, with a window the effect kept shown over it.
void EndWithScene(SceneContext& engine) {
  // The sprites must have their final places by now. The rebuild makes the scene image that
  // FinishTransition copies to the screen, and that copy would hide a window drawn earlier.
  SceneRebuild(engine);
  FinishTransition(engine, true);
  RedrawShownWindow(engine);
}

// Where a moving sprite is after `e` of `d` ms, and how opaque.
SpritePose MoveAt(const EffectTask& t, const PictureRecord& r, int64_t e, int64_t d) {
  const int sx = t.p[kStartX], sy = t.p[kStartY];
  // Needs 0 <= e <= d and d > 0, which MoveStep provides. From 100 to 300 with e 250 of d 1000
  // gives 150, and fade_in is 63. At e == d the result is exactly the target, and the int64 e
  // keeps the products from overflowing.
  const auto along = [&](int from, int to) { return static_cast<int>(from + (to - from) * e / d); };
  const auto moved = [&](int distance) { return static_cast<int>(e * distance / d); };
  const int fade_in = static_cast<int>(255 * e / d);
  // Kinds 39-42 start at the place given and travel a distance (argument 4); 43-45 go from where
  // the sprite stood to that place; 46 and 47 slide by argument 6 into or out of the sprite's own
  // place while fading.
  const int x = AnchoredX(Param(t, 2), r), y = Param(t, 3);
  switch (t.kind) {
    case 39: return {x + moved(Param(t, 4)), y};
    case 40: return {x - moved(Param(t, 4)), y};
    case 41: return {x, y + moved(Param(t, 4))};
    case 42: return {x, y - moved(Param(t, 4))};
    case 43: return {along(sx, x), along(sy, y)};
    case 44: return {along(sx, x), along(sy, y), fade_in};
    case 45: return {along(sx, x), along(sy, y), 255 - fade_in};
    case 46: return {along(sx + Param(t, 6), sx), sy, fade_in};
    case 47: return {along(sx, sx + Param(t, 6)), sy, 255 - fade_in};
    default: return {sx, sy};
  }
}

void MoveStep(SceneContext& engine, const EffectTask& t, PictureRecord& r) {
  std::vector<SpritePose> poses = PosesAtRest(engine.scene.sprites);
  // A reference into the list, so assigning it changes this one sprite's pose for the composition
  // and leaves the rest where they are.
  SpritePose& pose = poses[static_cast<size_t>(t.p[kSprite])];
  if (const ShakeSteps* shake = ShakeOf(t.kind)) {
    int& step = engine.scene.effects.sprite_step;
    // A shake ends where it began.
    if (EffectsFinishAtOnce(engine) || step >= shake->count) return EndWithScene(engine);
    // The counter moves on with each picture drawn; once it reaches count, the effect ends above
    // without having moved the record.
    const Point o = shake->offsets[static_cast<size_t>(step++)];
    pose = {t.p[kStartX] + o.x, t.p[kStartY] + o.y};
    return PresentPoses(engine, poses);
  }
  const int64_t d = DurationOr1000(Param(t, 5));
  const int64_t e = EffectsFinishAtOnce(engine) ? d : std::min<int64_t>(ElapsedSince(engine, t.p[kStartTime]), d);
  pose = MoveAt(t, r, e, d);
  if (e < d) return PresentPoses(engine, poses);
  // The record is settled before EndWithScene, which redraws from the records. A sprite that faded
  // out loses its name and so is no longer shown; the others stay where the last pose put them.
  if (t.kind == 45 || t.kind == 47) {
    r.name.clear();  // faded out: hidden
  } else {
    r.x = static_cast<int16_t>(pose.x);
    r.y = static_cast<int16_t>(pose.y);
  }
  EndWithScene(engine);
}

// 4a: a shake that dies away over t / 33 steps (at least one).
void DecayingShakeStep(SceneContext& engine, const EffectTask& t) {
  int& k = engine.scene.effects.sprite_step;
  const int time = std::max(Param(t, 4), 0);
  const int n = std::max(time / 33, 1);
  // Ends at whichever comes first, the last step or the end of the time, so slow frames do not
  // stretch the shake.
  if (EffectsFinishAtOnce(engine) || k >= n || ElapsedSince(engine, t.p[kStartTime]) > static_cast<uint32_t>(time)) {
    return EndWithScene(engine);
  }
  const int p2 = Param(t, 2), p3 = Param(t, 3);
  // The swing shrinks evenly to nothing. A time of 330 gives n = 10, and with p2 = 20 dx is 20 at
  // k = 0, 10 at k = 5 and 2 at k = 9.
  const int dx = static_cast<int>(p2 - static_cast<double>(p2) * k / n);
  const int dy = static_cast<int>(p3 - static_cast<double>(p3) * k / n);
  static constexpr int kSigns[2][4][2] = {{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}, {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}}};
  // The direction with the larger swing changes sign on each step and the other on every second
  // step; with equal swings that is x.
  const int* sign = kSigns[p3 <= p2 ? 0 : 1][k % 4];
  const int ox = sign[0] * dx, oy = sign[1] * dy;
  // Counted only after dx, dy and the sign were taken from the old value.
  ++k;
  SceneState& scene = engine.scene;
  std::vector<SpritePose> poses = PosesAtRest(scene.sprites);
  const int s = t.p[kSprite];
  if (s != kWholeScene) {
    poses[static_cast<size_t>(s)].x += ox;
    poses[static_cast<size_t>(s)].y += oy;
    PresentPoses(engine, poses);
  } else if (t.kind == 63) {
    // The composed normal layer magnified and moved as a whole.
    ComposeSceneWith(engine, poses);
    // Asking for the scene image through Image() also makes the normal layer separate, so the
    // scaling below reads and writes different pixels.
    CBuffer& image = scene.Image(kSceneImage);
    const int ax = std::abs(ox), ay = std::abs(oy);
    // The source is smaller than the screen by twice the offset and lies against one edge, so the
    // enlarged picture fills the screen with no bare border. For ox = 10 it starts at column 20,
    // for ox = -10 at column 0, both times 20 columns narrower than the screen.
    ScaleRect(image, 0, 0, kScreenW, kScreenH, scene.Image(kNormalLayer), ox >= 0 ? 2 * ax : 0, oy >= 0 ? 2 * ay : 0,
              kScreenW - 2 * ax, kScreenH - 2 * ay, false);
    // Weather and system sprites are added after the scaling and therefore neither grow nor shake.
    DrawAmbient(engine, image, false);
    DrawSystemSprites(engine, image);
    CopyImage(engine, kPresentedImage, kSceneImage);
    RedrawShownWindow(engine);
  } else {
    // Every sprite but the system sprites; kind 53 gives the shown ones the four sign patterns in turn.
    static constexpr int kPatterns[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    int nth = 0;
    for (int i = 0; i < scene.sprites.Count(); ++i) {
      const PictureRecord& r = *scene.sprites.At(i);
      // Hidden and system sprites are passed over before nth is raised, so the patterns go round
      // among the sprites that actually move.
      if (!Shown(r) || !IsNormalSprite(r)) continue;
      const int* pattern = t.kind == 53 ? kPatterns[nth++ % 4] : kPatterns[0];
      poses[static_cast<size_t>(i)].x += pattern[0] * ox;
      poses[static_cast<size_t>(i)].y += pattern[1] * oy;
    }
    PresentPoses(engine, poses);
  }
}

// 4b for one sprite: its visible rectangle (x, y, w, h) and where step a draws it.
Rect Squashed(int kind, const Rect& v, int a) {
  const int x = v.x, y = v.y, w = v.w, h = v.h;
  // Step a runs from 0 to 8, and at 8 the stretched side doubles or grows by half while a
  // shrinking one loses half. For kind 54 with w 200, h 400 and a 4, dv is 50 and c is 100: the
  // result is 300 wide, still centred, and 300 high with its bottom edge in place. The other kinds
  // differ in which side grows and which edge stays fixed.
  const int dv = a * (w / 2) / 8, c = a * (h / 2) / 8;
  switch (kind) {
    case 54: return {x - dv, y + c, w + w * a / 8, h - c};
    case 55: return {x - dv, y, w + w * a / 8, h - c};
    case 56: return {x, y - c, w - dv, h + h * a / 8};
    case 57: return {x + dv, y - c, w - dv, h + h * a / 8};
    case 58: return {x, y - c, w, h + c};
    case 59: return {x, y, w, h + c};
    case 60: return {x, y, w + dv, h};
    default: return {x - dv, y, w + dv, h};
  }
}

// 4b for the whole scene: the source part of the scene, where it goes, the band left black.
struct SceneSquash {
  Rect from, to, black;
};
SceneSquash SquashedScene(int kind, int a) {
  // At a = 4 big is 180, wide 320, half 90 and left 160. Kind 54 then takes the middle of the
  // scene, 320 columns narrower, stretches it over the full width below row 180 and leaves the 180
  // rows above black. Kinds 58-61 only enlarge a part of the scene to the whole screen, so their
  // black band is empty.
  const int big = 45 * a, wide = 80 * a, half = big / 2, left = 40 * a;
  const Rect whole{0, 0, kScreenW, kScreenH};
  switch (kind) {
    case 54: return {{left, 0, kScreenW - wide, kScreenH}, {0, big, kScreenW, kScreenH - big}, {0, 0, kScreenW, big}};
    case 55:
      return {{left, 0, kScreenW - wide, kScreenH}, {0, 0, kScreenW, kScreenH - big}, {0, kScreenH - big, kScreenW, big}};
    case 56:
      return {{0, half, kScreenW, kScreenH - big}, {0, 0, kScreenW - wide, kScreenH}, {kScreenW - wide, 0, wide, kScreenH}};
    case 57: return {{0, half, kScreenW, kScreenH - big}, {wide, 0, kScreenW - wide, kScreenH}, {0, 0, wide, kScreenH}};
    case 58: return {{0, half, kScreenW, kScreenH - half}, whole, {}};
    case 59: return {{0, 0, kScreenW, kScreenH - half}, whole, {}};
    case 60: return {{0, 0, kScreenW - wide, kScreenH}, whole, {}};
    default: return {{left, 0, kScreenW - left, kScreenH}, whole, {}};
  }
}

void SquashStep(SceneContext& engine, const EffectTask& t) {
  int& k = engine.scene.effects.sprite_step;
  if (EffectsFinishAtOnce(engine) || k > 15) return EndWithScene(engine);
  // Sixteen steps, there and back: a goes 0 to 7, reaches 8 at k = 8 and falls to 1 at k = 15. The
  // next call ends the effect with the picture at rest.
  const int a = k <= 7 ? k : 16 - k;
  ++k;
  SceneState& scene = engine.scene;
  CBuffer& presented = scene.Presented();
  const int s = t.p[kSprite];
  if (s == kWholeScene) {
    const SceneSquash q = SquashedScene(t.kind, a);
    // Reads the scene image and writes only the presented one, so each step starts from the
    // undeformed scene and the distortions do not pile up.
    ScaleRect(presented, q.to.x, q.to.y, q.to.w, q.to.h, scene.ReadImage(kSceneImage), q.from.x, q.from.y, q.from.w,
              q.from.h, false);
    FillColour(presented, q.black.x, q.black.y, q.black.w, q.black.h, 0);
    return;
  }
  PictureRecord& r = *scene.sprites.At(s);
  const CBuffer picture = PictureView(engine, r);
  std::vector<SpritePose> poses = PosesAtRest(scene.sprites);
  // The sprite is left out of the composition so that it does not show behind its deformed copy.
  // If its picture cannot be viewed, it is drawn normally and the step stops there.
  if (!picture.Empty()) poses[static_cast<size_t>(s)].alpha = 0;  // drawn deformed below
  PresentPoses(engine, poses);
  if (picture.Empty()) return;
  // The cells of a picture lie one below the other. With 4 cells in a height of 400 a band is 100
  // high, and cell 2 starts at row 200; a cell number out of range is clamped to the nearest one.
  const int cells = r.cells_minus1 + 1, band = r.height / cells;
  const int top = std::clamp<int>(r.cell, 0, cells - 1) * band;
  const int x0 = std::max<int>(r.x, 0), y0 = std::max<int>(r.y, 0);
  // Only the part on screen is deformed. A sprite 200 wide at x = -50 gives a visible width of
  // 150, read from column 50 of its picture; one wholly off screen draws nothing.
  const Rect visible{x0, y0, std::min(r.x + r.width, kScreenW) - x0, std::min(r.y + band, kScreenH) - y0};
  if (visible.w <= 0 || visible.h <= 0) return;
  const Rect to = Squashed(t.kind, visible, a);
  ScaleRect(presented, to.x, to.y, to.w, to.h, picture, x0 - r.x, top + y0 - r.y, visible.w, visible.h, r.Kind() == 32);
}

// 4c: the part left of the diagonal slides down and to the left.
void DiagonalStep(SceneContext& engine) {
  int& k = engine.scene.effects.sprite_step;
  if (EffectsFinishAtOnce(engine) || k > 15) return EndWithScene(engine);
  // The slide grows for seven steps, up to 7 * 45 = 315 pixels, and then holds until k passes 15.
  const int a = k == 0 ? 0 : std::min(k, 7);
  ++k;
  const int shift = 45 * a;
  CBuffer& presented = engine.scene.Presented();
  const CBuffer& scene = engine.scene.ReadImage(kSceneImage);
  for (int i = 0; i < kScreenH; ++i) {
    // The dividing line moves one column left per row. Right of it the scene is copied unchanged.
    // Left of it the pixels come from shift columns to the right and shift rows higher: at shift
    // 135, row 200 shows row 65. Rows above shift have no source and turn black.
    const int edge = 1200 - i;
    CopyRect(presented, edge, i, kScreenW - edge, 1, scene, edge, i);
    if (i < shift) {
      FillColour(presented, 0, i, edge, 1, 0);
    } else {
      CopyRect(presented, 0, i, edge, 1, scene, shift, i - shift);
    }
  }
}

// Selector 30: the sprite turns about a point; at the end it is gone.
void TurnStep(SceneContext& engine, const EffectTask& t) {
  SceneState& scene = engine.scene;
  PictureRecord& r = *scene.sprites.At(t.p[kSprite]);
  const int64_t d = DurationOr1000(Param(t, 5));
  const int64_t e = EffectsFinishAtOnce(engine) ? d : ElapsedSince(engine, t.p[kStartTime]);
  if (e >= d) {
    // The name is cleared before the rebuild, so the sprite is missing from the final scene, and
    // the prepared image is no longer needed.
    r.name.clear();
    scene.effects.turning.Release();
    return EndWithScene(engine);
  }
  std::vector<SpritePose> poses = PosesAtRest(scene.sprites);
  CBuffer& turning = scene.effects.turning;
  // Without a prepared image the sprite is not hidden: it stands still until the time is up and
  // then disappears all the same.
  if (!turning.Empty()) poses[static_cast<size_t>(t.p[kSprite])].alpha = 0;
  PresentPoses(engine, poses);
  if (turning.Empty()) return;
  const int progress = std::clamp(static_cast<int>(e * 255 / d), 1, 255);
  const int direction = Param(t, 4);
  // Half a turn over the whole duration, direction 0 towards negative angles and 1 towards
  // positive; other values do not turn. At half the time progress is 127, which makes about 89.6
  // degrees.
  const double degrees = direction == 0 ? -progress * 180.0 / 255 : direction == 1 ? progress * 180.0 / 255 : 0;
  Rotate(scene.Presented(), turning, degrees, CentreX(Param(t, 2), r), Param(t, 3), true);
}

// The turning sprite's cell alone on a clear screen image, opaque where a 24-bit picture is.
void PrepareTurn(SceneContext& engine, PictureRecord& r) {
  CBuffer& turning = engine.scene.effects.turning;
  // The old image is dropped first, so a picture that cannot be viewed or a failed Create leaves
  // it empty, which TurnStep takes as nothing to turn.
  turning.Release();
  const CBuffer picture = PictureView(engine, r);
  if (picture.Empty() || turning.Create(kBufferHeap, kScreenW, kScreenH, &engine.use_mmx) != 0) return;
  const int cells = r.cells_minus1 + 1, band = r.height / cells;
  CopyRect(turning, r.x, r.y, r.width, band, picture, 0, std::clamp<int>(r.cell, 0, cells - 1) * band);
  // 32-bit pictures keep their own alpha. For 24-bit ones the top byte is filled in over the
  // sprite's area, clipped to the screen, so the rest of the image stays clear.
  if (r.Kind() != 24) return;
  for (int y = std::max<int>(r.y, 0); y < std::min(r.y + band, kScreenH); ++y)
    for (int x = std::max<int>(r.x, 0); x < std::min(r.x + r.width, kScreenW); ++x) *turning.Pixel32(x, y) |= 0xFF000000u;
}

// "efex" 1-3: every registered move played together.
void PlayStep(SceneContext& engine, const EffectTask& t) {
  SceneState& scene = engine.scene;
  EffectQueue& queue = engine.text.effects;
  const int64_t d = DurationOr1000(t.p[kPlayDuration]);
  const int64_t e = EffectsFinishAtOnce(engine) ? d : std::min<int64_t>(ElapsedSince(engine, t.p[kPlayStart]), d);
  // Since e is at most d, q reaches 255 only when the time is up; the tests below use that as the
  // sign of the last step.
  const int q = static_cast<int>(e * 255 / d);
  std::vector<SpritePose> poses = PosesAtRest(scene.sprites);
  // Record 0 is the play itself, so the registered moves begin at 1.
  for (size_t i = 1; i < queue.records.size(); ++i) {
    const EffectTask& m = queue.records[i];
    PictureRecord* r = scene.sprites.At(m.p[kMoveSprite]);
    // Checked again on each step: a move whose sprite is gone, hidden or a system sprite is
    // skipped without stopping the others.
    if (m.kind < kTaskFirstMove || m.kind > kTaskLastMove || r == nullptr || !Shown(*r) || !IsNormalSprite(*r)) continue;
    SpritePose& pose = poses[static_cast<size_t>(m.p[kMoveSprite])];
    pose.x = static_cast<int>(m.p[kFromX] + (m.p[kToX] - m.p[kFromX]) * e / d);
    pose.y = static_cast<int>(m.p[kFromY] + (m.p[kToY] - m.p[kFromY]) * e / d);
    // The play decides the opacity for all its moves: kind 65 keeps them opaque, 66 fades them in
    // and the last one fades them out.
    pose.alpha = t.kind == 65 ? 255 : t.kind == 66 ? q : 255 - q;
    if (q < 255) continue;
    if (m.kind == kTaskLastMove) {
      r->name.clear();
    } else {
      r->x = static_cast<int16_t>(m.p[kToX]);
      r->y = static_cast<int16_t>(m.p[kToY]);
    }
  }
  if (q < 255) return PresentPoses(engine, poses);
  EndWithScene(engine);
  // EndWithScene has popped only the play. Clearing the queue drops its moves too, or the next
  // play would run them again.
  queue.Clear();
}

void StepEf(SceneContext& engine, const EffectTask& t) {
  const int kind = t.kind;
  // The order matters: plays and the kinds that may act on the whole scene are taken out first,
  // because the sprite looked up below would not exist for them.
  if (kind >= kTaskFirstPlay) return PlayStep(engine, t);
  if (IsDecayingShake(kind)) return DecayingShakeStep(engine, t);
  if (IsSquash(kind)) return SquashStep(engine, t);
  if (kind == 62) return DiagonalStep(engine);
  PictureRecord* r = engine.scene.sprites.At(t.p[kSprite]);
  // A sprite that no longer exists ends the task, which frees the waiting script.
  if (r == nullptr) return EndEffectTask(engine);
  if (kind == 64) return TurnStep(engine, t);
  MoveStep(engine, t, *r);
}

void ReportBadSprite(SceneContext& engine, std::string_view command) {
  ShowScriptMessage(engine, Caption::kDebug, "%s コマンドのスプライト指定が間違っています。", {command});
}

// The picture of selectors 6 and 8 (and efex 12), put into the sprite as chon does.
bool LoadInto(SceneContext& engine, PictureRecord& r, int picture_arg, int x, int y) {
  // On failure the caller gives up its command before a task is started or registered.
  if (Arg(engine, picture_arg).kind != kKindString ||
      !LoadSpritePicture(engine, r, ArgText(engine, picture_arg), kSlotCharacter))
    return false;
  r.character_flag = 1;
  r.background_flag = 0;
  // Placed only after loading, because the anchor needs the new picture's width.
  r.x = static_cast<int16_t>(AnchoredX(x, r));
  r.y = static_cast<int16_t>(y);
  return true;
}

void CmdEf(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  const int index = ArgInt(engine, 0);
  const int selector = ArgInt(engine, 1);
  const int kind = SpriteEffectKind(selector);
  // Selectors without an effect do nothing at all.
  if (kind == 0) return;
  PictureRecord* r = engine.scene.sprites.At(index);
  const bool whole = index == kWholeScene && TakesWholeScene(kind);
  if (!whole && kind != 62) {
    if (r == nullptr) return ReportBadSprite(engine, "ef");
    // Kind 44 starts the new picture at arguments 6 and 7 and moves it to 2 and 3; kind 46 places
    // it at 2 and 3 and slides in to there. Loading comes before the check for a shown sprite, so
    // an empty slot can be used.
    if (kind == 44 && !LoadInto(engine, *r, 4, ArgInt(engine, 6), ArgInt(engine, 7))) return;
    if (kind == 46 && !LoadInto(engine, *r, 4, ArgInt(engine, 2), ArgInt(engine, 3))) return;
    if (!Shown(*r)) {
      return ShowScriptMessage(engine, Caption::kDebug, "表示されていないスプライトに ef コマンドを指定しています。", {});
    }
  }
  EffectTask task{kind};
  task.p[kSprite] = kind == 62 ? kWholeScene : index;
  for (int n = 2; n <= 7; ++n) task.p[static_cast<size_t>(n - 1)] = ArgInt(engine, n);
  task.p[kStartTime] = static_cast<int32_t>(static_cast<uint32_t>(engine.Now()));
  if (r != nullptr && task.p[kSprite] >= 0) {
    // Taken after the loading above, so a new picture's place is the one recorded.
    task.p[kStartX] = r->x;
    task.p[kStartY] = r->y;
  }
  // The shakes that keep the window shown leave every window as it is.
  std::vector<uint8_t> window_states;
  for (const MessageWindow& w : engine.text.windows) window_states.push_back(w.state);
  const bool flag = engine.scene.windows_hidden_for_effect;
  StartTransition(engine, task);
  if (kind == 64 && r != nullptr) PrepareTurn(engine, *r);
  if (KeepsWindow(selector)) {
    // Put back only after StartTransition, which has marked all windows hidden; the steps then
    // find the current window shown and redraw it over each picture.
    for (size_t i = 0; i < window_states.size(); ++i) engine.text.windows[i].state = window_states[i];
    engine.scene.windows_hidden_for_effect = flag;
  }
}

void CmdEfex(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  const int index = ArgInt(engine, 0);
  const int selector = ArgInt(engine, 1);
  if (selector >= 1 && selector <= 3) {
    // Writes the play into the head in place, leaving the moves registered behind it, and so calls
    // HoldForEffect directly instead of StartTransition.
    EffectTask& head = engine.text.effects.Head();
    head = EffectTask{kTaskFirstPlay + selector - 1};
    head.p[kPlayDuration] = DurationOr1000(ArgInt(engine, 2));
    head.p[kPlayStart] = static_cast<int32_t>(static_cast<uint32_t>(engine.Now()));
    return HoldForEffect(engine);
  }
  if (selector < 11 || selector > 13) return;
  PictureRecord* r = engine.scene.sprites.At(index);
  if (r == nullptr) return ReportBadSprite(engine, "efex");
  if (selector == 12 && !LoadInto(engine, *r, 4, ArgInt(engine, 5), ArgInt(engine, 6))) return;
  EffectTask move{kTaskFirstMove + selector - 11};
  const int to_x = ArgInt(engine, 2);
  move.p[kMoveSprite] = index;
  // The starting place is fixed at registration, after a possible loading; the play does not look
  // at the sprite's later position.
  move.p[kFromX] = r->x;
  move.p[kFromY] = r->y;
  // Selector 11 accepts "no position" for x and then moves only vertically; given positions go
  // through the sprite's anchor.
  move.p[kToX] = selector == 11 && to_x == kPositionNone ? r->x : AnchoredX(to_x, *r);
  move.p[kToY] = ArgInt(engine, 3);
  engine.text.effects.AddParallelTask(move);  // dropped when all seven records are busy
}

}  // namespace

int SpriteEffectKind(int selector) {
  // Examples: selector 6 becomes 44, 18 becomes 52 and 30 becomes 64. 0 stands for no effect.
  if (selector >= 1 && selector <= 9) return 38 + selector;
  if (selector >= 18 && selector <= 30) return 34 + selector;
  switch (selector) {
    case 11: return 48;
    case 12: return 49;
    case 16: return 50;
    case 17: return 51;
    default: return 0;
  }
}

bool SpriteEffectStep(SceneContext& engine) {
  // Copied because the step may pop or clear the queue while the task is still in use. False
  // leaves the head to other handlers.
  const EffectTask task = engine.text.effects.Head();
  if (task.kind < kTaskFirstSpriteEffect || task.kind > kTaskLastPlay) return false;
  StepEf(engine, task);
  return true;
}

bool InstallSpriteEffectCommands(ScriptState& state) {
  static constexpr CommandRow kRows[] = {{"ef", 200, CmdEf, "i>6:iip[iii|8:iip[ii|*:[iiiiii"},
                                         {"efex", 201, CmdEfex, "i>12:iip[ii|*:[iiiii"}};
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
