/*
 * Composes the screen in stages: background and normal sprites make the normal layer, which passes
 * through raster, weather and overlay into the scene image, then system sprites and script buttons
 * go on top, and the presented image adds windows and text. While nothing lies over the layer, one
 * image can serve as both; layer_in_scene_image and layer_stale record this, and SeparateLayer
 * parts them before they must differ. ComposeStep moves effects and transitions on and flushes the
 * dirty areas, and IdleRecompose redraws scenes that move by themselves.
 */
#include "scene/composition.h"

#include <algorithm>
#include <span>
#include <functional>
#include <string>

#include "media/sound_channels.h"
#include "render/blend.h"
#include "render/raster.h"
#include "scene/sprite_effects.h"
#include "scene/message_windows.h"
#include "scene/backlog.h"
#include "scene/buttons.h"
#include "scene/choices.h"
#include "scene/multi_frame.h"
#include "scene/scene_context.h"
#include "scene/screen_transitions.h"
#include "scene/window_pictures.h"
#include "script/messages.h"

namespace tul {
namespace {

constexpr int kScreenW = platform::kScreenWidth, kScreenH = platform::kScreenHeight;

// The index of a record of the sprite set, or -1 for any other record.
int SpriteIndex(const SpriteState& sprites, const PictureRecord& r) {
  // Records outside the set, such as script buttons, come here too. std::less orders unrelated
  // pointers reliably, which the built-in comparison does not promise.
  const std::less<const PictureRecord*> before;
  const PictureRecord* first = sprites.set.data();
  if (sprites.set.empty() || before(&r, first) || !before(&r, first + sprites.set.size())) return -1;
  return static_cast<int>(&r - first);
}

// The topmost normal sprite. DrawPicture compares with it to know when the layer is complete.
int LastShownNormal(const SpriteState& sprites) {
  for (int i = sprites.Count() - 1; i >= 0; --i) {
    const PictureRecord& r = sprites.set[static_cast<size_t>(i)];
    if (Shown(r) && IsNormalSprite(r)) return i;
  }
  return -1;
}

// 0xRRGGBB as the fill colour 0x00BBGGRR.
uint32_t FillOf(uint32_t rgb) { return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF); }

// The fill takes the channels in the opposite order, so 0x112233 is passed on as 0x332211.
void Fill(CBuffer& image, uint32_t rgb) { FillColour(image, 0, 0, image.Width(), image.Height(), FillOf(rgb)); }

// Where a band of a picture lands on a destination, clipped to both.
struct Band {
  int dx = 0, dy = 0;  // first destination pixel
  int sx = 0, sy = 0;  // its source pixel (row in the whole picture)
  int w = 0, h = 0;
};

bool ClipBand(const CBuffer& dst, int x, int y, int width, int band_top, int band_h, Band& b) {
  // With x -10, y -5, width 100, band_top 30 and band_h 30, the band lands at (0, 0), reads from
  // (10, 35) and is 90 by 25. When nothing is visible `b` is left as it was.
  const int x0 = std::max(x, 0), y0 = std::max(y, 0);
  const int x1 = std::min(x + width, dst.Width()), y1 = std::min(y + band_h, dst.Height());
  if (x1 <= x0 || y1 <= y0) return false;
  b = {x0, y0, x0 - x, band_top + (y0 - y), x1 - x0, y1 - y0};
  return true;
}

// The 8-bit kinds: one palette index a pixel, opaque (8) or with its own
// alpha faded by `alpha` as the 32-bit blend does it (-8).
void DrawIndexed(CBuffer& dst, const PictureRecord& r, const Band& b, int alpha, bool with_alpha) {
  const uint8_t* palette = r.palette.data();
  for (int row = 0; row < b.h; ++row) {
    const size_t at = static_cast<size_t>(b.sy + row) * static_cast<size_t>(r.width) + static_cast<size_t>(b.sx);
    uint8_t* d = dst.Row(b.dy + row) + static_cast<ptrdiff_t>(b.dx) * 4;
    for (int i = 0; i < b.w; ++i, d += 4) {
      const uint8_t* s = palette + r.pixels[at + static_cast<size_t>(i)] * 4;
      if (!with_alpha) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
        continue;
      }
      const int m = r.alpha[at + static_cast<size_t>(i)];
      // Full alpha is taken apart because 255 * 255 >> 8 is 254 and would weaken opaque pixels.
      // Otherwise alpha 128 with a pixel alpha of 200 gives 100.
      const int u = alpha >= 255 ? m : alpha * m >> 8;
      // Moves the destination towards the source by u/256: from 50 towards 150 with u 100 adds 39
      // and gives 89.
      for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(d[c] + (((s[c] - d[c]) * u) >> 8));
      d[3] = static_cast<uint8_t>(u);
    }
  }
}

// True when the planes hold what the kind and size say, so no read leaves them.
bool PlanesComplete(const PictureRecord& r, int kind) {
  // Multiplied as size_t, so large sides do not overflow an int. Kinds 8 and -8 hold a byte a
  // pixel, the others four, kind 24 included.
  const size_t pixels = static_cast<size_t>(r.width) * static_cast<size_t>(r.height);
  if (kind == 8 || kind == -8) {
    return r.pixels.size() >= pixels && r.palette.size() >= kPaletteSize && (kind == 8 || r.alpha.size() >= pixels);
  }
  return r.pixels.size() >= pixels * 4;
}

// The 24- and 32-bit kinds through the blend kernels, the picture seen as a buffer.
void DrawTrueColour(SceneContext& engine, CBuffer& dst, PictureRecord& r, const Band& b, int alpha, int kind) {
  CBuffer picture;
  // The view works on the record's own pixels, so it must not outlive the record or a change of
  // its pixel data.
  picture.InitView(r.width, 32, r.height, r.pixels.data());
  picture.SetUseMmx(&engine.use_mmx);
  if (kind == 24) {
    if (r.blend == 1) return AddBlit(dst, b.dx, b.dy, b.w, b.h, picture, b.sx, b.sy);
    if (alpha >= 255) return CopyRect(dst, b.dx, b.dy, b.w, b.h, picture, b.sx, b.sy);
    return ConstAlphaBlit(dst, b.dx, b.dy, b.w, b.h, picture, b.sx, b.sy, alpha);
  }
  // Only the default case takes `alpha`; blends 1 to 4 draw the same at every fade.
  switch (r.blend) {
    case 1:
      return AddBlit(dst, b.dx, b.dy, b.w, b.h, picture, b.sx, b.sy);
    case 2:
      return ShapeBlit(dst, b.dx, b.dy, b.w, b.h, picture, b.sx, b.sy, 0);
    case 3:
      return ShapeBlit(dst, b.dx, b.dy, b.w, b.h, picture, b.sx, b.sy, 255);
    case 4:
      return SubBlit(dst, b.dx, b.dy, b.w, b.h, picture, b.sx, b.sy);
    default:
      return FadedAlphaBlit(dst, b.dx, b.dy, b.w, b.h, picture, b.sx, b.sy, alpha);
  }
}

// A background that leaves part of the screen uncovered, adds itself or is
// faded is drawn over black, not over the last scene.
bool BackgroundClears(const PictureRecord& r, int x, int y, int band_h, int alpha, int kind) {
  if (kind != 24 && kind != 1) return false;
  // A background moved to x 8 leaves eight columns open on the left, where the last scene would
  // stay visible without the clearing.
  const bool uncovered = x > 0 || y > 0 || x + r.width < kScreenW || y + band_h < kScreenH;
  return uncovered || r.blend == 1 || (kind == 24 && alpha < 255);
}

bool KnownKind(int kind) { return kind == 8 || kind == 24 || kind == 32 || kind == -8 || (kind >= 1 && kind <= 3); }

void DrawSprite(SceneContext& engine, PictureRecord& r, CBuffer& dst, DrawOptions options,
                std::span<const SpritePose> poses = {}) {
  // Poses run parallel to the sprite set. A record outside the set, or past the end of the poses,
  // is drawn at its own place with full alpha.
  const int index = SpriteIndex(engine.scene.sprites, r);
  if (index >= 0 && static_cast<size_t>(index) < poses.size()) {
    const SpritePose& p = poses[static_cast<size_t>(index)];
    DrawPicture(engine, r, p.x, p.y, dst, r.cell, r.cells_minus1, p.alpha, options);
    return;
  }
  DrawPicture(engine, r, r.x, r.y, dst, r.cell, r.cells_minus1, 255, options);
}

// The background (or its colour) and the shown normal sprites, through the
// normal layer into the scene image; weather and overlay follow the layer.
void DrawNormalSprites(SceneContext& engine, bool ambient_update, std::span<const SpritePose> poses = {}) {
  SceneState& scene = engine.scene;
  SpriteState& s = scene.sprites;
  const DrawOptions options{true, ambient_update};
  // While the scene image holds the layer the sprites go straight into it (the
  // raster needs the two apart, and weather or overlay over the background
  // colour alone is drawn here, over the scene image only).
  const bool direct = scene.layer_in_scene_image && scene.raster_phase == kRasterOff && LastShownNormal(s) >= 0;
  // The direct path takes the image from the array, because Image() would separate the two and
  // undo the sharing.
  CBuffer& image = direct ? scene.images[kSceneImage] : scene.Image(kSceneImage);
  // From here the new picture exists in the scene image alone; the mark makes SeparateLayer copy
  // it back before the layer is used by itself.
  if (direct) scene.layer_stale = true;
  PictureRecord* bg = s.At(0);
  if (bg && Shown(*bg)) {
    DrawSprite(engine, *bg, image, options, poses);
  } else {
    // The layer needs the colour too, since the sprites are drawn into it and the whole layer is
    // then copied over the scene image.
    if (!direct) Fill(scene.Image(kNormalLayer), s.background_colour);
    Fill(image, s.background_colour);
  }
  for (int i = 1; i < s.Count(); ++i) {
    PictureRecord& r = *s.At(i);
    if (Shown(r) && IsNormalSprite(r)) DrawSprite(engine, r, image, options, poses);
  }
  // Normally the last normal sprite brings weather and overlay along through LayerToSceneImage.
  // With no such sprite that never runs, so they are drawn here.
  if (LastShownNormal(s) < 0) DrawAmbient(engine, image, ambient_update);
}

// A normal sprite after a system sprite would be drawn under it.
void CheckSpriteOrder(SceneContext& engine) {
  const SpriteState& s = engine.scene.sprites;
  bool system_seen = false;
  for (int i = 1; i < s.Count(); ++i) {
    if (!IsNormalSprite(s.set[static_cast<size_t>(i)])) {
      system_seen = true;
    } else if (system_seen) {
      // The check ends at the first one found, so a rebuild shows at most one such message.
      ShowScriptMessage(engine, Caption::kStartUp,
                        "スプライトナンバー %d より後のスプライトで通常スプライトを使用しています。\n"
                        "システムスプライトを指定してください。",
                        {std::to_string(i)});
      return;
    }
  }
}

bool CurrentWindowShown(SceneContext& engine) {
  const MessageWindow* w = engine.text.CurrentWindow();
  return w && w->state == kWindowShown;
}

void CopyImage(SceneContext& engine, int to, int from) {
  CBuffer& dst = engine.scene.Image(to);
  CopyRect(dst, 0, 0, dst.Width(), dst.Height(), engine.scene.ReadImage(from), 0, 0);
}

// The current window drawn again over the new scene with the page shown so far.
void RedrawCurrentPage(SceneContext& engine) {
  // Taken before the redraw, which works from this copy of the text shown so far.
  const std::string page = ShownPageText(engine.text);
  RedrawPageText(engine, page);
  if (page.empty() && engine.settings[kSetTextSpeed] == 3 && !IsSkipping(engine.text.display_mode) &&
      TextStepDue(engine)) {
    ShowTextStep(engine);
  }
}

// With one of these kinds at the head, or none, ComposeStep leaves the picture to IdleRecompose;
// any other kind goes to SpriteEffectStep.
bool IdleKind(int kind) { return kind == 0 || kind == TASK_CLEAR_TEXT || kind == TASK_CLEAR_TEXT_QUIET || (kind >= 71 && kind <= 75); }

}  // namespace

void DrawPicture(SceneContext& engine, PictureRecord& r, int x, int y, CBuffer& dst, int cell, int cells_minus1,
                 int alpha, DrawOptions options) {
  SceneState& scene = engine.scene;
  alpha = std::clamp(alpha, 0, 255);
  // This class follows the window opacity, which replaces the alpha passed in, a pose's fade
  // included. The hidden bit is masked out so it does not disturb the comparison.
  if ((r.sprite_class & ~kClassHidden) == 2) alpha = WindowOpacityAlpha(engine);
  // Compared by address in the array, since calling Image() just to compare could separate the
  // layer.
  const bool into_scene = &dst == &scene.images[kSceneImage] && options.layer;
  // A normal sprite meant for the scene goes into the layer, or into the scene image while that
  // holds the layer. Anything else is drawn where the caller asked.
  CBuffer& target = !into_scene || !IsNormalSprite(r) ? dst
                    : scene.layer_in_scene_image      ? scene.images[kSceneImage]
                                                      : scene.Image(kNormalLayer);
  if ((!into_scene || !IsNormalSprite(r)) && &dst == &scene.images[kSceneImage]) {
    scene.Image(kSceneImage);  // drawn over the layer: the two apart first
  }
  const int index = SpriteIndex(scene.sprites, r);
  const int kind = r.Kind();
  if (!KnownKind(kind)) {
    ShowScriptMessage(engine, Caption::kDebug, "画像 %s の種類 %d は表示できません。", {r.name, std::to_string(kind)});
    return;
  }
  const int cells = std::max(cells_minus1, 0) + 1;
  const bool multi = kind >= 1 && kind <= 3;
  // Requiring a row for each cell keeps band_h at 1 or more. Kinds 1 to 3 are exempt from the
  // plane test, as DrawMultiFrame draws them.
  if (target.Empty() || r.width <= 0 || r.height < cells || (!multi && !PlanesComplete(r, kind))) return;
  const int band_h = r.height / cells;
  // Sprite 0 alone clears the target; a later one would wipe what lies below it.
  if (index == 0 && BackgroundClears(r, x, y, band_h, alpha, kind)) FillColour(target, 0, 0, target.Width(), target.Height(), 0);

  Band b;
  if (multi) {
    DrawMultiFrame(engine, r, x, y, target, alpha);
  } else if (ClipBand(target, x, y, r.width, std::clamp(cell, 0, cells - 1) * band_h, band_h, b)) {
    if (kind == 8 || kind == -8) {
      DrawIndexed(target, r, b, alpha, kind == -8);
    } else {
      DrawTrueColour(engine, target, r, b, alpha, kind);
    }
  }
  // Reached even when the picture lies off the screen, because the sprites below it still have to
  // get from the layer into the scene image.
  if (into_scene && index >= 0 && index == LastShownNormal(scene.sprites)) LayerToSceneImage(engine, options.ambient_update);
}

namespace {

bool AnySystemSpriteShown(const SpriteState& s) {
  for (int i = 1; i < s.Count(); ++i) {
    const PictureRecord& r = s.set[static_cast<size_t>(i)];
    if (Shown(r) && IsVisibleSystemSprite(r)) return true;
  }
  return false;
}

}  // namespace

void SceneRebuild(SceneContext& engine) {
  CheckSpriteOrder(engine);
  DrawNormalSprites(engine, true);
  // Tested first because Image() separates the layer; without system sprites the two can stay
  // together and the copy is saved.
  if (AnySystemSpriteShown(engine.scene.sprites)) DrawSystemSprites(engine, engine.scene.Image(kSceneImage));
  DrawScriptButtonsForRebuild(engine);
}

void DrawSystemSprites(SceneContext& engine, CBuffer& dst, std::span<const SpritePose> poses) {
  SpriteState& s = engine.scene.sprites;
  for (int i = 1; i < s.Count(); ++i) {
    PictureRecord& r = *s.At(i);
    if (Shown(r) && IsVisibleSystemSprite(r)) DrawSprite(engine, r, dst, {}, poses);
  }
}

// Hidden sprites get a pose too, so that a pose's index stays the sprite's index.
std::vector<SpritePose> PosesAtRest(const SpriteState& sprites) {
  std::vector<SpritePose> poses;
  for (const PictureRecord& r : sprites.set) poses.push_back({r.x, r.y, 255});
  return poses;
}

// Leaves out the script buttons and the order check that SceneRebuild has.
void ComposeSceneWith(SceneContext& engine, std::span<const SpritePose> poses) {
  DrawNormalSprites(engine, true, poses);
  DrawSystemSprites(engine, engine.scene.Image(kSceneImage), poses);
}

void RebuildForHiddenWindows(SceneContext& engine) {
  // Drawn with the ambient update off, so weather and overlay do not move on because the windows
  // were hidden.
  DrawNormalSprites(engine, false);
  for (PictureRecord& r : engine.scene.sprites.set) {
    // The bit is set on sprites shown at this moment; RebuildForShownWindows takes it away again.
    if (Shown(r) && !IsNormalSprite(r)) r.sprite_class |= kClassHidden;
  }
  CopyImage(engine, kPreviousScene, kSceneImage);
  CopyImage(engine, kPresentedImage, kSceneImage);
}

void RebuildForShownWindows(SceneContext& engine) {
  SpriteState& s = engine.scene.sprites;
  // Cleared before the drawing, or the system sprites hidden with the windows would be missing
  // from the new picture.
  for (PictureRecord& r : s.set) r.sprite_class &= static_cast<uint8_t>(~kClassHidden);
  DrawNormalSprites(engine, false);
  DrawSystemSprites(engine, engine.scene.Image(kSceneImage));
  // The previous scene gets the same picture, drawn straight into it.
  CBuffer& previous = engine.scene.Image(kPreviousScene);
  PictureRecord* bg = s.At(0);
  // A shown background is drawn by the loop below, which starts at 0 for that reason; the colour
  // is needed only without one.
  if (!bg || !Shown(*bg)) Fill(previous, s.background_colour);
  for (int i = 0; i < s.Count(); ++i) {
    PictureRecord& r = *s.At(i);
    if (Shown(r) && (IsNormalSprite(r) || IsVisibleSystemSprite(r))) DrawSprite(engine, r, previous, {});
  }
  CopyImage(engine, kPresentedImage, kSceneImage);
}

void SceneState::SeparateLayer() {
  // While the layer is stale its picture exists only in the scene image, so it has to be copied
  // back before anything is drawn over that image.
  if (layer_stale) CopyRect(images[kNormalLayer], 0, 0, kScreenW, kScreenH, images[kSceneImage], 0, 0);
  layer_in_scene_image = layer_stale = false;
}

void LayerToSceneImage(SceneContext& engine, bool ambient_update) {
  SceneState& scene = engine.scene;
  if (scene.layer_in_scene_image && scene.raster_phase == kRasterOff) {
    // The sprites were drawn straight into the scene image.
  } else if (scene.raster_phase == kRasterOff) {
    const CBuffer& layer = scene.Image(kNormalLayer);
    CBuffer& image = scene.Image(kSceneImage);
    CopyRect(image, 0, 0, image.Width(), image.Height(), layer, 0, 0);
    // Equal now, and the layer up to date; a system sprite would be drawn over it.
    scene.layer_in_scene_image = !AnySystemSpriteShown(scene.sprites);
  } else {
    const CBuffer& layer = scene.Image(kNormalLayer);
    CBuffer& image = scene.Image(kSceneImage);
    // A starting raster gets one reset call, and the phase moves to running at once, so the next
    // composition carries on instead of starting over.
    const int mode = scene.raster_phase == kRasterStarting   ? kRasterReset
                     : scene.raster_phase == kRasterStopping ? kRasterStop
                                                             : kRasterRun;
    if (scene.raster_phase == kRasterStarting) scene.raster_phase = kRasterRunning;
    static constexpr int (*kKernels[])(const CBuffer&, CBuffer&, int, bool, RasterState&) = {
        RasterSway, RasterRipple, RasterJitter};
    // Clamped because it indexes the table of three kernels.
    const int kind = std::clamp(scene.raster_kind, 0, 2);
    // A kernel answers 1 when the effect has ended; the phase then turns off and later passes use
    // the plain copy again.
    if (kKernels[kind](layer, image, mode, ambient_update, scene.raster) == 1) scene.raster_phase = kRasterOff;
  }
  // Weather or overlay that is off draws nothing (and leaves the two together).
  const bool ambient = scene.weather.Active() || scene.overlay.Active();
  DrawAmbient(engine, ambient ? scene.Image(kSceneImage) : scene.images[kSceneImage], ambient_update);
}

void DrawAmbient(SceneContext& engine, CBuffer& target, bool update) {
  const bool suspended = engine.settings.effect_skip == 1;
  // The weather comes first, so the overlay lies over it.
  engine.scene.weather.UpdateAndDraw(target, update, suspended);
  engine.scene.overlay.UpdateAndDraw(target, update, suspended);
}

bool AmbientActive(const SceneContext& engine) {
  const SceneState& scene = engine.scene;
  return scene.raster_phase != kRasterOff || scene.weather.Active() || scene.overlay.Active();
}

void SceneFrameUpdate(SceneContext& engine) {
  if (!engine.host.IsActive()) return;
  UpdateButtonHover(engine);
  UpdateChoiceHighlight(engine);
  // This and the choice highlight test for different waits, PND_BUTTON and PND_SLCT, so at most
  // one of them acts in a frame.
  ButtonHover(engine);
  UpdateBacklogHover(engine);
}

void ComposeStep(SceneContext& engine) {
  SceneState& scene = engine.scene;
  ++scene.prompt_time;
  UpdateSoundFrame(engine);  // fades and ducking run at the composition's pace
  const int head = engine.text.effects.HeadKind();
  bool changed = IdleKind(head) ? IdleRecompose(engine) : SpriteEffectStep(engine);
  // The step stands first in the condition so that it runs even when `changed` is already true.
  changed = TransitionStep(engine) || changed;
  if (changed) scene.dirty.AddAll();
  // The icon comes before the flush, so its area goes out in the same step.
  PromptIconAnimator(engine);
  scene.dirty.Flush(engine.host, scene.Presented());
}

bool CompositionIdle(SceneContext& engine) {
  const SceneState& scene = engine.scene;
  // Motion without an effect counts as work too: a multi-frame sprite, weather, overlay, raster,
  // an animated icon or pending sound work each make the answer false.
  return engine.text.effects.Empty() && scene.dirty.Empty() && AnySpecialShown(scene.sprites, -1) != 1 &&
         !AmbientActive(engine) && !AnimatedPromptIcon(engine) && !SoundFrameHasWork(engine);
}

bool IdleRecompose(SceneContext& engine) {
  SceneState& scene = engine.scene;
  const TextHandover& t = engine.text;
  if (t.screen_covered || t.screen_changed) return false;
  const bool multi = AnySpecialShown(scene.sprites, -1) == 1;
  // A scene where nothing moves by itself is left as it is, and the caller hears that nothing
  // changed.
  if (!multi && !AmbientActive(engine)) return false;
  CBuffer& image = scene.Image(kSceneImage);
  const bool window_shown = CurrentWindowShown(engine);
  if (!multi) {
    // With only raster, weather or overlay moving, the finished layer is passed through them
    // again; a multi-frame sprite changes the layer itself, so its sprites are redrawn.
    LayerToSceneImage(engine, true);
  } else {
    DrawNormalSprites(engine, true);
  }
  if (window_shown) DrawSystemSprites(engine, image);
  CopyImage(engine, kPresentedImage, kSceneImage);
  // The copy above covered whatever lay on the scene, so the backlog view or the current page has
  // to be drawn again.
  if (t.wait_state == PND_BACKLOG) {
    DrawBacklogView(engine);
  } else if (window_shown) {
    RedrawCurrentPage(engine);
  }
  return true;
}

}  // namespace tul
