// What the player does to the text display: advancing, skipping, hiding the
// windows, the window buttons, and the prompt animation of the composition.
#include <algorithm>
#include <string_view>

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "scene/backlog.h"
#include "scene/buttons.h"
#include "scene/choices.h"
#include "scene/composition.h"
#include "scene/dirty_rects.h"
#include "scene/message_windows.h"
#include "scene/window_pictures.h"
#include "script/interpreter.h"
#include "script/messages.h"
#include "scene/scene_context.h"

namespace tul {
namespace {

// How long each cell of a prompt icon stays on screen, in milliseconds.
constexpr uint64_t kPromptCellMs = 66;

// The current window together with its pictures and index. Either all three are filled in or none
// is, so testing w is enough. It is looked up afresh for each use, since the pointers lead into
// the window list.
struct WindowRef {
  MessageWindow* w = nullptr;
  WindowPictures* pics = nullptr;
  int index = -1;
};

WindowRef Current(SceneContext& engine) {
  WindowRef r;
  r.index = engine.text.current_window;
  r.w = engine.text.CurrentWindow();
  r.pics = PicturesOf(engine, r.index);
  // A window without its pictures counts as no window, which lets callers use pics after testing w
  // alone.
  if (!r.w || !r.pics) return {};
  return r;
}

bool AnyHiddenByPlayer(const SceneContext& engine) {
  return std::any_of(engine.text.windows.begin(), engine.text.windows.end(),
                     [](const MessageWindow& w) { return w.state == kWindowHiddenByPlayer; });
}

void StopVoice(SceneContext& engine) { StopEffect(engine, kChannelVoice); }

void StopVoiceOnAdvance(SceneContext& engine) {
  if (engine.settings.voice_stop_on_advance == 1) StopVoice(engine);
}

// Icon offsets are relative to the window. The height is that of one cell, because the image holds
// all the cells of the animation or button.
platform::Rect IconRect(const MessageWindow& w, const WindowPicture& icon) {
  return {w.x + icon.x, w.y + icon.y, icon.image.Width(), icon.CellHeight()};
}


void ReportNoWindow(SceneContext& engine) {
  ShowScriptMessage(engine, Caption::kDebug, "PND_FPROMPT がアクティブなウィンドウのない状態で発行されました。", {});
}

// Draws one button with its cell over the window, its area restored first.
void DrawButton(SceneContext& engine, const WindowRef& ref, WindowButton& b, int cell) {
  b.shown_cell = cell;
  const platform::Rect r = IconRect(*ref.w, b.picture);
  DrawButtonCell(engine, b.picture, r.x, r.y, cell, kPresentedImage, kSceneImage);
  engine.scene.dirty.Add(r.x, r.y, r.w, r.h);
}

// The cell a button shows without the mouse on it: 2 for automode while automatic advance is on,
// otherwise 0.
int RestingCell(const SceneContext& engine, const WindowButton& b) {
  return b.word == "automode" && engine.settings[kSetAutoAdvance] == 1 ? 2 : 0;
}

void ResolvePendingPrompt(SceneContext& engine) {
  TextHandover& t = engine.text;
  WindowRef ref = Current(engine);
  StopVoice(engine);
  const uint32_t state = t.wait_state;
  const bool hidden = ref.w && ref.w->state == kWindowHiddenByPlayer;
  if ((state == PND_PAUSE || state == PND_PPROMPT) && hidden) {
    t.display_mode = DISP_NORMAL;
    return;
  }
  if (state == PND_PPROMPT && ref.pics && ref.pics->pp_icon.Loaded()) ErasePromptIcon(engine, ref.pics->pp_icon, true);
  if (state == PND_FPROMPT) {
    if (hidden) {
      t.display_mode = DISP_NORMAL;
      return;
    }
    t.effects.Append(EffectTask{TASK_CLEAR_TEXT_QUIET, ref.index});
    t.speaker_name.clear();
  }
  // Only a waiting prompt is resolved: text being revealed goes on revealing.
  if (state == PND_PAUSE || state == PND_PPROMPT || state == PND_FPROMPT) ReleaseWait(engine);
}

// Turns the page after a full prompt: the window is repainted without text, then the page's log,
// text cursors and speaker name are emptied, and only then is the wait released. The reference
// must hold a window.
void ClearPage(SceneContext& engine, const WindowRef& ref) {
  TextHandover& t = engine.text;
  ref.w->CursorToOrigin();
  WindowRedraw(engine, kPresentedImage, ref.index, kSceneImage);
  const platform::Rect r = WindowRect(engine, ref.index);
  engine.scene.dirty.Add(r.x, r.y, r.w, r.h);
  t.pending_log.clear();
  ResetTextCursors(t);
  t.speaker_name.clear();
  ReleaseWait(engine);
}

// True when a page prompt inside a line stopped the display before the end of
// its text: the rest is shown before the script goes on, so that the next text
// line cannot replace the text still being revealed.
bool TextRemains(SceneContext& engine) {
  const std::string& buf = engine.text.text_buffer;
  const size_t cursor = engine.text.display_cursor;
  // The text ends at the buffer's end or at the first zero byte, whichever comes first; a cursor
  // standing there means nothing remains.
  return engine.text.effects.HeadKind() == TASK_TEXT && cursor < buf.size() && buf[cursor] != '\0';
}

void AdvanceAtPagePrompt(SceneContext& engine, int kind) {
  WindowRef ref = Current(engine);
  if (!ref.w) return ReportNoWindow(engine);
  // A click on a window button runs the button instead of advancing. Only kind 1 looks at the
  // mouse, so other requests advance wherever it is.
  if (WindowButton* b = kind == 1 ? ButtonUnderMouse(engine) : nullptr) return RunWindowButton(engine, *b);
  StopVoiceOnAdvance(engine);
  if (ref.w->state != kWindowShown) return;
  if (ref.pics->pp_icon.Loaded()) ErasePromptIcon(engine, ref.pics->pp_icon, true);
  if (TextRemains(engine)) {
    // With text left on the line, the wait turns from prompt to text and the reveal carries on;
    // the script moves on only in the other branch.
    HoldWait(engine, PND_TEXT);
  } else {
    ReleaseWaitFor(engine, PND_PPROMPT);
  }
}

void AdvanceAtFullPrompt(SceneContext& engine, int kind) {
  WindowRef ref = Current(engine);
  if (!ref.w) return ReportNoWindow(engine);
  if (ref.w->state != kWindowShown) return;
  // The mode is reset before the button runs, since the button may set it again: startskip leaves
  // DISP_SKIP in place.
  engine.text.display_mode = DISP_NORMAL;
  if (WindowButton* b = kind == 1 ? ButtonUnderMouse(engine) : nullptr) return RunWindowButton(engine, *b);
  StopVoiceOnAdvance(engine);
  if (ref.w->state == kWindowShown) ClearPage(engine, ref);
}

}  // namespace

// The hover look of the window buttons while the player is asked for input.
void UpdateButtonHover(SceneContext& engine) {
  const uint32_t state = engine.text.wait_state;
  if (state != PND_PPROMPT && state != PND_FPROMPT && state != PND_SLCT) return;
  WindowRef ref = Current(engine);
  if (!ref.w || ref.w->state != kWindowShown) return;
  WindowButton* hover = ButtonUnderMouse(engine);
  for (WindowButton& b : ref.pics->buttons) {
    const int rest = RestingCell(engine, b);
    // An automode button that is on keeps cell 2 under the mouse; any other goes from 0 to 1.
    const int cell = &b == hover ? (rest == 2 ? 2 : 1) : rest;
    // This is called every frame, so a button is redrawn only when its cell changes.
    if (cell != b.shown_cell) DrawButton(engine, ref, b, cell);
  }
}

// A mouse press shows the pressed cell of the window button under the cursor.
void PressRequest(SceneContext& engine) {
  if (engine.text.wait_state == PND_BUTTON) {
    ButtonPress(engine, false);
    return;
  }
  WindowRef ref = Current(engine);
  if (WindowButton* b = ButtonUnderMouse(engine)) DrawButton(engine, ref, *b, 2);
}


WindowButton* ButtonUnderMouse(SceneContext& engine) {
  WindowRef ref = Current(engine);
  if (!ref.w || ref.w->state != kWindowShown || ref.pics->buttons.empty()) return nullptr;
  const platform::Point p = engine.keys.Cursor();
  // Where buttons overlap, the first in the list that is not disabled wins.
  for (WindowButton& b : ref.pics->buttons) {
    if (b.state != kButtonDisabled && platform::Contains(IconRect(*ref.w, b.picture), p)) return &b;
  }
  return nullptr;
}

// The save (0) or load (1) screen; back in a choice the mouse returns onto it.
void OpenSaveScreenFromButton(SceneContext& engine, int kind) {
  engine.presenter->OpenSaveScreen(kind);
  if (engine.text.wait_state == PND_SLCT) PointAtChoice(engine);
}

void RunWindowButton(SceneContext& engine, WindowButton& button) {
  const std::string& word = button.word;
  if (word == "automode") {
    int& on = engine.settings[kSetAutoAdvance];
    on = on == 1 ? 0 : 1;
  } else if (word == "startskip") {
    if (engine.text.display_mode != DISP_NOSKIP) StartSkip(engine);
  } else if (word == "savemenu") {
    OpenSaveScreenFromButton(engine, 0);
  } else if (word == "loadmenu") {
    OpenSaveScreenFromButton(engine, 1);
  } else if (word == "calllog") {
    OpenBacklog(engine);
  } else if (word == "quicksave") {
    engine.presenter->OpenSystemScreen(ScriptPresenter::kQuickSaveFunction, 0);
  } else if (word == "quickload") {
    // A game loaded: the screen and the button belong to it now.
    if (engine.presenter->OpenSystemScreen(ScriptPresenter::kQuickLoadFunction, 0)) return;
  } else if (word == "config") {
    engine.presenter->OpenSystemScreen(ScriptPresenter::kConfigFunction, 0);
  } else if (word == "stigma") {
    engine.presenter->OpenSystemScreen(ScriptPresenter::kStigmaFunction, 0);
  }
  if (engine.text.wait_state == PND_BACKLOG) return;  // the view covers the window
  WindowRef ref = Current(engine);
  if (ref.w && ref.w->state == kWindowShown) DrawButton(engine, ref, button, RestingCell(engine, button));
}

void ErasePromptIcon(SceneContext& engine, const WindowPicture& icon, bool p_icon) {
  WindowRef ref = Current(engine);
  if (!ref.w || !icon.Loaded()) return;
  const platform::Rect r = IconRect(*ref.w, icon);
  RestoreFromScene(engine, r);
  const WindowPicture& frame = ref.pics->frame;
  const platform::Rect frame_rect = WindowRect(engine, ref.index);
  // A P icon that reaches outside the frame gets only the scene back. For an F icon the frame is
  // repainted wherever the two overlap.
  if (frame.Loaded() && (!p_icon || Contains(frame_rect, r))) {
    DrawWindowPicture(engine.scene.Presented(), frame, frame_rect.x, frame_rect.y, 0, WindowOpacityAlpha(engine), r);
  }
  engine.scene.dirty.Add(r.x, r.y, r.w, r.h);
}

void PromptIconAnimator(SceneContext& engine) {
  TextHandover& t = engine.text;
  WindowRef ref = Current(engine);
  if (!ref.w || ref.w->state != kWindowShown) return;
  const bool skipping = IsSkipping(t.display_mode);
  if (t.wait_state == PND_FPROMPT && skipping) {
    if (t.effects.HeadKind() != TASK_CLEAR_TEXT) t.effects.Append(EffectTask{TASK_CLEAR_TEXT, ref.index});
    return;
  }
  const WindowPicture* shown = AnimatedPromptIcon(engine);
  if (!shown) return;
  const WindowPicture& icon = *shown;
  const bool p_icon = t.wait_state == PND_PPROMPT;
  const uint64_t now = engine.Now();
  uint64_t& anim = engine.scene.prompt_time;
  if (anim > now || (now - anim) / kPromptCellMs > static_cast<uint64_t>(icon.cells - 1)) anim = now;
  ErasePromptIcon(engine, icon, p_icon);
  const int cell = icon.cells - 1 - static_cast<int>((now - anim) / kPromptCellMs);
  const platform::Rect r = IconRect(*ref.w, icon);
  DrawWindowPicture(engine.scene.Presented(), icon, r.x, r.y, cell, 255);
}

const WindowPicture* AnimatedPromptIcon(SceneContext& engine) {
  const TextHandover& t = engine.text;
  WindowRef ref = Current(engine);
  if (!ref.w || ref.w->state != kWindowShown || IsSkipping(t.display_mode)) return nullptr;
  const bool p_icon = t.wait_state == PND_PPROMPT;
  if (!p_icon && t.wait_state != PND_FPROMPT) return nullptr;
  const WindowPicture& icon = p_icon ? ref.pics->pp_icon : ref.pics->fp_icon;
  return icon.Loaded() ? &icon : nullptr;
}

void AdvanceRequest(SceneContext& engine, int kind) {
  TextHandover& t = engine.text;
  const uint32_t state = t.wait_state;
  // The movie of "avi" has no other way out: decide stops it while skipping too.
  if (kind == 1 && IsSkipping(t.display_mode) && state != PND_SLCT && state != PND_BUTTON && state != PND_MOVIE) {
    return;
  }
  if (AnyHiddenByPlayer(engine)) {
    if (kind == 1) ShowWindowsAgain(engine);
    return;
  }
  switch (state) {
    case PND_PPROMPT:
      return AdvanceAtPagePrompt(engine, kind);
    case PND_FPROMPT:
      return AdvanceAtFullPrompt(engine, kind);
    case PND_PAUSE:
      ReleaseWaitFor(engine, PND_PAUSE);
      return;
    case PND_TEXT:
      if (t.display_mode != DISP_NOSKIP) t.display_mode = DISP_REVEAL;
      return;
    case PND_SLCT:
      return TakeChoiceRequest(engine, kind);
    case PND_BACKLOG:
      if (kind == 1) BacklogClick(engine);
      return;
    case PND_BUTTON:
      if (kind == 1) ButtonPress(engine, true);
      return;
    case PND_MOVIE:
      if (kind != 1) return;
      engine.presenter->StopMovie();
      ReleaseWaitFor(engine, PND_MOVIE);
      return;
    default:
      return;
  }
}

void StartSkipHeld(SceneContext& engine) {
  if (engine.text.display_mode == DISP_NOSKIP) return;
  // The mode is set before the prompt is resolved, because resolving may put it back to normal
  // when the window is hidden.
  engine.text.display_mode = DISP_SKIP_HELD;
  ResolvePendingPrompt(engine);
}

// Works as a switch: a second call while DISP_SKIP is on turns it off. Choices and the backlog
// refuse a start.
void StartSkip(SceneContext& engine) {
  TextHandover& t = engine.text;
  if (t.display_mode == DISP_SKIP) {
    t.display_mode = DISP_NORMAL;
    return;
  }
  const uint32_t state = t.wait_state;
  if (state == PND_SLCT || state == PND_BACKLOG) return;
  const bool prompt = state == PND_PPROMPT || state == PND_FPROMPT || state == PND_PAUSE;
  if (prompt && AnyHiddenByPlayer(engine)) return;
  t.display_mode = DISP_SKIP;
  ResolvePendingPrompt(engine);
}

void StopSkip(SceneContext& engine) {
  // Leaves DISP_SKIP_HELD and the other modes as they are.
  if (engine.text.display_mode == DISP_SKIP) engine.text.display_mode = DISP_NORMAL;
}

void ToggleWindows(SceneContext& engine) {
  TextHandover& t = engine.text;
  if (t.display_mode == DISP_SKIP) {
    t.display_mode = DISP_NORMAL;
    return;
  }
  const uint32_t state = t.wait_state;
  if (state == PND_BACKLOG) return CloseBacklog(engine);
  if (state == PND_BUTTON) return ButtonRightClick(engine);
  if (state != PND_PPROMPT && state != PND_FPROMPT && state != PND_SLCT) return;
  bool hide = false, any = false;
  for (MessageWindow& w : t.windows) {
    if (w.state == kWindowShown) {
      w.state = kWindowHiddenByPlayer;
      hide = any = true;
    } else if (w.state == kWindowHiddenByPlayer) {
      hide = false;
      any = true;
    }
  }
  if (!any) return;
  if (!hide) return ShowWindowsAgain(engine);
  RebuildForHiddenWindows(engine);
  engine.scene.dirty.AddAll();
}

void ShowWindowsAgain(SceneContext& engine) {
  RebuildForShownWindows(engine);
  engine.scene.dirty.AddAll();
  for (MessageWindow& w : engine.text.windows) {
    if (w.state == kWindowHiddenByPlayer) w.state = kWindowShown;
  }
  WindowRef ref = Current(engine);
  if (ref.w && ref.w->state == kWindowShown) RedrawPageText(engine, engine.text.pending_log);
}

std::vector<platform::Rect> ClickableRects(SceneContext& engine) {
  std::vector<platform::Rect> rects;
  const uint32_t state = engine.text.wait_state;
  WindowRef ref = Current(engine);
  if (state == PND_BUTTON) return ScriptButtonRects(engine);
  if (state != PND_PPROMPT && state != PND_FPROMPT && state != PND_SLCT) return rects;
  if (!ref.w || ref.w->state != kWindowShown) return rects;
  if (state == PND_SLCT) {
    for (int i = 0; i < std::min(engine.text.choice_count, kChoiceSlots); ++i) rects.push_back(ChoiceRect(engine, i));
  }
  for (const WindowButton& b : ref.pics->buttons) {
    const bool in_place = b.word == "automode" || b.word == "startskip";
    if (in_place && b.state != kButtonDisabled && b.picture.Loaded()) rects.push_back(IconRect(*ref.w, b.picture));
  }
  return rects;
}

}  // namespace tul
