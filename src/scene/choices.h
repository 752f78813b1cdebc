// The choice display: the choices a choice line filled, drawn in the current
// window, highlighted by the mouse and the Up and Down keys, and taken by a
// click; the index taken goes to "reg".
#pragma once

#include <cstdint>

#include "platform/host.h"

namespace tul {

struct SceneContext;

// What the choice display keeps beside the interpreter's choice records.
struct ChoiceDisplay {
  // 1: the choices not highlighted are grey and the highlighted one in the
  // text colour; 0: all in the text colour.
  int colour_mode = 1;
};

constexpr uint32_t kChoiceGrey = 0xC0C0C0;

// Draws the filled choices in the current window (shown first when it is
// not); the script waits for one to be taken.
void ShowChoices(SceneContext& engine);
// True while a choice waits, also behind the backlog view.
bool ChoicesOpen(const SceneContext& engine);
// Draws every choice with the current highlight into the presented image.
void DrawChoices(SceneContext& engine);
// The choice under the mouse becomes the highlighted one (none off them).
void UpdateChoiceHighlight(SceneContext& engine);
// Up (-1) or Down (+1) moves the highlight; the mouse follows it.
void ChoiceKeyStep(SceneContext& engine, int direction);
// A click (kind 1) or an advance on the choices: the highlighted choice is taken
// when the mouse lies on it.
void TakeChoiceRequest(SceneContext& engine, int kind);
// The rectangle of a choice on the screen.
platform::Rect ChoiceRect(SceneContext& engine, int index);
// Moves the mouse onto the highlighted choice, or the first: at once, or
// gliding there when `glide` is set.
void PointAtChoice(SceneContext& engine, bool glide = false);

}  // namespace tul
