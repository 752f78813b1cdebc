/*
 * Draws the choices in the current window, keeps one of them highlighted and hands the one taken
 * to the script. ShowChoices holds the PND_SLCT wait with no choice highlighted; after that the
 * mouse and the keys change choice_selected through Highlight, and TakeChoiceRequest acts on it.
 * Taking a choice logs its text, releases the wait, writes the index to the register and empties
 * the list before the window is redrawn. The choice records, the count and the window come from
 * engine.text, shared with the interpreter.
 */
#include "scene/choices.h"

#include <string>

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "scene/backlog.h"
#include "scene/message_windows.h"
#include "scene/scene_context.h"
#include "scene/window_pictures.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/messages.h"
#include "script/variables.h"

namespace tul {
namespace {

// Callers get null both for no window and for one that is not shown, and treat the two alike.
MessageWindow* ShownWindow(SceneContext& engine) {
  MessageWindow* w = engine.text.CurrentWindow();
  return w && w->state == kWindowShown ? w : nullptr;
}

// The slot limit is tested beside the count, so loops that run on this answer end inside the array
// even if the count is larger.
bool ValidChoice(const SceneContext& engine, int index) {
  return index >= 0 && index < engine.text.choice_count && index < kChoiceSlots;
}

// In mode 1 with no highlight, choice_selected is -1 and all choices come out grey.
uint32_t ChoiceColour(const SceneContext& engine, int index) {
  if (engine.scene.choices.colour_mode != 1 || index == engine.text.choice_selected) return engine.text.font.text_color;
  return kChoiceGrey;
}

// One choice's rectangle restored (window-less scene, the frame blended again)
// and its text drawn line after line in its colour.
void DrawChoice(SceneContext& engine, int index) {
  // Needs a current window and a valid index; the callers check both.
  MessageWindow& w = *engine.text.CurrentWindow();
  const ChoiceSlot& slot = engine.text.choices[static_cast<size_t>(index)];
  const platform::Rect r = ChoiceRect(engine, index);
  RestoreFromScene(engine, r);
  const WindowPicture& frame = w.pictures.frame;
  DrawWindowPicture(engine.scene.Presented(), frame, w.x + frame.x, w.y + frame.y, 0, WindowOpacityAlpha(engine), r);
  const FontMetrics& f = engine.text.font;
  // Every character moves by the same advance, whatever its glyph: width 24 and spacing 2 give 26.
  // The line is broken by character count, so with 10 a line the eleventh starts again at r.x, one
  // pitch lower.
  const int advance = f.char_width + w.char_spacing, pitch = f.size + w.line_spacing;
  const int per_line = std::max(w.chars_per_line, 1);
  const uint32_t colour = ChoiceColour(engine, index);
  int column = 0, x = r.x, y = r.y;
  for (size_t i = 0; i < slot.text.size(); i += CharLengthAt(slot.text, i)) {
    DrawOutlinedGlyph(engine, std::string_view(slot.text).substr(i, CharLengthAt(slot.text, i)), x, y, colour,
                      f.outline & 0xFFFFFF);
    x += advance;
    if (++column >= per_line) {
      column = 0;
      x = r.x;
      y += pitch;
    }
  }
  engine.scene.dirty.Add(r.x, r.y, r.w, r.h);
}

// Where rectangles overlap the lower index wins; -1 off the choices removes the highlight.
int ChoiceUnderMouse(SceneContext& engine) {
  const platform::Point p = engine.keys.Cursor();
  for (int i = 0; ValidChoice(engine, i); ++i) {
    if (platform::Contains(ChoiceRect(engine, i), p)) return i;
  }
  return -1;
}

// The old and the new highlighted choice are redrawn, nothing else.
void Highlight(SceneContext& engine, int index) {
  const int old = engine.text.choice_selected;
  if (old == index) return;
  // Set before the drawing, because ChoiceColour reads it: going from 0 to 2 then draws 0 in grey
  // and 2 in the text colour. An old or new index of -1 is simply not drawn.
  engine.text.choice_selected = index;
  if (ValidChoice(engine, old)) DrawChoice(engine, old);
  if (ValidChoice(engine, index)) DrawChoice(engine, index);
}

platform::Point ChoicePoint(SceneContext& engine, int index) {
  const platform::Rect r = ChoiceRect(engine, index);
  // A point near the lower left corner: a rectangle at (100, 200) of height 30 gives (104, 225).
  // It has to lie inside, as the highlight and the taking both test the mouse against the
  // rectangle.
  return {r.x + 4, r.y + r.h - 5};
}

void ResetWindowAfterChoice(SceneContext& engine) {
  TextHandover& t = engine.text;
  MessageWindow& w = *t.CurrentWindow();
  w.CursorToOrigin();
  WindowRedraw(engine, kPresentedImage, t.current_window, kSceneImage);
  if (engine.scene.windows_hidden_for_effect) {
    engine.scene.dirty.AddAll();
  } else {
    const platform::Rect r = WindowRect(engine, t.current_window);
    engine.scene.dirty.Add(r.x, r.y, r.w, r.h);
  }
  t.speaker_name.clear();
  // With DISP_NOSKIP neither the voice nor the display mode is touched. Otherwise a held skip goes
  // on and the other modes return to normal.
  if (t.display_mode == DISP_NOSKIP) return;
  if (engine.settings.voice_stop_on_advance == 1) StopEffect(engine, kChannelVoice);
  if (t.display_mode != DISP_SKIP_HELD) t.display_mode = DISP_NORMAL;
}

void TakeChoice(SceneContext& engine, int index) {
  TextHandover& t = engine.text;
  t.pending_log = t.choices[static_cast<size_t>(index)].text;
  // Adds the two characters backslash and f, not a form feed byte.
  if (engine.script.mode == 2) t.pending_log += "\\f";
  AddBacklogEntry(engine, t.pending_log);
  t.pending_log.clear();
  ReleaseWaitFor(engine, PND_SLCT);
  Reg(engine.script).SetInt(index);
  // The count must be zero before the redraw below, or DrawChoices would still find these choices
  // valid.
  t.choice_count = 0;
  t.choice_selected = 0;
  ResetWindowAfterChoice(engine);
}

}  // namespace

platform::Rect ChoiceRect(SceneContext& engine, int index) {
  const MessageWindow* w = engine.text.CurrentWindow();
  // Tested against the slots and not the count, so an unfilled slot answers with whatever its
  // record holds. No window or a bad index gives an empty rectangle.
  if (!w || index < 0 || index >= kChoiceSlots) return {};
  const ChoiceSlot& s = engine.text.choices[static_cast<size_t>(index)];
  return {w->x + s.x, w->y + s.y, s.width, s.height};
}

bool ChoicesOpen(const SceneContext& engine) {
  const TextHandover& t = engine.text;
  if (t.choice_count <= 0) return false;
  return t.wait_state == PND_SLCT || (t.wait_state == PND_BACKLOG && engine.scene.backlog.saved_wait == PND_SLCT);
}

void ShowChoices(SceneContext& engine) {
  TextHandover& t = engine.text;
  MessageWindow* w = t.CurrentWindow();
  if (!w || t.choice_count <= 0) {
    // Nothing to pick from: a wait for a choice would never end.
    ReleaseWaitFor(engine, PND_SLCT);
    return;
  }
  HoldWait(engine, PND_SLCT);
  RecordReadMark(engine);
  // No choice is highlighted until the mouse or a key reaches one, so the first drawing shows none
  // as selected.
  t.choice_selected = -1;
  if (t.window_redraw_requested || t.full_redraw) {
    // The window was opened for the choices: it is drawn with its page first,
    // which draws the choices too.
    if (t.full_redraw) {
      RestoreFromScene(engine, {0, 0, platform::kScreenWidth, platform::kScreenHeight});
      engine.scene.dirty.AddAll();
    }
    t.window_redraw_requested = t.full_redraw = false;
    // Redrawing the page moves the text cursor, so its place is kept and put back afterwards.
    const int16_t cx = w->cursor_x, cy = w->cursor_y;
    RedrawPageText(engine, t.pending_log);
    w->cursor_x = cx;
    w->cursor_y = cy;
  } else {
    DrawChoices(engine);
  }
  const platform::Rect r = WindowRect(engine, t.current_window);
  engine.scene.dirty.Add(r.x, r.y, r.w, r.h);
}

void DrawChoices(SceneContext& engine) {
  if (!engine.text.CurrentWindow()) return;
  for (int i = 0; ValidChoice(engine, i); ++i) DrawChoice(engine, i);
}

void UpdateChoiceHighlight(SceneContext& engine) {
  if (engine.text.wait_state != PND_SLCT || !ShownWindow(engine)) return;
  Highlight(engine, ChoiceUnderMouse(engine));
}

void ChoiceKeyStep(SceneContext& engine, int direction) {
  TextHandover& t = engine.text;
  if (t.wait_state != PND_SLCT || !ShownWindow(engine) || t.choice_count <= 0) return;
  const int last = std::min(t.choice_count, kChoiceSlots) - 1;
  const int current = t.choice_selected;
  int next = current;
  // With nothing highlighted, either key goes to the first choice. There is no wrapping: of three
  // choices, Down on index 2 stays on 2.
  if (!ValidChoice(engine, current)) {
    next = 0;
  } else if (direction < 0 && current > 0) {
    next = current - 1;
  } else if (direction > 0 && current < last) {
    next = current + 1;
  }
  Highlight(engine, next);
  // Without the move, the next UpdateChoiceHighlight would give the highlight back to whatever
  // lies under the old mouse position.
  engine.keys.WarpCursor(ChoicePoint(engine, next));
}

void TakeChoiceRequest(SceneContext& engine, int kind) {
  TextHandover& t = engine.text;
  MessageWindow* w = t.CurrentWindow();
  if (!w) {
    ShowScriptMessage(engine, Caption::kDebug, "PND_SLCT がアクティブなウィンドウのない状態で発行されました。", {});
    return;
  }
  if (w->state != kWindowShown) return;
  // A click goes to a window button first, and no choice is taken then; an advance skips this
  // test.
  if (WindowButton* b = kind == 1 ? ButtonUnderMouse(engine) : nullptr) return RunWindowButton(engine, *b);
  const int index = t.choice_selected;
  // The highlight can be older than the mouse position, so the mouse must still lie on that
  // choice.
  if (!ValidChoice(engine, index) || !platform::Contains(ChoiceRect(engine, index), engine.keys.Cursor())) return;
  TakeChoice(engine, index);
}

void PointAtChoice(SceneContext& engine, bool glide) {
  if (!engine.text.CurrentWindow() || engine.text.choice_count <= 0) return;
  // The highlight itself is not changed here; it follows when UpdateChoiceHighlight next sees the
  // mouse.
  const int index = ValidChoice(engine, engine.text.choice_selected) ? engine.text.choice_selected : 0;
  if (glide) return engine.keys.GlideCursor(ChoicePoint(engine, index));
  engine.keys.WarpCursor(ChoicePoint(engine, index));
}

}  // namespace tul
