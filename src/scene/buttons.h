// The script buttons of "btn" and "btnset", picked by the mouse or the keys
// into "reg", and the button cells that the message windows and the backlog
// view draw over a restored background.
#pragma once

#include <string>
#include <vector>

#include "base/geometry.h"
#include "resources/picture_decode.h"
#include "script/text_handover.h"

namespace tul {

struct SceneContext;

// Draws cell `cell` of `pic` at (x, y) into the screen image `destination`
// over its rectangle copied from `source` (screen image indexes): in the
// backlog view the rectangle is tinted and the view's frame blended again;
// otherwise, unless a script button waits, the current window's part under it
// is restored and its frame blended again at the window opacity.
void DrawButtonCell(SceneContext& engine, const WindowPicture& pic, int x, int y, int cell, int destination, int source);

struct ScriptState;

// A script button: a picture of three cells stacked from the top (normal,
// highlighted, pressed) and an optional label. The picture's cell is the
// button's state; 3 is off (neither drawn nor hit).
struct ScriptButton {
  PictureRecord picture;
  int16_t label_x = 0, label_y = 0;  // relative to the button's x, y
  std::string label;                  // Shift-JIS; empty: no label
};

inline constexpr int kButtonOff = 3;
// The loader slot kind of button pictures.
inline constexpr int kSlotButton = 3;
inline constexpr size_t kButtonLabelBytes = 255;
// More buttons than any menu lays out; a larger "btn" count is limited to it.
inline constexpr int kMaxScriptButtons = 256;

struct ButtonState {
  std::vector<ScriptButton> set;  // the ButtonSet
  int right_click_value = -1;     // what a right click returns to "reg"; -1 none
};

bool Usable(const ScriptButton& b);
// Where the usable buttons lie, for a player that clicks by itself.
std::vector<Rect> ScriptButtonRects(SceneContext& engine);

// The script buttons' parts of the frame: a press (select 1 also picks and
// ends the wait) answering whether the screen changed, the hover update, the
// Up (-1) and Down (+1) keys and the right click while PND_BUTTON waits.
bool ButtonPress(SceneContext& engine, bool select);
void ButtonHover(SceneContext& engine);
void ButtonKeyStep(SceneContext& engine, int direction);
void ButtonRightClick(SceneContext& engine);
// Draws a button's cell and its label into `dst`.
void DrawScriptButton(SceneContext& engine, ScriptButton& b, CBuffer& dst, int cell);
// The rebuild's step: every usable button back to normal, drawn into the scene image.
void DrawScriptButtonsForRebuild(SceneContext& engine);
// The scene reset: every button off.
void ResetScriptButtons(SceneContext& engine);

// Attaches btn, btnset, btnreset, btnon, btnoff, btnenable, btndisable and rbtn.
bool InstallButtonCommands(ScriptState& state);

}  // namespace tul
