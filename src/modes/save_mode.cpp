/*
 * Runs the save and load screen as a mode that draws straight onto the game's screen and puts the
 * game's picture back unless a game was loaded. Open sets up the surfaces and runs the mode; Enter
 * picks the first page, Update follows the cursor, and a decision goes from OnDecide through
 * DecideRow, Confirm and DecidePanel to Execute, which saves or loads. Confirm has a loop of its
 * own, steered by panel_result_, while running_ ends the whole screen. The capture surface is
 * shared: it holds the shown slot's thumbnail, and during a save the picture to be written.
 */
#include "modes/save_mode.h"

#include <algorithm>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <random>

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "media/sound_state.h"
#include "modes/mode_pictures.h"
#include "platform/text_codec.h"
#include "render/blend.h"
#include "saves/game_slots.h"

namespace tul {

using persistence::kQuickSaveSlot;
using persistence::SlotSummary;
using platform::Point;
using platform::Rect;

namespace {

// One item of the screen: its rectangle and the sources of its normal,
// hovered and pressed looks in the parts sheet (the panel's in the panel
// picture).
struct Item {
  Rect r;
  Point cell[3];
};

// Items 0-9 are the rows, 10-19 the page tabs, 20 the return button and 23 the quick row. The
// quick row lies outside the run 0-20, so loops over the items handle it separately.
constexpr int kFirstTab = 10, kLastTab = 19, kReturn = 20, kQuickRow = 23;
constexpr int kYesButton = 1, kNoButton = 2;
constexpr Rect kMarker{490, 0, 72, 32};  // from the row's corner
constexpr Point kMarkerCell{480, 0};
constexpr Rect kThumbnail{43, 108, 560, 315};
constexpr Rect kCommentBox{414, 324, 452, 40};
constexpr int kCommentBoxId = 100;
constexpr int kFontHeight = 16;
// The quick row's place in rows_, which is 10 and not its item number 23; code that indexes rows_
// has to convert first.
constexpr int kQuickRowIndex = kSlotsPerPage;

constexpr Item kRowLook{{0, 0, 560, 56}, {{0, 144}, {0, 200}, {0, 256}}};

// Item number to screen rectangle and sheet cells. Row 3 lies at y 96 + 60 * 3 = 276; tab item 12
// has j = 2, so it lies at x 688 + 106 = 794 and takes its cells from x 96. An unknown number
// gives an empty item.
Item ItemOf(int item) {
  if (item < kFirstTab) return {{664, 96 + 60 * item, 560, 56}, {kRowLook.cell[0], kRowLook.cell[1], kRowLook.cell[2]}};
  if (item <= kLastTab) {
    const int j = item - kFirstTab;
    return {{688 + 53 * j, 41, 48, 48}, {{48 * j, 0}, {48 * j, 48}, {48 * j, 96}}};
  }
  switch (item) {
    case kReturn: return {{192, 567, 256, 80}, {{0, 312}, {0, 392}, {0, 472}}};
    case kQuickRow: return {{40, 486, 560, 56}, {kRowLook.cell[0], kRowLook.cell[1], kRowLook.cell[2]}};
    default: return {};
  }
}

// The panel's parts (0 the panel, 1 yes, 2 no), the same in both screen modes.
Item PanelPart(int part) {
  switch (part) {
    case kYesButton: return {{380, 394, 256, 80}, {{0, 472}, {0, 552}, {0, 632}}};
    case kNoButton: return {{647, 394, 256, 80}, {{256, 472}, {256, 552}, {256, 632}}};
    default: return {{274, 126, 744, 472}, {{0, 0}, {0, 0}, {0, 0}}};
  }
}

Point CentreOf(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

bool IsRow(int item) { return item >= 0 && item < kSlotsPerPage; }
bool IsTab(int item) { return item >= kFirstTab && item <= kLastTab; }

// Compares character by character: only single-byte letters fold, never the
// second byte of a double-byte character.
bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (platform::IsSjisLead(x)) {
      // Both bytes of a double-byte character must match exactly. A lead byte with nothing after
      // it counts as a difference.
      if (i + 1 >= a.size() || x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c; };
    if (fold(x) != fold(y)) return false;
  }
  return true;
}

// The voice rows: the first three speakers twice as likely as the others.
constexpr const char* kVoicePrefixes[] = {"aa", "ab", "ac", "aa", "ab", "ac", "ga", "gb", "gc", "gd", "ge", "gf"};
constexpr const char kPickedForSave[] = "_sys05", kSaved[] = "_sys06", kPickedForLoad[] = "_sys07";

}  // namespace

std::string SlotLabel(int slot) {
  if (slot == kQuickSaveSlot) return "QSave:";
  char label[8];
  // The remainder keeps the number to two digits: slot 41 gives "No.42" and slot 99 gives "No.00".
  std::snprintf(label, sizeof label, "No.%02d", (slot + 1) % 100);
  return label;
}

std::string SlotCaption(int slot, const SlotSummary& summary) {
  if (!summary.exists) return SlotLabel(slot) + " ----/--/-- --:--";
  // The file time is in nanoseconds; the division drops the part below a second.
  const std::time_t t = static_cast<std::time_t>(summary.modified_ns / 1000000000);
  std::tm local{};
  localtime_r(&t, &local);
  char caption[64];
  std::snprintf(caption, sizeof caption, "%s %04d/%02d/%02d %02d:%02d", SlotLabel(slot).c_str(), local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
  return caption;
}

int NewestSlot(const std::array<SlotSummary, 100>& slots) {
  int newest = kNoSaveItem;
  for (int s = 0; s < 100; ++s) {
    const SlotSummary& slot = slots[static_cast<size_t>(s)];
    if (!slot.exists) continue;
    // The strict comparison keeps the earlier index when two times are equal.
    if (newest == kNoSaveItem || slot.modified_ns > slots[static_cast<size_t>(newest)].modified_ns) newest = s;
  }
  return newest;
}

std::string InitialComment(std::string_view slot_comment, std::string_view slot_memo, std::string_view memo) {
  // With a slot comment "Intro" and a slot memo "INTRO" the comment counts as the memo, so the
  // current memo is offered; a comment of "before the exam" would be kept.
  if (slot_comment.empty() || SameIgnoringCase(slot_comment, slot_memo)) return std::string(memo);
  return std::string(slot_comment);
}

CSaveMode::CSaveMode(ModeContext& engine) : IProgMode(engine), box_(engine.host, engine.font) {
  // The box holds what a slot keeps of a comment: 31 bytes, cut between characters.
  box_.Create(kCommentBox, kCommentBoxId, persistence::kName32Bytes - 1);
  // Makes OwnerKey the receiver of the keys the box hands on.
  box_.SetOwner(*this);
}

int CSaveMode::Open(int screen_mode) {
  // One row is drawn per opening, so all lines of a visit share a prefix. The 12 has to match the
  // number of entries in kVoicePrefixes.
  voice_row_ = static_cast<int>(std::minstd_rand(static_cast<uint32_t>(engine_.Now()) + 1)() % 12);
  screen_mode_ = screen_mode == kSaveScreenLoad ? kSaveScreenLoad : kSaveScreenSave;
  if (!Join()) return -1;
  // Keeps the game's picture before anything is drawn over it; the copy at the end of this method
  // brings it back.
  CBuffer& work = SaveScreenToWork();
  int result = -1;
  if (CreateSurfaces()) {
    ModeFont font(engine_.font, kFontHeight);
    result = RunWithBusyCleared(engine_, *this);
  }
  // Cleanup runs on every path from here, also when only some of the surfaces could be created.
  CloseCommentBox();
  ReleaseSurfaces();
  if (screen_mode_ == kSaveScreenLoad && result > 0) {
    // The loaded game draws itself; the screen's own voice does not hold its wait.
    if (engine_.sound.record.se_mode == kSoundOnceWait) StopEffect(engine_, kChannelFirstEffect);
    // Reached only after a load. Both flags are switched on whatever they were before, and the
    // early return skips the copy below, which would cover the loaded game with the old picture.
    engine_.flags.save_enabled = engine_.flags.load_enabled = true;
    return result;
  }
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), work, 0, 0);
  engine_.host.Present(screen.Pixels(), screen.Stride(), {0, 0, screen.Width(), screen.Height()});
  return result;
}

bool CSaveMode::CreateSurfaces() {
  using persistence::kThumbnailHeight;
  using persistence::kThumbnailWidth;
  // The sheets must reach the lowest cells used: the return button's pressed look ends at 472 + 80
  // = 552, the panel buttons' at 632 + 80 = 712. The chain stops at the first failure.
  return CreateModeSurface(engine_, back_, platform::kScreenWidth, platform::kScreenHeight, "Back Surface") &&
         CreateModeSurface(engine_, chip_, 560, 552, "Chip Surface") &&
         CreateModeSurface(engine_, yes_no_, 744, 712, "YesNo Surface") &&
         CreateModeSurface(engine_, capture_, kThumbnailWidth, kThumbnailHeight, "Capture Surface") &&
         CreateModeSurface(engine_, backup_, platform::kScreenWidth, platform::kScreenHeight, "Backup Surface");
}

void CSaveMode::ReleaseSurfaces() {
  for (CBuffer* b : {&back_, &chip_, &yes_no_, &capture_, &backup_}) b->Release();
}

bool CSaveMode::LoadPictures() {
  const bool save = screen_mode_ == kSaveScreenSave;
  return LoadModeBackground(engine_, save ? "save_bk.bmp" : "load_bk.bmp", back_) &&
         LoadModeSheet(engine_, save ? "save_cp.abm" : "load_cp.abm", chip_) &&
         LoadModeSheet(engine_, save ? "save_yn.abm" : "load_yn.abm", yes_no_);
}

// Resets the state left by an earlier visit, then finds the newest save, since the first page and
// its rows depend on it.
void CSaveMode::Enter() {
  running_ = 1;
  result_ = 0;
  page_ = 0;
  hovered_ = previous_hovered_ = newest_ = kNoSaveItem;
  panel_hovered_ = panel_previous_ = kNoSaveItem;
  panel_result_ = 0;
  std::array<SlotSummary, 100> slots;
  for (int s = 0; s < 100; ++s) slots[static_cast<size_t>(s)] = persistence::ReadSlotSummary(engine_.config.save_dir, s);
  newest_ = NewestSlot(slots);
  // Newest slot 37 opens page 3. Without any save the screen stays on page 0.
  if (newest_ != kNoSaveItem) page_ = newest_ / kSlotsPerPage;
  ReadRows();
  if (!LoadPictures()) return Leave(-1);
  DrawPage();
}

// Row 7 of page 3 is slot 37. The result depends on page_, so page_ must be set before rows are
// read or drawn.
int CSaveMode::SlotOfRow(int row) const { return row == kQuickRowIndex ? kQuickSaveSlot : page_ * kSlotsPerPage + row; }

void CSaveMode::ReadRows() {
  // The bound is inclusive, so the quick row is read as well, in save mode too, where it is not
  // drawn.
  for (int row = 0; row <= kQuickRowIndex; ++row) {
    const int slot = SlotOfRow(row);
    const SlotSummary s = persistence::ReadSlotSummary(engine_.config.save_dir, slot);
    // The values follow the member order of Row; caption, memo and comment are all strings, so a
    // swap would still compile.
    rows_[static_cast<size_t>(row)] = {SlotCaption(slot, s), s.memo, s.comment, s.exists};
  }
}

void CSaveMode::DrawPage() {
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), back_, 0, 0);
  for (int item = 0; item <= kReturn; ++item) {
    const Item it = ItemOf(item);
    // The current page's tab keeps the pressed look as its selection mark.
    const int look = item == kFirstTab + page_ ? 2 : 0;
    AlphaBlit(screen, it.r.x, it.r.y, it.r.w, it.r.h, chip_, it.cell[look].x, it.cell[look].y);
    if (IsRow(item)) DrawRowTexts(item);
  }
  if (screen_mode_ == kSaveScreenLoad) {
    const Item q = ItemOf(kQuickRow);
    AlphaBlit(screen, q.r.x, q.r.y, q.r.w, q.r.h, chip_, q.cell[0].x, q.cell[0].y);
    DrawRowTexts(kQuickRow);
  }
  // hovered_ survives a redraw, so after a save the row under the cursor gets its new thumbnail,
  // which also refills the capture surface.
  if (IsRow(hovered_)) ShowThumbnail(SlotOfRow(hovered_));
  if (hovered_ == kQuickRow) ShowThumbnail(kQuickSaveSlot);

  PaintAll();
}

void CSaveMode::DrawItem(int item, bool pressed) {
  if (item == kNoSaveItem) return;
  const Item it = ItemOf(item);
  CBuffer& screen = Screen();
  // The background goes down first because the look is blended over it; without this the old look
  // and texts would show through.
  CopyRect(screen, it.r.x, it.r.y, it.r.w, it.r.h, back_, it.r.x, it.r.y);
  // The hovered look comes from hovered_, not from the caller, so hovered_ has to be updated
  // before an item is redrawn.
  int look = pressed ? 2 : item == hovered_ ? 1 : 0;
  if (item == kFirstTab + page_) look = 2;
  AlphaBlit(screen, it.r.x, it.r.y, it.r.w, it.r.h, chip_, it.cell[look].x, it.cell[look].y);
  if (IsRow(item) || item == kQuickRow) DrawRowTexts(item);
  Paint(it.r);
}

void CSaveMode::DrawRowTexts(int item) {
  const Rect r = ItemOf(item).r;
  const Row& row = rows_[static_cast<size_t>(item == kQuickRow ? kQuickRowIndex : item)];
  CBuffer& screen = Screen();
  engine_.font.DrawString(row.caption, screen, r.x + 56, r.y + 10, 0, static_cast<int>(row.caption.size()), false);
  // A row without a file has an empty comment: only a dated caption carries one.
  if (row.exists) {
    engine_.font.DrawString(row.comment, screen, r.x + 110, r.y + 28, 0, static_cast<int>(row.comment.size()), false);
  }
  // newest_ covers slots 0-99 only, so the quick row never has the marker. With no save it is 255,
  // which no row's slot equals.
  if (item != kQuickRow && SlotOfRow(item) == newest_) {
    AlphaBlit(screen, r.x + kMarker.x, r.y + kMarker.y, kMarker.w, kMarker.h, chip_, kMarkerCell.x, kMarkerCell.y);
  }
}

void CSaveMode::ShowThumbnail(int slot) {
  // The thumbnail stays in the capture surface after it is shown; Confirm takes it from there when
  // the panel closes.
  LoadThumbnail(slot);
  CopyRect(Screen(), kThumbnail.x, kThumbnail.y, kThumbnail.w, kThumbnail.h, capture_, 0, 0);
  Paint(kThumbnail);
}

void CSaveMode::LoadThumbnail(int slot) {
  const std::vector<uint8_t> bytes = persistence::ReadSlotThumbnail(engine_.config.save_dir, slot);
  // The background shows where the file has no pixels (none, or a short file).
  CopyRect(capture_, 0, 0, kThumbnail.w, kThumbnail.h, back_, kThumbnail.x, kThumbnail.y);
  // A row is 560 * 4 = 2240 bytes. A file of 5000 bytes fills rows 0 and 1 and the first 520 bytes
  // of row 2; the minimum below keeps the copy inside the data.
  const size_t row_bytes = static_cast<size_t>(kThumbnail.w) * 4;
  for (int y = 0; y < kThumbnail.h && static_cast<size_t>(y) * row_bytes < bytes.size(); ++y) {
    const size_t from = static_cast<size_t>(y) * row_bytes;
    std::memcpy(capture_.Row(y), bytes.data() + from, std::min(row_bytes, bytes.size() - from));
  }
}

void CSaveMode::ClearThumbnail() {
  CopyRect(Screen(), kThumbnail.x, kThumbnail.y, kThumbnail.w, kThumbnail.h, back_, kThumbnail.x, kThumbnail.y);
  Paint(kThumbnail);
}

int CSaveMode::HitTest() const {
  for (int item = 0; item <= kReturn; ++item) {
    if (OnControl(ItemOf(item).r, cursor_)) return item;
  }
  // The quick row can be hit only in load mode, which also keeps it from being chosen for a save.
  if (screen_mode_ == kSaveScreenLoad && OnControl(ItemOf(kQuickRow).r, cursor_)) return kQuickRow;
  return kNoSaveItem;
}

void CSaveMode::Update() {
  const int now = HitTest();
  if (now == hovered_) return;
  // Both fields change before the drawing, so the first DrawItem shows the old item in its normal
  // look and the second shows the new one as hovered.
  previous_hovered_ = hovered_;
  hovered_ = now;
  DrawItem(previous_hovered_, false);
  DrawItem(hovered_, false);
  if (IsRow(hovered_)) {
    ShowThumbnail(SlotOfRow(hovered_));
  } else if (hovered_ == kQuickRow) {
    ShowThumbnail(kQuickSaveSlot);
  } else if (hovered_ == kNoSaveItem) {
    // Only leaving all items clears the picture; over a tab or the return button the last
    // thumbnail stays.
    ClearThumbnail();
  }
}

void CSaveMode::PlayLine(const char* suffix) {
  // Holding Ctrl silences the lines, and none starts once the screen is closing.
  if (Held(INPUT_CTRL) || !running_) return;
  PlaySoundFile(engine_, 0, std::string(kVoicePrefixes[voice_row_]) + suffix, "se", 0);
}

void CSaveMode::OnDecide() {
  const int item = hovered_;
  if (item == kNoSaveItem) return WaitRelease(INPUT_ENTER);
  DrawItem(item, true);
  WaitRelease(INPUT_ENTER);
  // The mode may have stopped during the wait; nothing may be decided after that.
  if (!running_) return;
  if (IsRow(item) || item == kQuickRow) return DecideRow(item);
  if (IsTab(item)) {
    page_ = item - kFirstTab;
    // The rows are read again before drawing because they still hold the previous page's slots.
    ReadRows();
    return DrawPage();
  }
  if (item == kReturn) running_ = 0;
}

void CSaveMode::DecideRow(int item) {
  const int row = item == kQuickRow ? kQuickRowIndex : item;
  if (screen_mode_ == kSaveScreenLoad) {
    // An empty slot cannot be loaded: the row only loses its pressed look and no panel opens.
    if (!rows_[static_cast<size_t>(row)].exists) return DrawItem(item, false);
    PlayLine(kPickedForLoad);
    if (Confirm(item)) return;  // the loaded game: the screen closes
  } else {
    PlayLine(kPickedForSave);
    Confirm(item);
  }
  // A save or a cancelled panel leaves the screen open, so the row returns to its hovered or
  // normal look.
  if (running_) DrawItem(item, false);
}

void CSaveMode::OnCancel() {
  WaitRelease(INPUT_SPACE);
  // result_ is left alone, so a save made earlier in this visit is still what the screen reports.
  running_ = 0;
}

// Moves the cursor rather than hovered_; the next Update finds the item under it and redraws. From
// row 9, down leads to the return button, whose centre is 192 + 128 = 320, 567 + 40 = 607.
void CSaveMode::MoveTo(Direction d) {
  // Indexed by Direction, so the order has to be that of the enum.
  static constexpr uint32_t kMasks[] = {INPUT_UP, INPUT_DOWN, INPUT_LEFT, INPUT_RIGHT};
  WaitRelease(kMasks[d]);
  if (!running_) return;
  const int h = hovered_;
  const int tab = kFirstTab + page_;
  const int quick = screen_mode_ == kSaveScreenLoad ? kQuickRow : kNoSaveItem;
  int target = kNoSaveItem;
  if (h == kNoSaveItem) {
    target = 0;
  } else if (IsRow(h)) {
    // The ends of the list lead out of it: up from row 0 to the current page's tab, down from row
    // 9 to the return button.
    const int up = h == 0 ? tab : h - 1, down = h == 9 ? kReturn : h + 1;
    target = d == kUp ? up : d == kDown ? down : d == kLeft ? quick : kNoSaveItem;
  } else if (IsTab(h)) {
    target = d == kDown                   ? 0
             : d == kLeft && h > kFirstTab ? h - 1
             : d == kRight && h < kLastTab ? h + 1
                                           : kNoSaveItem;
  } else if (h == kReturn) {
    target = d == kUp ? 9 : kNoSaveItem;
  } else if (h == kQuickRow) {
    target = d == kUp ? tab : d == kRight ? 0 : kNoSaveItem;
  }
  if (target != kNoSaveItem) engine_.keys.WarpCursor(CentreOf(ItemOf(target).r));
}

bool CSaveMode::Confirm(int item) {
  const int row = item == kQuickRow ? kQuickRowIndex : item;
  CBuffer& screen = Screen();
  // The screen without the panel, used to redraw under the buttons and to remove the panel at the
  // end.
  CopyRect(backup_, 0, 0, backup_.Width(), backup_.Height(), screen, 0, 0);
  panel_hovered_ = panel_previous_ = kNoSaveItem;
  panel_result_ = 0;
  const Item panel = PanelPart(0);
  AlphaBlit(screen, panel.r.x, panel.r.y, panel.r.w, panel.r.h, yes_no_, 0, 0);
  for (int b : {kYesButton, kNoButton}) {
    const Item button = PanelPart(b);
    AlphaBlit(screen, button.r.x, button.r.y, button.r.w, button.r.h, yes_no_, button.cell[0].x, button.cell[0].y);
  }
  PaintAll();
  engine_.keys.GlideCursor(CentreOf(PanelPart(kYesButton).r));
  if (screen_mode_ == kSaveScreenSave) OpenCommentBox(row);

  // Ends on an answer or when PumpAndWait reports a stop; in the second case panel_result_ is
  // still 0.
  while (panel_result_ == 0 && PumpAndWait()) {
    // Enter inside the box only finishes the typing and points at the yes button. Waiting for the
    // release keeps the same press from deciding the panel as well.
    if (box_enter_) {
      box_enter_ = false;
      box_.SetFocus(false);
      engine_.keys.GlideCursor(CentreOf(PanelPart(kYesButton).r));
      WaitRelease(INPUT_ENTER);
      continue;
    }
    StoreCursor();
    UpdatePanelButtons();
    RedrawCommentBox();
    // Asked once a pass: a click shorter than the pass is seen once.
    const bool enter = Held(INPUT_ENTER);
    // The input is held but neither Enter key is down, so it is taken as a mouse click.
    const bool click =
        enter && !engine_.keys.IsKeyDown(platform::kKeyEnter) && !engine_.keys.IsKeyDown(platform::kKeyKpEnter);
    if (box_.Focused()) {
      // A click beside the box takes the focus back and acts; keys type into the box.
      if (!click || OnControl(kCommentBox, cursor_)) {
        WaitOutInputs(enter);
        continue;
      }
      box_.SetFocus(false);
      RedrawCommentBox();
    }
    if (enter) {
      if (box_.Visible() && click && OnControl(kCommentBox, cursor_)) {
        box_.SetFocus(true);
        WaitRelease(INPUT_ENTER);
        continue;
      }
      DecidePanel(row);
    } else if (Held(INPUT_SPACE)) {
      WaitRelease(INPUT_SPACE);
      panel_result_ = 2;
    } else if (Held(INPUT_LEFT)) {
      engine_.keys.WarpCursor(CentreOf(PanelPart(kYesButton).r));
    } else if (Held(INPUT_RIGHT)) {
      engine_.keys.WarpCursor(CentreOf(PanelPart(kNoButton).r));
    } else if ((Held(INPUT_UP) || Held(INPUT_DOWN)) && panel_hovered_ == kNoSaveItem) {
      engine_.keys.WarpCursor(CentreOf(PanelPart(kNoButton).r));
    }
  }
  const bool loaded = screen_mode_ == kSaveScreenLoad && panel_result_ == 1;
  // Returns before the backup is copied back, which would draw this screen over the loaded game.
  if (loaded) {
    running_ = 0;
    return true;
  }
  CloseCommentBox();
  if (!running_) return false;
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), backup_, 0, 0);
  // After a save the rows are read again for the new time and comment, and the full redraw moves
  // the newest marker.
  if (panel_result_ == 1) {
    ReadRows();
    DrawPage();
  }
  CopyRect(screen, kThumbnail.x, kThumbnail.y, kThumbnail.w, kThumbnail.h, capture_, 0, 0);
  PaintAll();
  return false;
}

void CSaveMode::WaitOutInputs(bool enter) {
  // The caller passes its own reading of Enter because that input is asked only once a pass.
  if (enter) WaitRelease(INPUT_ENTER);
  for (uint32_t mask : {INPUT_SPACE, INPUT_UP, INPUT_DOWN, INPUT_LEFT, INPUT_RIGHT}) {
    if (Held(mask)) WaitRelease(mask);
  }
}

void CSaveMode::OpenCommentBox(int row) {
  const Row& slot = rows_[static_cast<size_t>(row)];
  box_.SetText(InitialComment(slot.comment, slot.memo, engine_.interp.memo));
  box_.SelectAll();
  box_.Show(true);
  // The compared string always contains its separators, so an empty one cannot match and the first
  // redraw is certain.
  box_shown_.clear();
  engine_.hooks.Add(&box_);
  RedrawCommentBox();
}

void CSaveMode::CloseCommentBox() {
  box_.Show(false);
  box_enter_ = false;
  // Undoes the Add in OpenCommentBox. Confirm and then Open both come here, so this also runs with
  // the box already closed.
  engine_.hooks.Remove(&box_);
}

void CSaveMode::RedrawCommentBox() {
  if (!box_.Visible()) return;
  // Drawn again only when what it shows changed.
  const std::string shown = box_.Text() + '\0' + box_.Composition() + '\0' + std::to_string(box_.Caret()) +
                            (box_.Focused() ? "f" : "") + (box_.AllSelected() ? "s" : "");
  // The zero bytes separate the parts: text "ab" without a composition differs from text "a" with
  // composition "b".
  if (shown == box_shown_) return;
  box_shown_ = shown;
  box_.Draw(Screen());
  Paint(kCommentBox);
}

void CSaveMode::DrawPanelButton(int button, bool pressed) {
  if (button == kNoSaveItem) return;
  const Item b = PanelPart(button);
  // Binding the reference to a member keeps the temporary Item alive until the function returns.
  const Rect& panel = PanelPart(0).r;
  CBuffer& screen = Screen();
  // Over the screen beneath and the panel's part under the button.
  CopyRect(screen, b.r.x, b.r.y, b.r.w, b.r.h, backup_, b.r.x, b.r.y);
  // The button's place inside the panel is the difference of the corners: for yes, 380 - 274 = 106
  // and 394 - 126 = 268.
  AlphaBlit(screen, b.r.x, b.r.y, b.r.w, b.r.h, yes_no_, b.r.x - panel.x, b.r.y - panel.y);
  const int look = button != panel_hovered_ ? 0 : pressed ? 2 : 1;
  AlphaBlit(screen, b.r.x, b.r.y, b.r.w, b.r.h, yes_no_, b.cell[look].x, b.cell[look].y);
  Paint(b.r);
}

void CSaveMode::UpdatePanelButtons() {
  panel_hovered_ = OnControl(PanelPart(kYesButton).r, cursor_)  ? kYesButton
                   : OnControl(PanelPart(kNoButton).r, cursor_) ? kNoButton
                                                             : kNoSaveItem;
  if (panel_hovered_ == panel_previous_) return;
  DrawPanelButton(panel_previous_, false);
  DrawPanelButton(panel_hovered_, false);
  panel_previous_ = panel_hovered_;
}

void CSaveMode::DecidePanel(int row) {
  const int button = panel_hovered_;
  // Enter beside both buttons does nothing, but the press is waited out so that it is not handled
  // again on the next pass.
  if (button == kNoSaveItem) return WaitRelease(INPUT_ENTER);
  DrawPanelButton(button, true);
  WaitRelease(INPUT_ENTER);
  if (!running_) return;
  if (button == kNoButton) {
    panel_result_ = 2;
    return;
  }
  // When this fails panel_result_ stays 0, so the panel remains open for another try or a cancel.
  if (Execute(row)) {
    if (row != kQuickRowIndex) newest_ = SlotOfRow(row);
    panel_result_ = 1;
  } else if (screen_mode_ == kSaveScreenSave) {
    LoadThumbnail(SlotOfRow(row));  // the capture held the game's picture
  }
}

bool CSaveMode::Execute(int row) {
  const int slot = SlotOfRow(row);
  if (screen_mode_ == kSaveScreenSave) {
    PlayLine(kSaved);
    engine_.interp.save_comment = box_.Text();
    // Taken from the work buffer, as the screen itself shows the panel at this moment.
    ShrinkToThumbnail(capture_, engine_.work);
    const int saved = SaveGame(engine_, slot, &capture_);
    // Cleared whether or not the save worked, so the comment does not stay behind in the
    // interpreter.
    engine_.interp.save_comment.clear();
    if (saved != 1) return false;
    result_ = slot + 1;
    return true;
  }
  CBuffer& previous = engine_.scene.Image(kPreviousScene);
  const CBuffer& screen = Screen();
  CopyRect(previous, 0, 0, previous.Width(), previous.Height(), screen, 0, 0);
  if (LoadGame(engine_, slot, false) != 1) return false;
  // Slots 0-99 give 1-100, which leaves 0 for nothing done and 101 for the quick slot.
  result_ = slot == kQuickSaveSlot ? 101 : slot + 1;
  return true;
}

void CSaveMode::OwnerKey(int /*control_id*/, int key_code) {
  if (key_code == platform::kKeyTab) {
    box_.SetFocus(false);
  } else {
    // Only noted here; Confirm's loop acts on it in its next pass.
    box_enter_ = true;
  }
}

int CSaveMode::OnMessage(const platform::Message& msg) {
  // Handles Tab only while the box is visible without the focus. With the focus, Tab comes through
  // OwnerKey and gives it up, so the key switches back and forth.
  if (msg.id == platform::kMsgKeyDown && msg.wparam == static_cast<uint64_t>(platform::kKeyTab) && box_.Visible() &&
      !box_.Focused()) {
    box_.SetFocus(true);
    return 1;
  }
  return IProgMode::OnMessage(msg);
}

}  // namespace tul
