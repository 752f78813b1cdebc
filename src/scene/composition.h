// Composing the scene from its sprites: drawing one picture, the rebuild of
// the scene images, the rebuilds behind the player's hide toggle, and what
// the frame step and the 33 ms composition step do on the scene side.
//
// One frame, bottom to top: the background colour or the background sprite,
// the normal sprites (both in the normal layer), the raster distortion of that
// layer, weather, overlay (into the scene image), the system sprites, the
// script buttons, then on the presented image the message windows, their text
// and the prompt icon.
#pragma once

#include <span>
#include <vector>

#include "render/buffer.h"
#include "resources/picture_decode.h"
#include "scene/sprites.h"

namespace tul {

struct SceneContext;

struct DrawOptions {
  // For the scene image: a normal sprite goes into the normal layer, which
  // reaches the scene image after the last shown normal sprite.
  bool layer = false;
  // Weather and overlay move (and fade) when they are drawn after the layer.
  bool ambient_update = false;
};

// Draws cell `cell` of `cells_minus1 + 1` bands of `r` with its top-left
// corner at (x, y) into `dst` at opacity `alpha` (clamped to 0..255; a system
// sprite of class 2 takes the window opacity instead), by the picture's kind
// and blend mode. Clipped to `dst`; a cell outside the picture is clamped, a
// picture with more cells than rows or of an unknown kind is not drawn.
void DrawPicture(SceneContext& engine, PictureRecord& r, int x, int y, CBuffer& dst, int cell, int cells_minus1,
                 int alpha, DrawOptions options = {});

// Composes the scene image from the sprites (the normal layer on the way),
// after checking that no normal sprite follows a system sprite.
void SceneRebuild(SceneContext& engine);
// Where a sprite effect draws each sprite in one step: a pose per sprite
// index (its place and opacity; opacity 0 leaves it out).
struct SpritePose {
  int x = 0, y = 0;
  int alpha = 255;
};
// Every sprite at its own place, fully opaque.
std::vector<SpritePose> PosesAtRest(const SpriteState& sprites);
// The shown system sprites the player has not hidden, in index order, into `dst`.
void DrawSystemSprites(SceneContext& engine, CBuffer& dst, std::span<const SpritePose> poses = {});
// SceneRebuild with the sprites at their poses.
void ComposeSceneWith(SceneContext& engine, std::span<const SpritePose> poses);

// The player hides the windows: the scene without system sprites (they are
// flagged hidden) becomes the previous scene and the presented image.
void RebuildForHiddenWindows(SceneContext& engine);
// The player shows them again: the scene and the previous scene rebuilt with
// every sprite (the hidden flags cleared), the presented image from it.
void RebuildForShownWindows(SceneContext& engine);

// The normal layer into the scene image (through the raster kernel while the
// raster runs), then weather and overlay over it.
void LayerToSceneImage(SceneContext& engine, bool ambient_update);
// Weather and overlay over `target`.
void DrawAmbient(SceneContext& engine, CBuffer& target, bool update);
// Whether anything of the scene moves by itself: a raster, weather or overlay.
bool AmbientActive(const SceneContext& engine);

// Every frame before the script phase: the hover looks (the window buttons;
// choices, script buttons and the backlog join with their displays).
void SceneFrameUpdate(SceneContext& engine);
// Every 33 ms: the prompt animation time, the sound step, the effect step
// (the idle composition, then the screen transition), the prompt icon, and the
// changed rectangles presented.
void ComposeStep(SceneContext& engine);
// Whether a composition step now would change nothing: no effect or
// transition queued, nothing animating (multi-frame sprites, raster, weather,
// overlay, the prompt icon), no sound fading or ducking, no changed rectangle
// waiting to be presented.
bool CompositionIdle(SceneContext& engine);
// The composition while no sprite effect runs; true when it changed the screen.
// Does nothing while the screen is covered, while a changed scene waits for
// its transition, or when nothing animates.
bool IdleRecompose(SceneContext& engine);

}  // namespace tul
