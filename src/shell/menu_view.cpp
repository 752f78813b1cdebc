/*
 * Lays out, paints and runs the window's menu: a strip of column titles with a drop-down list
 * under the open one. Painting and hit-testing take their rectangles from the same layout routine,
 * so the entry drawn under the cursor is the entry that is hit. PollMenu decides whether Alt, the
 * top edge in full screen or a press on the strip opens the menu; RunMenuLoop then holds the game
 * in a session drawn over a copy of the presented picture. The session only returns a command id,
 * which runs after the picture, the strip and the movie are back.
 */
#include "shell/menu_view.h"

#include <algorithm>

#include "render/blend.h"
#include "render/message_box_painter.h"
#include "shell/engine.h"
#include "shell/main_loop.h"
#include "shell/menu_commands.h"

namespace tul {

using platform::Message;
using platform::Point;
using platform::Rect;

namespace {

constexpr int kTextHeight = 16;
constexpr int kColumnPad = 12;
constexpr int kItemHeight = 26;
constexpr int kSeparator = 9;
// Kept free left of each item's text, ticked or not, so that the texts line up; the tick is 12
// pixels wide and starts 8 pixels in.
constexpr int kCheckRoom = 28;
constexpr int kDropDownMinWidth = 180;
constexpr uint32_t kStripFace = 0x00F0F0F0;
constexpr uint32_t kStripLine = 0x00C8C8C8;
constexpr uint32_t kLit = 0x00F7E1CC;
constexpr uint32_t kLitEdge = 0x00D77800;
constexpr uint32_t kInk = 0x00202020;
constexpr uint32_t kGreyInk = 0x00A0A0A0;
constexpr uint32_t kEdge = 0x00808080;
// Rows of the picture's top that open the strip in full screen when the cursor rests there.
constexpr int kFullScreenEdge = 2;

// Only the first wrapped line is measured; text that yields no line counts as 0 wide.
int Extent(const CAntiFont& font, std::string_view sjis) {
  const auto lines = WrapMessageText(font, sjis, platform::kScreenWidth, 1);
  return lines.empty() ? 0 : lines[0].extent;
}

void DrawCheck(CBuffer& target, int x, int y, uint32_t colour) {
  // A tick of two strokes, 2 pixels thick.
  for (int i = 0; i < 4; ++i) FillColour(target, x + i, y + 4 + i, 2, 2, colour);
  for (int i = 0; i < 7; ++i) FillColour(target, x + 4 + i, y + 7 - i, 2, 2, colour);
}

// Rectangle i must belong to item i, so g has to be laid out for the column whose items are
// passed. Separators do not match; grey items do, so they light up although Choose refuses them.
int ItemAt(const MenuGeometry& g, const std::vector<MenuItem>& items, Point p) {
  for (size_t i = 0; i < g.items.size(); ++i) {
    if (items[i].id != 0 && platform::Contains(g.items[i], p)) return static_cast<int>(i);
  }
  return -1;
}

int ColumnAt(const MenuGeometry& g, Point strip_point) {
  for (size_t i = 0; i < g.columns.size(); ++i) {
    if (platform::Contains(g.columns[i], strip_point)) return static_cast<int>(i);
  }
  return -1;
}

// The next item from `from` in direction `step` that is not a separator.
int NextItem(const std::vector<MenuItem>& items, int from, int step) {
  const int n = static_cast<int>(items.size());
  // Each entry is tried at most once: a list of nothing but separators gives -1, and an empty one
  // never reaches the modulo.
  for (int k = 1; k <= n; ++k) {
    // Adding n keeps the index from going negative: with 4 items, from 0 and step -1 give (-1 + 4)
    // % 4 = 3, the last; from -1 and step 1 give 0, the first.
    const int i = ((from + step * k) % n + n) % n;
    if (items[static_cast<size_t>(i)].id != 0) return i;
  }
  return -1;
}

// Built on first use and kept in the engine, so the strip and later sessions share one painter and
// its font.
CMenuPainter& Painter(Engine& e) {
  if (!e.menu_painter) e.menu_painter = std::make_unique<CMenuPainter>(e.host);
  return *e.menu_painter;
}

}  // namespace

CMenuPainter::CMenuPainter(platform::Host& host) : font_(host) {}

// Layout calls this first and both paint methods begin with Layout, so the font is set before a
// string is measured or drawn.
void CMenuPainter::UseFont() {
  FontDesc d;
  d.height = kTextHeight;
  d.face = std::string(platform::kDefaultFaceSjis);
  font_.SetFont(d);
}

// The drop-down's y starts at 0; callers add the offset that puts it into the picture. An
// open_column out of range is allowed and gives the titles alone, with no items.
MenuGeometry CMenuPainter::Layout(const std::vector<MenuColumn>& menu, int open_column) {
  UseFont();
  MenuGeometry g;
  int x = 4;
  for (const MenuColumn& column : menu) {
    const int w = Extent(font_, column.title_sjis) + 2 * kColumnPad;
    g.columns.push_back(Rect{x, 0, w, kMenuStripHeight});
    x += w;
  }
  if (open_column < 0 || open_column >= static_cast<int>(menu.size())) return g;
  const MenuColumn& column = menu[static_cast<size_t>(open_column)];
  int width = kDropDownMinWidth;
  // The widest text decides: 150 pixels need 150 + 28 + 24 = 202, while 100 would need 152 and get
  // the minimum of 180.
  for (const MenuItem& item : column.items) width = std::max(width, Extent(font_, item.text_sjis) + kCheckRoom + 2 * kColumnPad);
  int y = 2;
  // Three items and a separator end at y = 2 + 3 * 26 + 9 = 89; two more pixels of margin make the
  // box 91 high.
  for (const MenuItem& item : column.items) {
    const int h = item.id == 0 ? kSeparator : kItemHeight;
    g.items.push_back(Rect{g.columns[static_cast<size_t>(open_column)].x + 2, y, width - 4, h});
    y += h;
  }
  g.drop_down = Rect{g.columns[static_cast<size_t>(open_column)].x, 0, width, y + 2};
  return g;
}

void CMenuPainter::PaintStrip(CBuffer& target, const std::vector<MenuColumn>& menu, int open_column) {
  const MenuGeometry g = Layout(menu, -1);
  FillColour(target, 0, 0, target.Width(), kMenuStripHeight, kStripFace);
  FillColour(target, 0, kMenuStripHeight - 1, target.Width(), 1, kStripLine);
  for (size_t i = 0; i < menu.size(); ++i) {
    const Rect& r = g.columns[i];
    if (static_cast<int>(i) == open_column) FillColour(target, r.x, r.y + 1, r.w, r.h - 2, kLit);
    const std::string& title = menu[i].title_sjis;
    font_.DrawString(title, target, r.x + kColumnPad, (kMenuStripHeight - font_.GlyphHeight()) / 2, kInk,
                     static_cast<int>(title.size()), false);
  }
}

void CMenuPainter::PaintDropDown(CBuffer& target, const std::vector<MenuColumn>& menu, int open_column, int hovered,
                                 int top) {
  const MenuGeometry g = Layout(menu, open_column);
  // Layout also leaves the items empty when no column is open, so past this test open_column is a
  // valid index.
  if (g.items.empty()) return;
  const Rect& box = g.drop_down;
  FillColour(target, box.x, top + box.y, box.w, box.h, kEdge);
  FillColour(target, box.x + 1, top + box.y + 1, box.w - 2, box.h - 2, kStripFace);
  const auto& items = menu[static_cast<size_t>(open_column)].items;
  for (size_t i = 0; i < items.size(); ++i) {
    const Rect r{g.items[i].x, g.items[i].y + top, g.items[i].w, g.items[i].h};
    const MenuItem& item = items[i];
    if (item.id == 0) {
      FillColour(target, r.x + 4, r.y + r.h / 2, r.w - 8, 1, kStripLine);
      continue;
    }
    if (static_cast<int>(i) == hovered) {
      FillColour(target, r.x, r.y, r.w, r.h, kLitEdge);
      FillColour(target, r.x + 1, r.y + 1, r.w - 2, r.h - 2, kLit);
    }
    const uint32_t ink = item.grey ? kGreyInk : kInk;
    if (item.checked) DrawCheck(target, r.x + 8, r.y + (r.h - 12) / 2, ink);
    font_.DrawString(item.text_sjis, target, r.x + kCheckRoom, r.y + (r.h - font_.GlyphHeight()) / 2, ink,
                     static_cast<int>(item.text_sjis.size()), false);
  }
}

// Windowed mode only: in full screen a session paints the strip into the picture itself. No column
// is lit here, so the call also clears the highlight a session left.
void ShowMenuStrip(Engine& e) {
  if (e.settings.screen_mode != 0) return;
  CBuffer strip;
  if (strip.Create(kBufferHeap, platform::kScreenWidth, kMenuStripHeight, nullptr) != 0) return;
  Painter(e).PaintStrip(strip, BuildMenu(e.menu, MenuStateOf(e)), -1);
  e.host.SetMenuStrip(strip.Pixels(), kMenuStripHeight);
}

namespace {

// One menu session: what is open and lit, drawn over a copy of the picture.
class MenuLoop {
 public:
  MenuLoop(Engine& e, int column) : e_(e), column_(column), windowed_(e.settings.screen_mode == 0) {}

  int Run() {
    const CBuffer& shown = e_.scene.Presented();
    // The buffers come before any change to the screen or the movie, so a failure returns 0 with
    // nothing to undo.
    if (shown.Empty() || base_.Create(kBufferHeap, platform::kScreenWidth, platform::kScreenHeight, nullptr) != 0 ||
        frame_.Create(kBufferHeap, platform::kScreenWidth, platform::kScreenHeight, nullptr) != 0) {
      return 0;
    }
    // base_ stays free of the menu: each Draw starts from it, which wipes the old list and
    // highlight, and the session ends by presenting it.
    CopyRect(base_, 0, 0, platform::kScreenWidth, platform::kScreenHeight, shown, 0, 0);
    e_.presenter->PauseMovieUnder(base_);
    opened_by_hover_ = column_ < 0 && !windowed_ && !e_.menu_shown;
    // The press that opened the menu is over once it is let go.
    was_down_ = e_.host.IsMouseButtonDown(0);
    Draw();
    while (open_ && !e_.host.StopRequested()) {
      // Rebuilt on each pass so that the grey states Choose tests are current; the redraw waits
      // for a change of column or lit item.
      menu_ = BuildMenu(e_.menu, MenuStateOf(e_));
      const int before_column = column_, before_hover = hovered_;
      TakeMessages();
      FollowMouse();
      if (column_ != before_column || hovered_ != before_hover) Draw();
      if (open_) {
        // The wait is kept short because FollowMouse polls the cursor and the button instead of
        // receiving them as messages.
        e_.host.WaitForInput(20);
        e_.host.SleepMs(1);
      }
    }
    // The picture under the menu comes back; held messages go back to the queue.
    e_.host.Present(base_.Pixels(), base_.Stride(), Rect{0, 0, platform::kScreenWidth, platform::kScreenHeight});
    ShowMenuStrip(e_);
    e_.presenter->ResumeMovie();
    // Posted only after the loop: put back during the session, they would be pumped and deferred
    // again and again.
    for (Message& m : deferred_) e_.host.PostMessage(std::move(m));
    return chosen_;
  }

 private:
  // Where the drop-down starts in the picture: a window's strip lies above the picture, the
  // full-screen strip covers its top rows.
  int Top() const { return windowed_ ? 0 : kMenuStripHeight; }
  // Null while no column is open. The pointer leads into menu_ and must not be kept across a
  // rebuild.
  const std::vector<MenuItem>* Items() const {
    return column_ >= 0 && column_ < static_cast<int>(menu_.size()) ? &menu_[static_cast<size_t>(column_)].items : nullptr;
  }

  void Draw() {
    menu_ = BuildMenu(e_.menu, MenuStateOf(e_));
    CMenuPainter& painter = Painter(e_);
    CopyRect(frame_, 0, 0, platform::kScreenWidth, platform::kScreenHeight, base_, 0, 0);
    if (windowed_) {
      CBuffer strip;
      if (strip.Create(kBufferHeap, platform::kScreenWidth, kMenuStripHeight, nullptr) == 0) {
        painter.PaintStrip(strip, menu_, column_);
        e_.host.SetMenuStrip(strip.Pixels(), kMenuStripHeight);
      }
    } else {
      painter.PaintStrip(frame_, menu_, column_);
    }
    if (column_ >= 0) painter.PaintDropDown(frame_, menu_, column_, hovered_, Top());
    e_.host.Present(frame_.Pixels(), frame_.Stride(), Rect{0, 0, platform::kScreenWidth, platform::kScreenHeight});
  }

  // A separator or a grey item leaves the menu open. Otherwise the id is stored and clearing open_
  // ends the session.
  void Choose() {
    const auto* items = Items();
    if (!items || hovered_ < 0) return;
    const MenuItem& item = (*items)[static_cast<size_t>(hovered_)];
    if (item.id == 0 || item.grey) return;
    chosen_ = item.id;
    open_ = false;
  }

  void OpenColumn(int column) {
    const int n = static_cast<int>(menu_.size());
    // Wraps both ways: with two columns, -1 becomes 1 and 2 becomes 0. The lit index belonged to
    // the old column's list, so it is dropped.
    column_ = (column % n + n) % n;
    hovered_ = -1;
  }

  // Key messages are used up here, so the game does not get them; other messages are deferred.
  // Once open_ falls, the remaining ones stay in the host's queue.
  void TakeMessages() {
    Message m;
    while (open_ && e_.host.PumpOne(m)) {
      switch (m.id) {
        case platform::kMsgKeyDown: Key(static_cast<int>(m.wparam)); break;
        case platform::kMsgKeyUp:
          if (m.wparam == platform::kVkEscape) open_ = false;  // the Escape is the menu's
          break;
        case platform::kMsgSysKeyUp: open_ = false; break;
        case platform::kMsgClose:
        case platform::kMsgActivate:
          // Closing the window or leaving it ends the menu; the game then hears of it.
          deferred_.push_back(std::move(m));
          open_ = false;
          break;
        default: deferred_.push_back(std::move(m)); break;
      }
    }
  }

  // With no list open, each handled key except Up opens the first column. With a list but nothing
  // lit, Down starts at the first item and Up at the last.
  void Key(int code) {
    const auto* items = Items();
    switch (code) {
      case platform::kKeyLeft: OpenColumn(column_ < 0 ? 0 : column_ - 1); break;
      case platform::kKeyRight: OpenColumn(column_ + 1); break;
      case platform::kKeyDown:
        if (!items) OpenColumn(0);
        else hovered_ = NextItem(*items, hovered_ < 0 ? -1 : hovered_, 1);
        break;
      case platform::kKeyUp:
        if (items) hovered_ = NextItem(*items, hovered_ < 0 ? 0 : hovered_, -1);
        break;
      case platform::kKeyEnter:
      case platform::kKeyKpEnter:
      case platform::kKeySpace:
        if (!items) OpenColumn(0);
        else Choose();
        break;
      default: break;
    }
  }

  void FollowMouse() {
    if (!open_) return;
    const Point p = e_.host.CursorPos();
    // Strip coordinates: above the picture in a window, its top rows in full screen.
    // In full screen the bar above a letterboxed picture belongs to the strip.
    Point on_strip{p.x, std::max(p.y, 0)};
    const bool over_strip = windowed_ ? e_.host.CursorOnStrip(on_strip) : on_strip.y < kMenuStripHeight;
    MenuGeometry g = Painter(e_).Layout(menu_, column_);
    // Layout's item rectangles become picture coordinates, to match p; the strip's columns are
    // tested with on_strip instead.
    for (Rect& r : g.items) r.y += Top();
    const int strip_column = over_strip ? ColumnAt(g, on_strip) : -1;
    const int item = Items() ? ItemAt(g, *Items(), p) : -1;
    // Only a moved cursor changes the lit item, so a resting mouse does not undo a choice made
    // with the arrow keys.
    if (moved_ || p != last_cursor_) {
      if (item >= 0) hovered_ = item;
      // With a list open, the cursor on another column opens that one.
      if (column_ >= 0 && strip_column >= 0 && strip_column != column_) OpenColumn(strip_column);
    }
    moved_ = false;
    last_cursor_ = p;
    if (opened_by_hover_ && column_ < 0 && !over_strip) open_ = false;
    const bool down = e_.host.IsMouseButtonDown(0);
    // Acts on the change, not the state: a button held since before the session is no new press
    // and cannot close the column it just opened.
    if (down && !was_down_) {
      if (strip_column >= 0) {
        // A press on the open title closes its list; in a window that ends the session, in full
        // screen the strip stays.
        if (strip_column == column_) column_ = -1;
        else OpenColumn(strip_column);
        if (column_ < 0 && windowed_) open_ = false;
      } else if (item < 0) {
        open_ = false;  // a click beside the menu closes it
      }
    } else if (!down && was_down_ && item >= 0) {
      // Items are chosen on release, so pressing a title, dragging down and letting go works as
      // well as two clicks. The item under the cursor replaces one lit by keyboard.
      hovered_ = item;
      Choose();
    }
    was_down_ = down;
  }

  Engine& e_;
  int column_;
  bool windowed_;
  bool open_ = true;
  bool opened_by_hover_ = false;
  bool was_down_ = false;
  // Starts true so that the first pass takes the cursor's place even if it never moves.
  bool moved_ = true;
  int hovered_ = -1;
  int chosen_ = 0;
  Point last_cursor_{-1, -1};
  std::vector<MenuColumn> menu_;
  std::vector<Message> deferred_;
  CBuffer base_, frame_;
};

}  // namespace

void RunMenuLoop(Engine& e, int column) {
  // No second session inside a running one, and none while a confirmation is open.
  if (e.menu_loop_running || e.flags.mode_busy) return;
  e.menu_loop_running = true;
  const int chosen = MenuLoop(e, column).Run();
  // The click that closed the menu does not reach the game.
  while (e.keys.IsInputDown(INPUT_ENTER) && PumpAndPace(e)) {
  }
  if (e.settings.screen_mode != 0) e.menu_shown = false;
  // Cleared before the command runs, since a command may pump messages and take long;
  // RunMenuCommand has its own guard against nesting.
  e.menu_loop_running = false;
  if (chosen != 0) RunMenuCommand(e, chosen);
}

void PollMenu(Engine& e) {
  // A request made meanwhile is not lost: menu_requested stays set until a poll gets past this
  // test.
  if (e.menu_loop_running || e.app_state != APP_ACTIVE) return;
  if (e.menu_requested) {
    // Alt: the menu opens at once, for the keyboard or the mouse.
    e.menu_requested = false;
    return RunMenuLoop(e, -1);
  }
  if (e.settings.screen_mode != 0) {
    // The cursor resting on the top edge opens it; once closed, only after leaving the edge.
    const int y = e.host.CursorPos().y;
    // At y = 5 the edge is armed, at y = 1 the menu opens and disarms it; a cursor staying at 1
    // does not open it again.
    if (y >= kFullScreenEdge) e.menu_edge_armed = true;
    if (e.menu_edge_armed && y < kFullScreenEdge) {  // the bar above the picture counts
      e.menu_edge_armed = false;
      RunMenuLoop(e, -1);
    }
    return;
  }
  // A press over the strip (above the picture) opens the column under it; the
  // button is asked only there, so the game's own presses stay untouched.
  Point at;
  if (!e.host.CursorOnStrip(at) || !e.host.IsMouseButtonDown(0)) return;
  const auto menu = BuildMenu(e.menu, MenuStateOf(e));
  // A press on the strip beside the titles gives -1 and opens nothing.
  const int column = ColumnAt(Painter(e).Layout(menu, -1), at);
  if (column >= 0) RunMenuLoop(e, column);
}

}  // namespace tul
