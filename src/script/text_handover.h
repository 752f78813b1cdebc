// What the interpreter hands to the message windows and the choice display:
// the prepared text, the effect queue, the shared wait state and display mode,
// and the window records the interpreter lays text and choices out in.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "render/buffer.h"
#include "resources/picture_decode.h"

namespace tul {

// The shared wait state: the script runs only while it is PND_NONE.
enum WaitStateValue : uint32_t {
  PND_NONE = 0,
  PND_FADE = 0x1,
  PND_TIMER = 0x2,
  PND_PAUSE = 0x4,
  PND_PPROMPT = 0x8,
  PND_FPROMPT = 0x10,
  PND_SLCT = 0x20,
  PND_BUTTON = 0x40,
  PND_TEXT = 0x80,
  PND_MOVIE = 0x1000,
  PND_SOUNDFADE = 0x2000,
  PND_BACKLOG = 0x80000000u,
};

enum DisplayModeValue : int {
  DISP_NOSKIP = 0,
  DISP_NORMAL = 1,
  DISP_REVEAL = 2,
  DISP_SKIP_HELD = 4,
  DISP_SKIP = 8,
};

constexpr bool IsSkipping(int display_mode) {
  return display_mode == DISP_SKIP_HELD || display_mode == DISP_SKIP;
}

enum EffectTaskKind : int {
  TASK_CLEAR_TEXT = 1,
  TASK_CLEAR_TEXT_QUIET = 2,
  TASK_CUT = 5,  // a transition that shows the new scene at once
  TASK_TEXT = 75,
};

// One record of the effect queue: its kind and ten parameters whose meaning
// the kind gives (transitions: rectangle, duration, start time), and for the
// text tasks the window they act on.
struct EffectTask {
  int kind = 0;
  int window = -1;
  std::array<int32_t, 10> p{};
};

constexpr int kEffectRecords = 8;

// The pending screen tasks: record 0 is the running transition or text task,
// records 1-7 hold the parallel tasks (sprite moves registered for a later
// play).
struct EffectQueue {
  std::array<EffectTask, kEffectRecords> records{};

  int HeadKind() const { return records[0].kind; }
  EffectTask& Head() { return records[0]; }
  const EffectTask& Head() const { return records[0]; }
  bool Empty() const { return HeadKind() == 0; }
  // Record 0 becomes `task`; every other record is cleared.
  void SetTransition(const EffectTask& task) {
    records[0] = task;
    for (size_t i = 1; i < records.size(); ++i) records[i].kind = 0;
  }
  // The first free record from 1 on takes `task`; false (dropped) when all are busy.
  bool AddParallelTask(const EffectTask& task) {
    for (size_t i = 1; i < records.size(); ++i) {
      if (records[i].kind != 0) continue;
      records[i] = task;
      return true;
    }
    return false;
  }
  // A follow-up task queued behind what runs: the first free record.
  void Append(const EffectTask& task) {
    for (EffectTask& r : records) {
      if (r.kind != 0) continue;
      r = task;
      return;
    }
  }
  // The head is done: every record takes the kind, window and first eight
  // parameters of the one after it; the last record is cleared.
  void PopHead() {
    for (size_t i = 0; i + 1 < records.size(); ++i) {
      const EffectTask& next = records[i + 1];
      records[i].kind = next.kind;
      records[i].window = next.window;
      std::copy_n(next.p.begin(), 8, records[i].p.begin());
    }
    records.back() = EffectTask{};
  }
  void Clear() { records.fill(EffectTask{}); }
};

// A picture of a message window: the loaded record (its name is what a save
// keeps) and its pixels as a 32-bit image of stacked cells.
struct WindowPicture {
  PictureRecord record;
  CBuffer image;
  bool opaque = false;  // true colour without alpha: copied, or blended at a constant opacity
  int x = 0, y = 0;     // relative to the window
  int cells = 1;
  int cell = 0;

  bool Loaded() const { return !image.Empty(); }
  int CellHeight() const { return cells > 0 ? image.Height() / cells : image.Height(); }
};

struct WindowButton {
  WindowPicture picture;  // normal, highlighted and pressed cells
  std::string word;       // what a click does
  int state = 0;          // 3: disabled
  int shown_cell = 0;
  WindowPicture overlay;  // drawn over the window while the button is shown
};

enum : int { kButtonDisabled = 3 };

// The picture part of a message window record.
struct WindowPictures {
  WindowPicture frame;
  WindowPicture fp_icon;
  bool fp_follows_cursor = false;
  WindowPicture pp_icon;
  std::vector<WindowButton> buttons;
};

enum WindowState : uint8_t { kWindowHiddenByPlayer = 0, kWindowShown = 1, kWindowHiddenByScript = 2 };

// One message window: its layout and state (which the interpreter lays text
// and choices out in) and its pictures (which the message windows draw).
struct MessageWindow {
  int16_t x = 0, y = 0, width = 0, height = 0;
  int8_t tint_percent = 0;
  uint8_t state = kWindowHiddenByScript;
  int16_t cursor_x = 0, cursor_y = 0;
  int column = 0;
  int line = 0;
  int char_spacing = 0;
  int line_spacing = 0;
  int chars_per_line = 0;
  int lines_per_page = 0;
  int16_t origin_x = 0, origin_y = 0;
  std::array<uint8_t, 3> area_color{};
  int16_t area_x = 0, area_y = 0, area_width = 0, area_height = 0;
  uint8_t area_opacity = 0;
  WindowPictures pictures;

  void CursorToOrigin() {
    cursor_x = origin_x;
    cursor_y = origin_y;
    column = 0;
    line = 0;
  }
};

constexpr size_t kTextBufferBytes = 65536;
constexpr size_t kSpeakerNameBytes = 255;
constexpr int kChoiceSlots = 15;
constexpr size_t kChoiceTextBytes = 255;
constexpr int kBacklogButtons = 5;

struct ChoiceSlot {
  int16_t x = 0, y = 0, width = 0, height = 0;
  int32_t work0 = 0, work1 = 0;
  std::string text;  // at most kChoiceTextBytes bytes
};

struct BacklogButton {
  std::string picture;
  int x = 0, y = 0;
  int state = 0;
};

// The current font as the text renderer reports it.
struct FontMetrics {
  int size = 0;
  int char_width = 0;
  uint32_t text_color = 0;
  uint32_t outline = 0;  // width << 24 | colour
};

struct TextHandover {
  uint32_t wait_state = PND_NONE;
  int display_mode = DISP_NORMAL;

  // The prepared text line (at most kTextBufferBytes - 1 bytes) and, for
  // commands with their own argument syntax, their argument text.
  std::string text_buffer;
  // The text display's place in the line: the next byte to show and the first
  // byte not yet copied to the page's log. A new text line sets both to 0.
  size_t display_cursor = 0;
  size_t log_start = 0;
  // Text already shown on the current page.
  std::string pending_log;
  std::string speaker_name;
  EffectQueue effects;
  int char_count = 0;    // displayable characters of the last text, for auto mode
  int text_window = -1;  // window the text goes to
  // Set when a name or a choice opened the window; the text display clears
  // it once it has redrawn the window.
  bool window_redraw_requested = false;

  std::vector<MessageWindow> windows;
  int current_window = -1;
  FontMetrics font;

  std::array<ChoiceSlot, kChoiceSlots> choices{};
  int choice_count = 0;
  int choice_selected = -1;

  std::string backlog_voice;  // voice name of the text being shown
  MessageWindow backlog_window;
  int backlog_mode = 0;
  std::string backlog_frame;
  int backlog_frame_x = 0, backlog_frame_y = 0;
  std::array<BacklogButton, kBacklogButtons> backlog_buttons{};

  bool screen_changed = false;  // a scene command changed the picture since the last effect
  bool screen_covered = false;
  bool full_redraw = false;     // the whole screen must be redrawn (cleared by the presentation)

  MessageWindow* CurrentWindow() {
    if (current_window < 0 || static_cast<size_t>(current_window) >= windows.size()) return nullptr;
    return &windows[static_cast<size_t>(current_window)];
  }
};

// Backlog window defaults of a fresh engine.
void ResetBacklogWindow(TextHandover& text);
// The display cursor and log start back to the buffer's start.
inline void ResetTextCursors(TextHandover& text) { text.display_cursor = text.log_start = 0; }

// The prepared line goes to the text display of the current window: its
// cursors at the start, the text task alone at the head of the queue, the
// script waiting for it.
inline void HandOverLine(TextHandover& text) {
  text.text_window = text.current_window;
  ResetTextCursors(text);
  text.effects.SetTransition(EffectTask{TASK_TEXT});
  text.wait_state = PND_TEXT;
}

}  // namespace tul
