/*
 * Records each shown text as an entry on a numbered page, and draws and steers the view that pages
 * through them. AddBacklogEntry measures a text with EntryLayout and fixes its page and click
 * rectangle; DrawBacklogView runs the same layout with a colour, so both must keep counting lines
 * alike. The shared state is the scene's BacklogState, whose current_page is -1 while the view is
 * closed. Wheel, keys and buttons change pages through ShowPage, which redraws the view.
 * OpenBacklog keeps the wait state it interrupts and CloseBacklog puts it back.
 */
#include "scene/backlog.h"

#include <algorithm>

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "render/blend.h"
#include "scene/buttons.h"
#include "scene/choices.h"
#include "scene/composition.h"
#include "scene/line_break.h"
#include "scene/message_windows.h"
#include "scene/scene_context.h"
#include "scene/window_pictures.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/text_codes.h"
#include "script/variables.h"

namespace tul {
namespace {

constexpr char kOpenName[] = "\x81\x79";   // 【
constexpr char kCloseName[] = "\x81\x7A";  // 】
constexpr uint64_t kPumpStepMs = 15;
constexpr int kOpenPauseSteps = 2;    // 30 ms
constexpr int kButtonPauseSteps = 4;  // 60 ms

int Pitch(const SceneContext& engine, const MessageWindow& w) { return engine.text.font.size + w.line_spacing; }
int Advance(const SceneContext& engine, const MessageWindow& w) { return engine.text.font.char_width + w.char_spacing; }

// Walks the pieces from the front instead of looking at the last bytes, because the second byte of
// a Shift-JIS character can equal a backslash and pass for the start of a code. An empty text
// answers as kEnd.
bool EndsWithCode(std::string_view text, TextCode code) {
  TextCode last = TextCode::kEnd;
  for (size_t i = 0; i < text.size();) {
    const TextPiece piece = ReadTextPiece(text, i);
    if (piece.code == TextCode::kEnd || piece.length == 0) break;
    last = piece.code;
    i += piece.length;
  }
  return last == code;
}

// Lays an entry out from `line` of the backlog window with the line-break rule
// of the text display and the line ends that follow it; draws it in `colour`
// when one is given. Answers the line after it.
class EntryLayout {
 public:
  // Without a colour nothing is drawn, but lines and columns advance as usual, which is how
  // AddBacklogEntry measures. The colour is held by pointer and must outlive the layout.
  EntryLayout(SceneContext& engine, int line, const uint32_t* colour)
      : e_(engine), w_(engine.text.backlog_window), line_(line), colour_(colour) {}

  int Run(std::string_view text, int mode) {
    const int per_line = std::max(w_.chars_per_line, 1);
    for (size_t i = 0; i < text.size();) {
      const TextPiece piece = ReadTextPiece(text, i);
      if (piece.code == TextCode::kEnd || piece.length == 0) break;
      switch (piece.code) {
        case TextCode::kSpeaker:
          Name(piece.operand, per_line);
          break;
        case TextCode::kNewLine:
          NewLine();
          break;
        case TextCode::kUnknown:
          i = text.size();  // the text display ends there too
          continue;
        // Put has already counted the character, so the break rule sees the new column together
        // with the text that follows. The `continue` is needed because `i` has moved on by the
        // character's length here.
        case TextCode::kCharacter: {
          const size_t len = CharLengthAt(text, i);
          Put(text.substr(i, len));
          i += len;
          if (BreaksAfter(column_, per_line, i < text.size() ? text.substr(i) : std::string_view())) NewLine();
          continue;
        }
        default:
          break;  // voices, prompts and variables are not shown
      }
      i += piece.length;
    }
    // A text ending in the immediate code gets no blank line after it: an open line is finished,
    // and the next entry starts directly below.
    if (EndsWithCode(text, TextCode::kImmediate)) {
      if (column_ > 0) NewLine();
      return line_;
    }
    // Two line ends after the entry (one in mode 2); a new line the text ends with is one of them.
    const int ends = (mode == 2 ? 1 : 2) - (column_ == 0 && EndsWithCode(text, TextCode::kNewLine) ? 1 : 0);
    for (int k = 0; k < ends; ++k) NewLine();
    return line_;
  }

 private:
  // Lines outside the page are skipped, so an entry taller than the page is cut off at the bottom.
  // The column moves even then, to keep the measured and drawn layouts equal.
  void Put(std::string_view ch) {
    if (colour_ && line_ >= 0 && line_ < std::max(w_.lines_per_page, 1)) {
      DrawOutlinedGlyph(e_, ch, w_.x + w_.origin_x + column_ * Advance(e_, w_), w_.y + w_.origin_y + line_ * Pitch(e_, w_),
                        *colour_, 0);
    }
    ++column_;
  }
  // Names wrap at the plain width, without the line-break rule, and the text after them starts on
  // a new line. With 10 characters per line, a name of 8 fills the line with its brackets; the
  // wrap leaves column 0, so no second line end follows.
  void Name(std::string_view name, int per_line) {
    const std::string bracketed = kOpenName + std::string(name) + kCloseName;
    for (size_t i = 0; i < bracketed.size(); i += CharLengthAt(bracketed, i)) {
      Put(std::string_view(bracketed).substr(i, CharLengthAt(bracketed, i)));
      if (column_ >= per_line) NewLine();
    }
    if (column_ > 0) NewLine();
  }
  void NewLine() {
    column_ = 0;
    ++line_;
  }

  SceneContext& e_;
  const MessageWindow& w_;
  int line_ = 0;
  int column_ = 0;
  const uint32_t* colour_;
};

// The voice that goes with a text: the last "cvon", or a voice code in the
// text itself with the "cv" prefix.
std::string VoiceOf(SceneContext& engine, std::string_view text) {
  // The pending name is taken out as it is used, so it cannot be attached to the next entry as
  // well. It wins over a voice code in the text, of which only the first counts.
  std::string voice = std::move(engine.sound.pending_voice_name);
  engine.sound.pending_voice_name.clear();
  if (!voice.empty()) return voice;
  for (size_t i = 0; i < text.size();) {
    const TextPiece piece = ReadTextPiece(text, i);
    if (piece.code == TextCode::kEnd || piece.length == 0) break;
    if (piece.code == TextCode::kVoice) {
      const ScriptNode* cv = FindGlobal(engine.script, "cv");
      return (cv ? cv->text : std::string()) + std::string(piece.operand);
    }
    i += piece.length;
  }
  return {};
}

BacklogState& Log(SceneContext& engine) { return engine.scene.backlog; }

// The first entry of a page, or the end.
size_t PageStart(const BacklogState& b, int page) {
  // The binary search relies on entries sorted by page, which AddBacklogEntry keeps by reusing the
  // last page number or adding one. If the page is not held, the result may belong to a later
  // page, so callers compare the page of each entry.
  return static_cast<size_t>(std::lower_bound(b.entries.begin(), b.entries.end(), page,
                                              [](const BacklogEntry& e, int p) { return e.page < p; }) -
                             b.entries.begin());
}

// Page numbers are not renumbered when old entries are dropped, so the first page held can be
// above 0.
int FirstPage(const BacklogState& b) { return b.entries.empty() ? 0 : b.entries.front().page; }
int LastPage(const BacklogState& b) { return b.entries.empty() ? 0 : b.entries.back().page; }

// Keeps the message pump running while it waits, so the backlog's state may have changed when it
// returns. A false from the pump ends the whole pause, not just the current step.
void PumpPause(SceneContext& engine, int steps) {
  for (int i = 0; i < steps; ++i) {
    const uint64_t start = engine.Now();
    while (engine.Now() - start < kPumpStepMs) {
      if (!engine.pump->PumpAndPace()) return;
    }
  }
}

platform::Rect ViewRect(const SceneContext& engine) {
  const MessageWindow& w = engine.text.backlog_window;
  return {w.x, w.y, w.width, w.height};
}

// Loads a picture of the view when its name changed; an empty name unloads it.
void LoadNamed(SceneContext& engine, WindowPicture& pic, std::string& loaded_name, const std::string& name, int cells) {
  if (name == loaded_name) return;
  // Noted before loading, so a picture that fails to load is not tried again until its name
  // changes.
  loaded_name = name;
  FreeWindowPicture(pic);
  pic = WindowPicture{};
  if (!name.empty()) LoadWindowPicture(engine, pic, name, cells);
}

void LoadViewPictures(SceneContext& engine) {
  BacklogState& b = Log(engine);
  TextHandover& t = engine.text;
  // Positions are set after LoadNamed because a reload resets the whole picture. They are copied
  // even when the name is unchanged, so moved pictures are right at the next opening.
  LoadNamed(engine, b.frame, b.frame_name, t.backlog_frame, 1);
  b.frame.x = t.backlog_frame_x;
  b.frame.y = t.backlog_frame_y;
  for (size_t i = 0; i < kBacklogButtons; ++i) {
    // The three cells are used as 0 at rest, 1 under the mouse and 2 pressed.
    LoadNamed(engine, b.buttons[i], b.button_names[i], t.backlog_buttons[i].picture, 3);
    b.buttons[i].x = t.backlog_buttons[i].x;
    b.buttons[i].y = t.backlog_buttons[i].y;
  }
}

platform::Rect ButtonRect(const SceneContext& engine, const WindowPicture& pic) {
  const MessageWindow& w = engine.text.backlog_window;
  return {w.x + pic.x, w.y + pic.y, pic.image.Width(), pic.CellHeight()};
}

int BacklogButtonUnderMouse(SceneContext& engine) {
  const platform::Point p = engine.keys.Cursor();
  BacklogState& b = Log(engine);
  for (int i = 0; i < kBacklogButtons; ++i) {
    const WindowPicture& pic = b.buttons[static_cast<size_t>(i)];
    if (pic.Loaded() && platform::Contains(ButtonRect(engine, pic), p)) return i;
  }
  return -1;
}

// Rectangles on different pages overlap, since every page starts at the same top; only the shown
// page is searched. The answer indexes the whole entry list, not the page.
int EntryUnderMouse(SceneContext& engine) {
  BacklogState& b = Log(engine);
  if (!b.Open()) return -1;
  const platform::Point p = engine.keys.Cursor();
  for (size_t i = PageStart(b, b.current_page); i < b.entries.size() && b.entries[i].page == b.current_page; ++i) {
    if (platform::Contains(b.entries[i].rect, p)) return static_cast<int>(i);
  }
  return -1;
}

void DrawBacklogButton(SceneContext& engine, int index, int cell) {
  WindowPicture& pic = Log(engine).buttons[static_cast<size_t>(index)];
  if (!pic.Loaded()) return;
  // Stored so that a later DrawBacklogView repaints the button with the same look.
  pic.cell = cell;
  const platform::Rect r = ButtonRect(engine, pic);
  DrawButtonCell(engine, pic, r.x, r.y, cell, kPresentedImage, kSceneImage);
  engine.scene.dirty.Add(r.x, r.y, r.w, r.h);
}

// Setting current_page is what makes the view count as open, so the entry list must not be empty
// here. With pages 3 to 7 held, a request for 9 shows 7. The hovered entry is found after the page
// is set and before the drawing that colours it.
void ShowPage(SceneContext& engine, int page) {
  BacklogState& b = Log(engine);
  b.current_page = std::clamp(page, FirstPage(b), LastPage(b));
  b.hover_entry = EntryUnderMouse(engine);
  DrawBacklogView(engine);
}

void NextPage(SceneContext& engine) {
  BacklogState& b = Log(engine);
  if (b.current_page >= LastPage(b)) return CloseBacklog(engine);
  ShowPage(engine, b.current_page + 1);
}

void PreviousPage(SceneContext& engine) {
  BacklogState& b = Log(engine);
  if (b.current_page > FirstPage(b)) ShowPage(engine, b.current_page - 1);
}

// PND_BACKLOG is among the accepted states so that OpenBacklog, called while the view is open,
// gets far enough to turn to the page before.
bool MayOpen(SceneContext& engine) {
  const MessageWindow* w = engine.text.CurrentWindow();
  if (!w || w->state != kWindowShown) return false;
  const uint32_t s = engine.text.wait_state;
  return s == PND_PPROMPT || s == PND_FPROMPT || s == PND_SLCT || s == PND_BACKLOG;
}

void CmdReadal(ScriptContext& script, ExecContext&, Cursor&) {
  SceneOf(script).scene.backlog.read_marked = ArgInt(script, 0) != 0 ? 1 : 0;
}

}  // namespace

void AddBacklogEntry(SceneContext& engine, std::string_view text) {
  BacklogState& b = Log(engine);
  const MessageWindow& w = engine.text.backlog_window;
  BacklogEntry entry;
  entry.mode = engine.script.mode;
  entry.text = std::string(text);
  entry.voice = VoiceOf(engine, text);
  const int lines = EntryLayout(engine, 0, nullptr).Run(text, entry.mode);
  if (!b.entries.empty()) {
    BacklogEntry& last = b.entries.back();
    // With 10 lines per page and 8 used, an entry of 3 lines makes 11 and goes to the next page. A
    // change of mode also starts a new page.
    const bool full = b.page_closed || last.mode != entry.mode || b.page_lines + lines > std::max(w.lines_per_page, 1);
    entry.page = last.page;
    if (full && b.page_lines > 0) {
      // The added code draws nothing, and as this entry is the last on its page, any change to its
      // trailing line ends moves no other entry.
      if (!EndsWithCode(last.text, TextCode::kFullPrompt)) last.text += "\\f";
      ++entry.page;
      b.page_lines = 0;
    }
  }
  const int pitch = Pitch(engine, w);
  // Uses page_lines before this entry is added to it: with 4 lines used and a pitch of 30, the
  // entry starts 120 below the text origin. The height includes the trailing blank lines, so a
  // click there still hits the entry.
  entry.rect = {w.x + w.origin_x, w.y + w.origin_y + b.page_lines * pitch, Advance(engine, w) * w.chars_per_line,
                lines * pitch};
  b.page_lines += lines;
  b.page_closed = EndsWithCode(text, TextCode::kFullPrompt);
  b.entries.push_back(std::move(entry));
  // The oldest entries go first; the view holds on to the page it shows.
  while (b.entries.size() > kMaxBacklogEntries && (!b.Open() || b.entries.front().page < b.current_page)) {
    b.entries.pop_front();
  }
}

// With no entries left, the next one added starts again on page 0.
void ClearBacklog(SceneContext& engine) {
  BacklogState& b = Log(engine);
  b.entries.clear();
  b.page_lines = 0;
  b.page_closed = false;
}

void OpenBacklog(SceneContext& engine) {
  BacklogState& b = Log(engine);
  if (!MayOpen(engine) || b.entries.empty()) return;
  if (b.Open()) return PreviousPage(engine);
  // Must be read before HoldWait puts PND_BACKLOG in its place; CloseBacklog returns to this
  // state.
  b.saved_wait = engine.text.wait_state;
  HoldWait(engine, PND_BACKLOG);
  RebuildForHiddenWindows(engine);
  engine.scene.dirty.AddAll();
  LoadViewPictures(engine);
  // Pictures stay loaded between openings, so a button pressed to close the view would otherwise
  // reappear pressed.
  for (WindowPicture& pic : b.buttons) pic.cell = 0;
  ShowPage(engine, LastPage(b));
  PumpPause(engine, kOpenPauseSteps);
}

void CloseBacklog(SceneContext& engine) {
  BacklogState& b = Log(engine);
  if (!b.Open()) return;
  // Marked closed first, so that any backlog drawing or hover update during the rebuild below
  // returns at once.
  b.current_page = -1;
  b.hover_entry = -1;
  engine.text.wait_state = b.saved_wait;
  RebuildForShownWindows(engine);
  RedrawPageText(engine, engine.text.pending_log);
  engine.scene.dirty.AddAll();
  // Tests the restored wait state, so it has to follow the assignment from saved_wait.
  if (engine.text.wait_state == PND_SLCT) PointAtChoice(engine);
  StopEffect(engine, kChannelVoice);
}

void BacklogWheel(SceneContext& engine, int64_t value) {
  // The cast to 16 bits keeps the sign: 0xFF880000 gives 0xFF88, which is -120 and means down.
  // Without it the value would be 65416 and count as up.
  const int delta = static_cast<int16_t>(static_cast<uint32_t>(value) >> 16);
  if (delta > 0) return OpenBacklog(engine);
  if (delta == 0) return;
  if (Log(engine).Open()) return NextPage(engine);
  AdvanceRequest(engine, 0);
}

void BacklogKey(SceneContext& engine, int key) {
  BacklogState& b = Log(engine);
  if (!b.Open()) {
    if (key == 1024) OpenBacklog(engine);
    return;
  }
  switch (key) {
    case 4:
    case 256: return PreviousPage(engine);
    case 8:
    case 512: return NextPage(engine);
    // Home goes to the oldest page held here, whereas with the view closed it opens on the newest.
    case 1024: return ShowPage(engine, FirstPage(b));
    case 2048: return ShowPage(engine, LastPage(b));
    default: return;
  }
}

void BacklogClick(SceneContext& engine) {
  BacklogState& b = Log(engine);
  if (!b.Open()) return;
  if (const int button = BacklogButtonUnderMouse(engine); button >= 0) {
    DrawBacklogButton(engine, button, 2);
    PumpPause(engine, kButtonPauseSteps);
    // Messages handled during the pause may have closed the view, and the cases below expect it
    // open; key 1024 would even open it again.
    if (!b.Open()) return;
    switch (button) {
      case 0: return PreviousPage(engine);
      case 1: return NextPage(engine);
      case 2: return BacklogKey(engine, 1024);
      case 3: return BacklogKey(engine, 2048);
      default: return CloseBacklog(engine);
    }
  }
  // Reached only when no button was hit, so a button lying over an entry takes the click.
  if (const int entry = EntryUnderMouse(engine); entry >= 0) {
    const std::string& voice = b.entries[static_cast<size_t>(entry)].voice;
    if (!voice.empty()) PlaySoundFile(engine, 1, voice, "cv", 0);
  }
}

void DrawBacklogView(SceneContext& engine) {
  BacklogState& b = Log(engine);
  if (!b.Open()) return;
  const MessageWindow& w = engine.text.backlog_window;
  const platform::Rect view = ViewRect(engine);
  // The scene has to be put back before the tint, which shifts the pixels it finds; repeated
  // redraws would otherwise tint the area further each time.
  RestoreFromScene(engine, view);
  TintBacklogArea(engine, engine.scene.Presented(), {w.x + w.area_x, w.y + w.area_y, w.area_width, w.area_height});
  if (b.frame.Loaded()) DrawWindowPicture(engine.scene.Presented(), b.frame, w.x + b.frame.x, w.y + b.frame.y, 0, 255);
  int line = 0;
  for (size_t i = PageStart(b, b.current_page); i < b.entries.size() && b.entries[i].page == b.current_page; ++i) {
    const BacklogEntry& e = b.entries[i];
    const uint32_t colour = e.voice.empty()                         ? kBacklogTextColour
                            : static_cast<int>(i) == b.hover_entry ? kBacklogVoiceHoverColour
                                                                   : kBacklogVoiceColour;
    // Each entry starts on the line where the one before ended, the same sum that page_lines kept
    // when the rectangles were fixed.
    line = EntryLayout(engine, line, &colour).Run(e.text, e.mode);
  }
  for (int i = 0; i < kBacklogButtons; ++i) DrawBacklogButton(engine, i, b.buttons[static_cast<size_t>(i)].cell);
  engine.scene.dirty.Add(view.x, view.y, view.w, view.h);
}

void TintBacklogArea(SceneContext& engine, CBuffer& image, const platform::Rect& r) {
  const MessageWindow& w = engine.text.backlog_window;
  const int t = w.tint_percent;
  // Each channel drops by a share of its distance from 255: a value of 55 at 50 percent gives
  // -(200) * 50 / 100 = -100. A value of 255 or a tint of 0 leaves the channel as it is.
  auto loss = [t](uint8_t c) { return -(255 - c) * t / 100; };
  // The area colour is kept red, green, blue.
  ShiftChannels(image, r.x, r.y, r.w, r.h, loss(w.area_color[2]), loss(w.area_color[1]), loss(w.area_color[0]));
}

void UpdateBacklogHover(SceneContext& engine) {
  BacklogState& b = Log(engine);
  if (engine.text.wait_state != PND_BACKLOG || !b.Open()) return;
  const int hover = BacklogButtonUnderMouse(engine);
  for (int i = 0; i < kBacklogButtons; ++i) {
    const int cell = i == hover ? 1 : 0;
    // A pressed button has cell 2, which matches neither look, so the first update after a click
    // redraws it.
    if (b.buttons[static_cast<size_t>(i)].cell != cell) DrawBacklogButton(engine, i, cell);
  }
  int entry = EntryUnderMouse(engine);
  // Entries without a voice count as no hover, so moving among them does not redraw the view.
  if (entry >= 0 && b.entries[static_cast<size_t>(entry)].voice.empty()) entry = -1;
  if (entry != b.hover_entry) {
    b.hover_entry = entry;
    DrawBacklogView(engine);
  }
}

bool InstallBacklogCommands(ScriptState& state) {
  static constexpr CommandRow kRows[] = {{"readal", 209, CmdReadal}};
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
