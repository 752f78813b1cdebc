/*
 * Runs the script buttons, whose state is the cell number of their picture, from the script
 * commands, the mouse and the keys. The btn command sizes the shared set, btnset fills an entry
 * and btnenable starts the PND_BUTTON wait, without which the hover update does nothing. A press
 * marks the buttons under the mouse and, when it also selects, writes the index to the register
 * and releases the wait. Changes by press or hover are composed and shown at once through
 * PresentButtons, while btnoff rebuilds the scene image and btnon changes nothing but the state.
 */
#include "scene/buttons.h"

#include <algorithm>

#include "render/blend.h"
#include "scene/composition.h"
#include "scene/line_break.h"
#include "scene/sprites.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/messages.h"
#include "script/variables.h"
#include "scene/backlog.h"
#include "scene/message_windows.h"
#include "scene/scene_context.h"
#include "scene/window_pictures.h"

namespace tul {

void DrawButtonCell(SceneContext& engine, const WindowPicture& pic, int x, int y, int cell, int destination, int source) {
  if (!pic.Loaded()) return;
  // An index outside the accepted range falls back to the usual pair, drawing into the presented
  // image over the scene image, so a bad value never reaches past the images.
  const int dst_index = destination >= kPreviousScene && destination <= kNormalLayer ? destination : kPresentedImage;
  const int src_index = source >= kPreviousScene && source <= kPresentedImage ? source : kSceneImage;
  CBuffer& dst = engine.scene.Image(dst_index);
  const platform::Rect r{x, y, pic.image.Width(), pic.CellHeight()};
  // With the same image on both sides there is no other background to take, and the cell goes over
  // what is already there.
  if (dst_index != src_index) CopyRect(dst, r.x, r.y, r.w, r.h, engine.scene.Image(src_index), r.x, r.y);
  const TextHandover& t = engine.text;
  // The frame is blended again with `r` as its limit, so the part of the window around the cell is
  // not blended twice.
  if (t.wait_state == PND_BACKLOG) {
    TintBacklogArea(engine, dst, r);
    const BacklogState& b = engine.scene.backlog;
    const MessageWindow& bw = t.backlog_window;
    if (b.frame.Loaded()) DrawWindowPicture(dst, b.frame, bw.x + b.frame.x, bw.y + b.frame.y, 0, 255, r);
  } else if (t.wait_state != PND_BUTTON) {
    const MessageWindow* w = engine.text.CurrentWindow();
    if (w && w->state == kWindowShown) {
      const WindowPicture& frame = w->pictures.frame;
      DrawWindowPicture(dst, frame, w->x + frame.x, w->y + frame.y, 0, WindowOpacityAlpha(engine), r);
    }
  }
  DrawWindowPicture(dst, pic, r.x, r.y, cell, 255);
}

namespace {

// The loader's slot kind of the script buttons.

std::vector<ScriptButton>& Buttons(SceneContext& engine) { return engine.scene.buttons.set; }

// The height of one cell of the stack: 90 rows with cells_minus1 2 give 30. A negative
// cells_minus1 counts as a single cell, which also keeps the divisor above zero.
int CellHeight(const PictureRecord& r) { return r.height / (std::max<int>(r.cells_minus1, 0) + 1); }

// Both edges are inclusive: x 100 with width 50 takes 100 to 149. A width or height of zero
// matches no point.
bool Under(const PictureRecord& r, platform::Point p) {
  return p.x >= r.x && p.x <= r.x + r.width - 1 && p.y >= r.y && p.y <= r.y + CellHeight(r) - 1;
}

// The name goes as well, and CmdBtnOn passes over nameless buttons, so btnon cannot bring back a
// button turned off here. Position and size stay in the record.
void TurnOff(ScriptButton& b) {
  b.picture.name.clear();
  b.label.clear();
  b.picture.cell = kButtonOff;
}

void ReportBadButton(SceneContext& engine) {
  ShowScriptMessage(engine, Caption::kDebug, "btn コマンドのボタン番号指定が間違っています。", {});
}

// Runs `f` on the button `index`, or on every button for -1; an index outside
// the set is reported.
template <typename F>
void ForButtons(SceneContext& engine, int index, F f) {
  std::vector<ScriptButton>& set = Buttons(engine);
  if (index == -1) {
    for (ScriptButton& b : set) f(b);
    return;
  }
  // The negative test comes before the cast, which would turn -2 into a huge index. On an empty
  // set -1 passes silently and any other index is reported.
  if (index < 0 || static_cast<size_t>(index) >= set.size()) return ReportBadButton(engine);
  f(set[static_cast<size_t>(index)]);
}

// The presented image from the normal layer, the system sprites and the buttons, shown at once.
void PresentButtons(SceneContext& engine) {
  SceneState& scene = engine.scene;
  CBuffer& presented = scene.Presented();
  // Copying the whole layer first removes the cells of the last drawing; a changed cell with
  // transparent parts would otherwise show the old one through.
  CopyRect(presented, 0, 0, presented.Width(), presented.Height(), scene.ReadImage(kNormalLayer), 0, 0);
  // Sprite 0 is the background and already part of the layer, so the loop starts at 1.
  for (int i = 1; i < scene.sprites.Count(); ++i) {
    PictureRecord& r = *scene.sprites.At(i);
    if (Shown(r) && IsVisibleSystemSprite(r)) DrawPicture(engine, r, r.x, r.y, presented, r.cell, r.cells_minus1, 255);
  }
  for (ScriptButton& b : Buttons(engine)) {
    if (b.picture.cell == kButtonOff) continue;
    // A button that is on but has no picture is turned off here, so later passes skip it by its
    // cell alone.
    if (b.picture.name.empty()) {
      b.picture.cell = kButtonOff;
      continue;
    }
    DrawScriptButton(engine, b, presented, b.picture.cell);
  }
  // The full screen is presented on the next line, so the areas gathered until now need no update
  // of their own.
  scene.dirty.Clear();
  engine.host.Present(presented.Pixels(), presented.Stride(), {0, 0, platform::kScreenWidth, platform::kScreenHeight});
}

void CmdBtn(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  const int index = ArgInt(engine, 0), selector = ArgInt(engine, 1);
  // Any selector but 1 and 2 makes a new set with `index` as its count: 400 gives 256 buttons and
  // -3 gives none. The clear before the resize matters, since a resize alone would keep the old
  // buttons.
  if (selector != 1 && selector != 2) {
    std::vector<ScriptButton>& set = Buttons(engine);
    set.clear();
    set.resize(static_cast<size_t>(std::clamp(index, 0, kMaxScriptButtons)));
    return;
  }
  const int a = ArgInt(engine, 2), b = ArgInt(engine, 3);
  // The size is checked before the loop, so a bad pair changes no button, not even with index -1.
  if (selector == 1 && (a < 0 || b < 0 || a > kMaxSpriteSide || b > kMaxSpriteSide)) return ReportBadButton(engine);
  ForButtons(engine, index, [&](ScriptButton& button) {
    PictureRecord& r = button.picture;
    if (selector == 1) {
      r.width = a;
      r.height = b;
    } else {
      r.x = static_cast<int16_t>(a);
      r.y = static_cast<int16_t>(b);
    }
  });
}

// `n` counts arguments from 1 and must stay within 1 to 6, the entries of the table.
void ReportArg(SceneContext& engine, int n) {
  static constexpr const char* kNumbers[] = {"1", "2", "3", "4", "5", "6"};
  ShowScriptMessage(engine, Caption::kDebug, "btnsetコマンドの第%s引数に不正な値が渡されました。", {kNumbers[n - 1]});
}

// `slot` counts from 0 and `message` is the number shown to the script's writer. A wrong kind is
// reported but does not stop the command, which goes on with the fallback.
int IntArgOr(SceneContext& engine, int slot, int message, int fallback) {
  if (Arg(engine, slot).kind == kKindInt) return Arg(engine, slot).Int();
  ReportArg(engine, message);
  return fallback;
}

void CmdBtnSet(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  // A bad index ends the command because there is no button to change; wrong kinds further on are
  // reported and the rest is still carried out.
  if (Arg(engine, 0).kind != kKindInt) return ReportArg(engine, 1);
  const int index = Arg(engine, 0).Int();
  std::vector<ScriptButton>& set = Buttons(engine);
  if (index < 0 || static_cast<size_t>(index) >= set.size()) return ReportBadButton(engine);
  ScriptButton& b = set[static_cast<size_t>(index)];
  if (Arg(engine, 1).kind != kKindString) ReportArg(engine, 2);
  const int x = IntArgOr(engine, 2, 3, index), y = IntArgOr(engine, 3, 3, index);
  // A name that is not a string loads nothing: the button keeps its picture.
  if (Arg(engine, 1).kind == kKindString) LoadSpritePicture(engine, b.picture, ArgText(engine, 1), kSlotButton);
  // Position and cells are set after the load, so they hold whatever the load left in the record.
  // Cell 0 turns the button on in its normal look.
  b.picture.x = static_cast<int16_t>(x);
  b.picture.y = static_cast<int16_t>(y);
  b.picture.cells_minus1 = 2;
  b.picture.cell = 0;
  // A label slot with kind and cell both 0 ends the command without a report. The button then
  // keeps its earlier label, as it does for an empty text below.
  if (Arg(engine, 4).kind == 0 && Arg(engine, 4).cell == 0) return;
  if (Arg(engine, 4).kind != kKindString) ReportArg(engine, 4);
  const int lx = IntArgOr(engine, 5, 5, index), ly = IntArgOr(engine, 6, 6, index);
  const std::string_view label = ArgText(engine, 4);
  if (label.empty()) return;
  b.label = BoundedField(label, kButtonLabelBytes);
  b.label_x = static_cast<int16_t>(lx);
  b.label_y = static_cast<int16_t>(ly);
}

void CmdBtnReset(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  if (Arg(engine, 0).kind != kKindInt) {
    ShowScriptMessage(engine, Caption::kDebug, "btnresetコマンドに不正な値が渡されました。", {});
    return;
  }
  const int index = Arg(engine, 0).Int();
  ForButtons(engine, index, TurnOff);
  // Resetting all buttons also drops the right click value; resetting a single one leaves it.
  if (index == -1) engine.scene.buttons.right_click_value = -1;
}

void CmdBtnOn(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  ForButtons(engine, ArgInt(engine, 0), [](ScriptButton& b) {
    // A highlighted or pressed button returns to normal as well. Nothing is drawn here.
    if (!b.picture.name.empty()) b.picture.cell = 0;
  });
}

void CmdBtnOff(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  // The scene image without the buttons turned off; the screen follows at the next composition.
  ForButtons(engine, ArgInt(engine, 0), TurnOff);
  // The rebuild also puts the buttons that stay usable back to cell 0, so their highlight or press
  // is lost too.
  SceneRebuild(engine);
}

void CmdBtnEnable(ScriptContext& script, ExecContext&, Cursor&) {
  SceneContext& engine = SceneOf(script);
  if (ArgInt(engine, 0) != 0) return;
  engine.flags.continue_flag = false;
  HoldWait(engine, PND_BUTTON);
  // Waiting for a button ends a skip in progress, but DISP_NOSKIP is kept as it is.
  if (engine.text.display_mode != DISP_NOSKIP) engine.text.display_mode = DISP_NORMAL;
}

// Ends the wait without writing the register, unlike a pick or a right click.
void CmdBtnDisable(ScriptContext& script, ExecContext&, Cursor&) { ReleaseWaitFor(script, PND_BUTTON); }

void CmdRbtn(ScriptContext& script, ExecContext&, Cursor&) {
  SceneOf(script).scene.buttons.right_click_value = ArgInt(script, 0);
}

}  // namespace

// Both tests are needed: CmdBtnSet sets cell 0 even when its name was not a string, so a button
// can be on without a picture.
bool Usable(const ScriptButton& b) { return b.picture.cell != kButtonOff && !b.picture.name.empty(); }

// Unusable buttons are left out, so a place in the list is not the button's index.
std::vector<platform::Rect> ScriptButtonRects(SceneContext& engine) {
  std::vector<platform::Rect> rects;
  for (const ScriptButton& b : Buttons(engine)) {
    if (Usable(b)) rects.push_back({b.picture.x, b.picture.y, b.picture.width, CellHeight(b.picture)});
  }
  return rects;
}

bool ButtonPress(SceneContext& engine, bool select) {
  const platform::Point p = engine.keys.Cursor();
  int picked = -1;
  bool changed = false;
  std::vector<ScriptButton>& set = Buttons(engine);
  // The loop does not stop at the first hit. Where buttons 1 and 4 overlap both turn to the
  // pressed cell, and 4 is picked, the one drawn on top.
  for (size_t i = 0; i < set.size(); ++i) {
    PictureRecord& r = set[i].picture;
    if (!Usable(set[i]) || !Under(r, p)) continue;
    changed = changed || r.cell != 2;
    r.cell = 2;
    picked = static_cast<int>(i);
  }
  // Picking does not depend on `changed`: a button already pressed can still be selected, though
  // the answer is then false.
  if (select && picked >= 0) {
    Reg(engine.script).SetInt(picked);
    ReleaseWaitFor(engine, PND_BUTTON);
  }
  if (changed) PresentButtons(engine);
  return changed;
}

void ButtonHover(SceneContext& engine) {
  if (engine.text.wait_state != PND_BUTTON) return;
  const platform::Point p = engine.keys.Cursor();
  bool changed = false;
  for (ScriptButton& b : Buttons(engine)) {
    PictureRecord& r = b.picture;
    if (r.cell == kButtonOff) continue;
    if (Usable(b) && Under(r, p)) {
      // A pressed button under the mouse keeps its cell and ends the loop, so the buttons after it
      // are not updated in this call.
      if (r.cell == 2) break;
      if (r.cell == 0) {
        r.cell = 1;
        changed = true;
      }
    } else if (r.cell != 0) {
      r.cell = 0;
      changed = true;
    }
  }
  if (changed) PresentButtons(engine);
}

// Moves the mouse and leaves the cells alone; the next ButtonHover highlights the button the mouse
// landed on.
void ButtonKeyStep(SceneContext& engine, int direction) {
  MessageWindow* w = engine.text.CurrentWindow();
  if (!w) {
    ShowScriptMessage(engine, Caption::kDebug, "PND_SLCT がアクティブなウィンドウのない状態で発行されました。", {});
    return;
  }
  if (w->state == kWindowHiddenByPlayer) return;
  std::vector<int> candidates;
  std::vector<ScriptButton>& set = Buttons(engine);
  for (size_t i = 0; i < set.size(); ++i) {
    const PictureRecord& r = set[i].picture;
    if (Usable(set[i]) && r.width > 0 && r.height > 0) candidates.push_back(static_cast<int>(i));
  }
  if (candidates.empty()) return;
  const platform::Point p = engine.keys.Cursor();
  const auto on = std::find_if(candidates.begin(), candidates.end(),
                               [&](int i) { return Under(set[static_cast<size_t>(i)].picture, p); });
  int target = candidates.front();
  if (on != candidates.end()) {
    const size_t at = static_cast<size_t>(on - candidates.begin());
    const size_t n = candidates.size();
    // Adding n before taking 1 keeps the unsigned sum from wrapping below zero: with three
    // candidates, Up from 0 gives (0 + 3 - 1) % 3 = 2, and Down from 2 gives 0.
    target = candidates[direction < 0 ? (at + n - 1) % n : (at + 1) % n];
  }
  const PictureRecord& r = set[static_cast<size_t>(target)].picture;
  // The centre of one cell, not of the whole stack: x 100, y 200, width 60 and height 90 in three
  // cells give (130, 215).
  engine.keys.WarpCursor({r.x + r.width / 2, r.y + CellHeight(r) / 2});
}

// The wait state is not tested before the register is written, so this is for callers that know
// PND_BUTTON waits.
void ButtonRightClick(SceneContext& engine) {
  const int value = engine.scene.buttons.right_click_value;
  if (value == -1) return;
  Reg(engine.script).SetInt(value);
  ReleaseWaitFor(engine, PND_BUTTON);
}

void DrawScriptButton(SceneContext& engine, ScriptButton& b, CBuffer& dst, int cell) {
  PictureRecord& r = b.picture;
  DrawPicture(engine, r, r.x, r.y, dst, cell, 2, 255);
  if (b.label.empty()) return;
  const FontMetrics& f = engine.text.font;
  int x = r.x + b.label_x;
  const int y = r.y + b.label_y;
  // Steps by whole characters, so a two-byte Shift-JIS character is never split.
  for (size_t i = 0; i < b.label.size(); i += CharLengthAt(b.label, i)) {
    const std::string_view ch = std::string_view(b.label).substr(i, CharLengthAt(b.label, i));
    DrawOutlinedGlyph(engine, dst, ch, x, y, f.text_color, f.outline & 0xFFFFFF);
    // A single byte goes through unsigned char, or half-width katakana from 0xA1 up could become
    // negative codes.
    x += engine.font.Advance(ch.size() > 1 ? CodeAt(ch, 0) : static_cast<unsigned char>(ch[0]));
  }
}

void DrawScriptButtonsForRebuild(SceneContext& engine) {
  for (ScriptButton& b : Buttons(engine)) {
    // The scene image is asked for after this test, because asking separates it from the normal
    // layer; without usable buttons the two may stay together.
    if (!Usable(b)) continue;
    b.picture.cell = 0;
    DrawScriptButton(engine, b, engine.scene.Image(kSceneImage), 0);
  }
}

// The set keeps its size and the right click value stays.
void ResetScriptButtons(SceneContext& engine) {
  for (ScriptButton& b : Buttons(engine)) TurnOff(b);
}

bool InstallButtonCommands(ScriptState& state) {
  static constexpr CommandRow kRows[] = {
      {"btn", 161, CmdBtn},           {"btnset", 241, CmdBtnSet},         {"btnreset", 242, CmdBtnReset},
      {"btnon", 243, CmdBtnOn},       {"btnoff", 244, CmdBtnOff},         {"btnenable", 245, CmdBtnEnable},
      {"btndisable", 246, CmdBtnDisable}, {"rbtn", 247, CmdRbtn},
  };
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
