// The backlog: the text shown and the choices taken, laid out on the pages of
// the backlog window as they arrive, and the view that shows those pages over
// the scene, with the voices of its entries played again by a click.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "script/text_handover.h"

namespace tul {

struct SceneContext;
struct ScriptState;

struct BacklogEntry {
  platform::Rect rect;  // on its backlog page
  int mode = 0;         // the script's `mode` when it was added
  int page = 0;         // running page number; pages follow each other
  std::string voice;    // played again by a click; empty: none
  std::string text;     // as the text buffer holds it
};

// Entries kept; older ones are dropped first (a page at a time is never torn
// for the view, which only shows the pages still held).
inline constexpr size_t kMaxBacklogEntries = 20000;
inline constexpr uint32_t kBacklogTextColour = 0xFFFF00;
inline constexpr uint32_t kBacklogVoiceColour = 0x00FF00;
inline constexpr uint32_t kBacklogVoiceHoverColour = 0x00FFFF;

struct BacklogState {
  std::deque<BacklogEntry> entries;
  int page_lines = 0;       // lines used on the newest page
  bool page_closed = false;  // the newest entry ended its page
  int read_marked = 0;       // "readal": read text would be marked (drawn alike either way)

  // The view: the page shown (-1 while closed) and the wait state before it opened.
  int current_page = -1;
  uint32_t saved_wait = PND_NONE;
  int hover_entry = -1;
  WindowPicture frame;
  std::string frame_name;
  std::array<WindowPicture, kBacklogButtons> buttons;
  std::array<std::string, kBacklogButtons> button_names;

  bool Open() const { return current_page >= 0; }
};

// Lays `text` out on the backlog's pages as a new entry with the voice of its text.
void AddBacklogEntry(SceneContext& engine, std::string_view text);
void ClearBacklog(SceneContext& engine);

// The wheel's value (its delta in the high word): up opens the view or shows
// the page before; down shows the next, closes the view past the last, and
// with the view closed advances the text.
void BacklogWheel(SceneContext& engine, int64_t value);
// Opens the view on the newest page, when the player may read back now.
void OpenBacklog(SceneContext& engine);
void CloseBacklog(SceneContext& engine);
// The keys inside the view (4 Up, 8 Down, 256 Page Up, 512 Page Down, 1024
// Home, 2048 End); Home also opens it.
void BacklogKey(SceneContext& engine, int key);
// A click inside the view: a backlog button or a voiced entry.
void BacklogClick(SceneContext& engine);
// Tint, frame, the page's entries and the buttons over the presented image.
void DrawBacklogView(SceneContext& engine);
// Tints a rectangle of `image` as the view tints its text area.
void TintBacklogArea(SceneContext& engine, CBuffer& image, const platform::Rect& r);
// The hover look of the buttons and the voiced entries.
void UpdateBacklogHover(SceneContext& engine);

// Attaches "readal".
bool InstallBacklogCommands(ScriptState& state);

}  // namespace tul
