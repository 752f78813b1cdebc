/*
 * Runs a gallery as a table of 30 controls whose index is the control id, with two variants that
 * differ in files, starting place and what a chosen thumbnail does. Enter loads the list and
 * pictures, then fades the gallery in; Update turns the cursor position into hovered_, and
 * OnDecide acts on that id. Arrow keys only warp the cursor, so mouse and keyboard share the same
 * path. A change of category or page must refresh list_, page_ and slots_ in that order before
 * drawing, since Enabled and Draw read them.
 */
#include "modes/gallery_mode.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "modes/mode_pictures.h"
#include "platform/game_files.h"
#include "platform/show_message.h"
#include "render/blend.h"
#include "resources/picture_loader.h"
#include "script/variables.h"

namespace tul {

using platform::Point;
using platform::Rect;

namespace {

// The last value is the distance down the sheet between a control's looks: normal, hover and
// pressed lie below each other, so a step of 112 puts them at y 0, 112 and 224.
constexpr SheetControl Tab(int x, int y, int w, int h, int sx, int step) { return {{x, y, w, h}, {sx, 0}, step}; }
constexpr SheetControl PageButton(int x, int y, int sx) { return {{x, y, 48, 48}, {sx, 336}, 48}; }
// Slots count along the rows: slot 4 is drawn at (530, 329) from sheet cell (256, 144). The row
// positions are listed singly because their spacing is uneven, 197 and then 199 pixels.
constexpr SheetControl Thumb(int slot) {
  return {{240 + 290 * (slot % 3), slot / 3 == 0 ? 132 : slot / 3 == 1 ? 329 : 528, 256, 144},
          {256 * (slot % 3), 144 * (slot / 3)}, 0};
}

// Tabs 4 to 9 take cells that overlap the first four tabs' and pass the
// sheet's right edge: drawing is clipped to the sheet.
constexpr SheetControl kControls[kGalleryControls] = {
    Tab(0, 70, 216, 112, 0, 112),       Tab(0, 200, 216, 112, 216, 112),   Tab(0, 330, 216, 112, 432, 112),
    Tab(0, 460, 216, 112, 648, 112),    Tab(1, 397, 184, 80, 640, 128),    Tab(130, 463, 184, 80, 768, 128),
    Tab(1, 533, 184, 80, 512, 128),     Tab(577, 465, 184, 80, 504, 104),  Tab(655, 465, 184, 80, 576, 104),
    Tab(733, 465, 184, 80, 648, 104),   PageButton(790, 41, 200),       PageButton(838, 41, 248),
    PageButton(886, 41, 296),        PageButton(934, 41, 344),       PageButton(982, 41, 392),
    PageButton(1030, 41, 440),       PageButton(1078, 41, 488),      PageButton(1126, 41, 536),
    PageButton(1174, 41, 584),       PageButton(840, 85, 392),       {{10, 612, 200, 64}, {0, 336}, 64},
    Thumb(0), Thumb(1), Thumb(2), Thumb(3), Thumb(4), Thumb(5), Thumb(6), Thumb(7), Thumb(8),
};

// Just large enough for the return button's pressed look, which ends at 336 + 2 * 64 + 64 = 528.
constexpr int kChipWidth = 864, kChipHeight = 528;
constexpr int kThumbWidth = 256, kThumbHeight = 144;
// Darkening towards black by look: normal, hover, pressed.
constexpr uint32_t kThumbTint[3] = {0x80000000, 0x40000000, 0};
constexpr uint32_t kLabelColour = 0x00FFFFFF;
constexpr int kLabelHeight = 16;  // 9 pixels a digit
constexpr int kLabelAdvance = 9;

// kGalleryNone (255) fails all three range tests, so an unhovered state needs no separate check
// before them.
bool IsTab(int id) { return id >= 0 && id < kGalleryCategories; }
bool IsPageButton(int id) { return id >= kGalleryFirstPageButton && id < kGalleryReturn; }
bool IsThumb(int id) { return id >= kGalleryFirstThumb && id < kGalleryControls; }

Point Centre(const Rect& r) { return {r.x + r.w / 2, r.y + r.h / 2}; }

// Patterns may use one or both numbers, and a surplus argument is ignored. Category 2 and page 5
// turn "cgm%01d%02d.bmp" into "cgm205.bmp"; both numbers count from 0. Results longer than 31
// characters are cut.
std::string Format(const char* pattern, int a, int b = 0) {
  char name[32];
  std::snprintf(name, sizeof name, pattern, a, b);
  return name;
}

// The folded names of the global variables: a record is seen when one of them is its name.
std::set<std::string> GlobalNames(const ScriptState& state) {
  std::set<std::string> names;
  // Only the name matters here; the variable's kind and value are not looked at.
  for (const ScriptNode* n = state.persistent.Head(); n; n = n->next) names.insert(platform::FoldAscii(n->name));
  return names;
}

}  // namespace

int CGalleryMode::Open() {
  if (!Join()) return -1;
  if (!CreateSurfaces()) {
    ReleaseSurfaces();
    return -1;
  }
  int result;
  {
    ModeFont font(engine_.font, kLabelHeight);
    result = RunOverGameScreen(engine_, *this, backup_);
  }
  ReleaseSurfaces();
  return result;
}

// Stops at the first surface that fails, and Open then releases the whole set. The sheet holds 3 x
// 3 thumbnails, 768 x 432 pixels.
bool CGalleryMode::CreateSurfaces() {
  constexpr int w = platform::kScreenWidth, h = platform::kScreenHeight;
  return CreateModeSurface(engine_, back_, w, h, "Back Surface") &&
         CreateModeSurface(engine_, chip_, kChipWidth, kChipHeight, "Chip Surface") &&
         CreateModeSurface(engine_, sheet_, 3 * kThumbWidth, 3 * kThumbHeight, Sjis("CGボタン Surface")) &&
         CreateModeSurface(engine_, locked_, kThumbWidth, kThumbHeight, Sjis("CGボタン（非選択）Surface")) &&
         CreateModeSurface(engine_, backup_, w, h, "Backup Surface");
}

void CGalleryMode::ReleaseSurfaces() {
  for (CBuffer* b : {&back_, &chip_, &sheet_, &locked_, &backup_}) b->Release();
}

void CGalleryMode::FindCategories() {
  // A tab is enabled when its own list file exists, so that every category
  // present is reachable and no tab leads to a missing file.
  present_.reset();
  for (int c = 0; c < kGalleryCategories; ++c) {
    present_[static_cast<size_t>(c)] = GalleryListProvided(engine_, GalleryListName(files_.kind, c));
  }
}

void CGalleryMode::LoadList() {
  // Cleared first so that a failed read leaves an empty list: the player gets a message and a
  // gallery without pages, not the previous category's items.
  list_ = {};
  const ListFile f = ReadGalleryListFile(engine_, GalleryListName(files_.kind, category_));
  if (f.result == ListRead::kOk) {
    list_ = ParseGalleryList(f.bytes, files_.kind);
  } else {
    ShowBox(engine_.host, Caption::kSurface,
            Sjis(f.result == ListRead::kMissing ? files_.list_missing : files_.list_memory));
  }
  const int items = static_cast<int>(list_.items.size());
  // Rounds up: 19 items give (19 + 8) / 9 = 3 pages, and no items give 0.
  page_count_ = (items + kGallerySlots - 1) / kGallerySlots;
}

// Fills the slots from list_ and page_, so both must be current. On page 2, slot 4 stands for item
// 22; slots past the end of the list stay absent.
void CGalleryMode::PreparePage() {
  const std::set<std::string> globals = GlobalNames(engine_.script);
  for (int slot = 0; slot < kGallerySlots; ++slot) {
    GallerySlot& s = slots_[static_cast<size_t>(slot)];
    s = {};
    const int item = ItemOfSlot(slot);
    if (item >= static_cast<int>(list_.items.size())) continue;
    const GalleryItem& it = list_.items[static_cast<size_t>(item)];
    s.present = true;
    s.total = it.count;
    // An item's variations are consecutive records. One seen variation is enough to unlock the
    // thumbnail, while the label shows how many of them were seen.
    for (int r = it.first; r < it.first + it.count; ++r) {
      if (globals.count(platform::FoldAscii(list_.records[static_cast<size_t>(r)].name))) ++s.seen;
    }
    s.unlocked = s.seen > 0;
  }
}

bool CGalleryMode::LoadPicture(const std::string& name, CBuffer& out, bool alpha_sheet) {
  if (alpha_sheet ? LoadModeSheet(engine_, name, out) : LoadModeBackground(engine_, name, out)) return true;
  // A missing picture is told as well: the gallery ends at once without it.
  if (!GraphicsFileProvided(engine_, name)) ShowBadPictureMessage(engine_, name);
  return false;
}

bool CGalleryMode::LoadPageSheet() {
  // An empty page takes nothing from a sheet.
  if (!slots_[0].present) return true;
  return LoadPicture(Format(files_.page_sheet, category_, page_), sheet_, false);
}

void CGalleryMode::Enter() {
  running_ = 1;
  result_ = 0;
  hovered_ = previous_hovered_ = kGalleryNone;
  // StartPosition must come first because the category picks the list file. The page is clamped
  // after the list is read, as a kept page may no longer exist; the inner max keeps the upper
  // bound from falling below 0 when there are no pages.
  StartPosition();
  FindCategories();
  LoadList();
  page_ = std::clamp(page_, 0, std::max(0, page_count_ - 1));
  PreparePage();
  // Everything is loaded before the fade, so a failure ends the run without having blacked out the
  // game screen.
  if (!LoadPicture(Format(files_.background, category_), back_, false) || !LoadPicture(files_.parts, chip_, true) ||
      !LoadPageSheet() || !LoadPicture(files_.locked, locked_, true)) {
    return Leave(-1);
  }
  if (!FadeOut()) return;
  DrawAll();
  // The finished gallery replaces the game screen in the work buffer as the fade's source; the
  // game screen itself is kept in backup_.
  FadeIn(SaveScreenToWork());
}

bool CGalleryMode::FadeOut() {
  if (!BrightnessSteps(SaveScreenToWork(), 224, -32)) return false;
  CBuffer& screen = Screen();
  FillColour(screen, 0, 0, screen.Width(), screen.Height(), 0);
  PaintAll();
  return running_ != 0;
}

// The steps end at 224, so the copy afterwards brings the picture to full brightness.
bool CGalleryMode::FadeIn(const CBuffer& source) {
  if (!BrightnessSteps(source, 32, 32)) return false;
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), source, 0, 0);
  PaintAll();
  return running_ != 0;
}

// If a fade reports that the run has ended, running_ is left alone.
void CGalleryMode::LeaveGallery() {
  if (!FadeOut() || !FadeIn(backup_)) return;
  running_ = 0;
}

// A locked thumbnail still counts as enabled, so it can be hovered. With 3 pages, only buttons 10
// to 12 are enabled.
bool CGalleryMode::Enabled(int id) const {
  if (IsTab(id)) return present_[static_cast<size_t>(id)];
  if (IsPageButton(id)) return id - kGalleryFirstPageButton < page_count_;
  if (IsThumb(id)) return slots_[static_cast<size_t>(id - kGalleryFirstThumb)].present;
  return id == kGalleryReturn;
}

// Changes the screen buffer only; the caller must paint it or fade it in.
void CGalleryMode::DrawAll() {
  CBuffer& screen = Screen();
  CopyRect(screen, 0, 0, screen.Width(), screen.Height(), back_, 0, 0);
  for (int id = 0; id < kGalleryControls; ++id) Draw(id, false);
}

void CGalleryMode::Redraw(int id, bool pressed) {
  Draw(id, pressed);
  Paint(kControls[id].r);
}

void CGalleryMode::Draw(int id, bool pressed) {
  const SheetControl& c = kControls[id];
  CBuffer& screen = Screen();
  // The background is restored first, so that blending does not build up on the previous look and
  // a disabled control vanishes.
  CopyRect(screen, c.r.x, c.r.y, c.r.w, c.r.h, back_, c.r.x, c.r.y);
  if (!Enabled(id)) return;
  const int look = pressed ? 2 : hovered_ == id ? 1 : 0;
  if (IsThumb(id)) {
    const int slot = id - kGalleryFirstThumb;
    if (slots_[static_cast<size_t>(slot)].unlocked) {
      TintCopy(screen, c.r.x, c.r.y, c.r.w, c.r.h, sheet_, c.source.x, c.source.y, kThumbTint[look]);
      DrawLabel(slot, c.r);
    } else {
      TintBlend(screen, c.r.x, c.r.y, c.r.w, c.r.h, locked_, 0, 0, kThumbTint[look]);
    }
    return;
  }
  // The current category's tab and the current page's button keep their pressed look.
  const bool current = id == category_ || id - kGalleryFirstPageButton == page_;
  const int shown = current ? 2 : look;
  // The button of current page 3 takes its cell at y 336 + 2 * 48 = 432, the pressed look, whether
  // hovered or not.
  TintBlend(screen, c.r.x, c.r.y, c.r.w, c.r.h, chip_, c.source.x, c.source.y + shown * c.look_step, 0);
}

void CGalleryMode::DrawLabel(int slot, const Rect& r) {
  if (files_.kind != GalleryKind::kPictures) return;
  const GallerySlot& s = slots_[static_cast<size_t>(slot)];
  const std::string label = Format("%d/%d", s.seen, s.total);
  // Right-aligned, 4 pixels from the edge: "3/12" takes 36 pixels and so starts 40 before the
  // right side. Characters are drawn one by one to keep the 9-pixel advance.
  int x = r.x + r.w - 4 - kLabelAdvance * static_cast<int>(label.size());
  for (char ch : label) {
    engine_.font.DrawString(std::string_view(&ch, 1), Screen(), x, r.y + 2, kLabelColour, 1, false);
    x += kLabelAdvance;
  }
}

// The lowest enabled id wins where rectangles overlap, as those of tabs 2 and 4 do from y 397 to
// 441.
int CGalleryMode::HitTest() const {
  for (int id = 0; id < kGalleryControls; ++id) {
    const Rect& r = kControls[id].r;
    if (Enabled(id) && OnControl(r, cursor_)) {
      return id;
    }
  }
  return kGalleryNone;
}

void CGalleryMode::Update() {
  const int now = HitTest();
  if (now == hovered_) return;
  previous_hovered_ = hovered_;
  // Set before the redraws because Draw reads hovered_ to choose the look; otherwise the control
  // just left would keep its hover look.
  hovered_ = now;
  if (previous_hovered_ != kGalleryNone) Redraw(previous_hovered_, false);
  if (hovered_ != kGalleryNone) Redraw(hovered_, false);
}

// The parts sheet and the locked picture serve all categories and are not loaded again.
void CGalleryMode::SwitchCategory(int category) {
  category_ = category;
  page_ = 0;
  LoadList();
  PreparePage();
  if (!LoadPicture(Format(files_.background, category_), back_, false) || !LoadPageSheet()) return Leave(-1);
  DrawAll();
  PaintAll();
}

void CGalleryMode::SwitchPage(int page) {
  page_ = page;
  PreparePage();
  if (!LoadPageSheet()) return Leave(-1);
  DrawAll();
  PaintAll();
}

void CGalleryMode::OnDecide() {
  const int id = hovered_;
  if (IsTab(id) && id != category_) {
    Redraw(id, true);
    WaitRelease(INPUT_ENTER);
    // The run can end while waiting for the release, so running_ is checked before more work is
    // done.
    if (running_) SwitchCategory(id);
  } else if (IsPageButton(id) && id - kGalleryFirstPageButton != page_) {
    SwitchPage(id - kGalleryFirstPageButton);
  } else if (id == kGalleryReturn) {
    Redraw(id, true);
    WaitRelease(INPUT_ENTER);
    if (running_) LeaveGallery();
    return;
  } else if (IsThumb(id)) {
    const int slot = id - kGalleryFirstThumb;
    if (slots_[static_cast<size_t>(slot)].unlocked) {
      Redraw(id, true);
      Choose(ItemOfSlot(slot));
      if (!running_) return;
    } else {
      DrawAll();
      PaintAll();
    }
  }
  WaitRelease(INPUT_ENTER);
}

void CGalleryMode::OnCancel() {
  WaitRelease(INPUT_SPACE);
  if (running_) LeaveGallery();
}

// Gives the target by layout; except for the tab below, it does not check that the target is
// enabled, which MoveCursor does. From id 25 (slot 4) the arrows lead to 22, 28, 24 and 26.
// Thumbnails at the page's edge lead to the current tab, the page buttons or the return button.
int CGalleryMode::Neighbour(int id, Direction d) const {
  const int page_button = kGalleryFirstPageButton + page_;
  if (IsThumb(id)) {
    const int slot = id - kGalleryFirstThumb, row = slot / 3, column = slot % 3;
    switch (d) {
      case kUp: return row > 0 ? id - 3 : page_button;
      case kDown: return row < 2 ? id + 3 : kGalleryReturn;
      case kLeft: return column > 0 ? id - 1 : category_;
      case kRight: return column < 2 ? id + 1 : page_button + 1;
    }
  }
  if (IsTab(id)) {
    switch (d) {
      case kUp: return id > 0 ? id - 1 : kGalleryNone;
      case kDown: return id + 1 < kGalleryCategories && Enabled(id + 1) ? id + 1 : kGalleryReturn;
      case kLeft: return kGalleryNone;
      case kRight: return kGalleryFirstThumb;
    }
  }
  if (IsPageButton(id)) {
    switch (d) {
      case kUp: return kGalleryNone;
      case kDown: return kGalleryFirstThumb;
      case kLeft: return id > kGalleryFirstPageButton ? id - 1 : kGalleryNone;
      case kRight: return id + 1 < kGalleryReturn ? id + 1 : kGalleryNone;
    }
  }
  if (id == kGalleryReturn) {
    switch (d) {
      case kUp: return category_;
      case kRight: return kGalleryFirstThumb + 6;
      default: return kGalleryNone;
    }
  }
  // Nothing hovered yet: the first thumbnail.
  return kGalleryFirstThumb;
}

// Waiting for the release makes one key press one move. hovered_ is not set here: it changes when
// Update next tests the warped cursor, for example at (368, 204) for the first thumbnail.
void CGalleryMode::MoveCursor(Direction d, uint32_t mask) {
  WaitRelease(mask);
  if (!running_) return;
  const int to = Neighbour(hovered_, d);
  if (to != kGalleryNone && Enabled(to)) engine_.keys.WarpCursor(Centre(kControls[to].r));
}

// The CG gallery.

namespace {

// The base class keeps a reference to this, so it must outlive every gallery object.
const GalleryFiles kCgFiles{GalleryKind::kPictures, "cgm_bk%01d.bmp", "cgm_cp.abm", "cgm%01d%02d.bmp", "cgm_no.abm",
                            "cglist.datのファイルデータ取得に失敗しました。",
                            "m_pCGListDataのメモリ取得に失敗しました。"};
const GalleryFiles kSceneFiles{GalleryKind::kScenes, "hm_bk%01d.bmp", "hm_cp.abm", "hm%01d%02d.bmp", "hm_no.abm",
                               "hmlist.datのファイルデータ取得に失敗しました。",
                               "m_pHmListDataのメモリ取得に失敗しました。"};

// The largest picture the viewer takes (a side of four screens' extent at most).
constexpr int kViewerMaxWidth = 4 * platform::kScreenWidth, kViewerMaxHeight = 4 * platform::kScreenHeight;
// Larger pictures pan this many pixels each interval.
constexpr int kPanStep = 2;
// With a step of 2 pixels this pans at most 100 pixels a second.
constexpr uint64_t kPanIntervalMs = 20;

}  // namespace

CCGMode::CCGMode(ModeContext& engine) : CGalleryMode(engine, kCgFiles) {}

void CCGMode::StartPosition() {
  category_ = 0;
  page_ = 0;
}

// Tries .bmp, then .abm. The header's size is checked before decoding, so an oversized picture is
// never decoded, and picture_ is replaced only on success.
bool CCGMode::LoadViewerPicture(const std::string& name) {
  auto bytes = ReadPictureFile(engine_, name + ".bmp");
  if (!bytes) bytes = ReadPictureFile(engine_, name + ".abm");
  const auto h = bytes ? ReadPictureHeader(bytes->data(), bytes->size()) : std::nullopt;
  PartsPicture picture;
  if (!h || h->width > kViewerMaxWidth || h->height > kViewerMaxHeight ||
      !DecodePartsPicture(picture, std::move(*bytes), &engine_.use_mmx)) {
    ShowBadPictureMessage(engine_, name);
    return false;
  }
  picture_ = std::move(picture);
  return true;
}

void CCGMode::DrawViewer(int offset) {
  CBuffer& screen = Screen();
  const CBuffer& p = picture_.buffer;
  FillColour(screen, 0, 0, screen.Width(), screen.Height(), 0);
  // A smaller picture is centred; a larger one shows the part `offset` pixels in.
  const int extra_x = p.Width() - screen.Width(), extra_y = p.Height() - screen.Height();
  // Each axis is handled alone. A picture 100 pixels wider and 40 shorter than the screen, at
  // offset 30, is read from x 30 and drawn 20 pixels down.
  const int sx = extra_x > 0 ? std::min(offset, extra_x) : 0, sy = extra_y > 0 ? std::min(offset, extra_y) : 0;
  const int dx = extra_x < 0 ? -extra_x / 2 : 0, dy = extra_y < 0 ? -extra_y / 2 : 0;
  CopyRect(screen, dx, dy, std::min(p.Width(), screen.Width()), std::min(p.Height(), screen.Height()), p, sx, sy);
  PaintAll();
}

// The result is false when the picture fails or the run ends. Space returns true but leaves go_on
// false, so the caller's loop stops without an error.
bool CCGMode::ShowVariation(int record, bool& go_on) {
  viewed_ = record;
  go_on = false;
  if (!LoadViewerPicture(List().records[static_cast<size_t>(record)].name)) return false;
  const CBuffer& p = picture_.buffer;
  // The larger excess sets the length of the pan; DrawViewer stops the other axis at its own end.
  // For a picture that fits, this is 0 or less and nothing pans.
  const int extent = std::max(p.Width() - platform::kScreenWidth, p.Height() - platform::kScreenHeight);
  int offset = 0;
  uint64_t last_step = engine_.Now();
  DrawViewer(offset);
  while (PumpAndWait()) {
    if (Held(INPUT_ENTER)) {
      WaitRelease(INPUT_ENTER);
      go_on = true;
      return true;
    }
    if (Held(INPUT_SPACE)) {
      WaitRelease(INPUT_SPACE);
      return true;
    }
    if (offset < extent && engine_.Now() >= last_step + kPanIntervalMs) {
      offset = std::min(extent, offset + kPanStep);
      last_step = engine_.Now();
      DrawViewer(offset);
    }
  }
  return false;
}

void CCGMode::Choose(int item) {
  // Without this wait the viewer would find Enter still held and skip the first picture.
  WaitRelease(INPUT_ENTER);
  if (!running_) return;
  const GalleryItem& it = List().items[static_cast<size_t>(item)];
  const std::set<std::string> globals = GlobalNames(engine_.script);
  bool go_on = true;
  for (int r = it.first; go_on && r < it.first + it.count; ++r) {
    if (!globals.count(platform::FoldAscii(List().records[static_cast<size_t>(r)].name))) continue;
    if (!ShowVariation(r, go_on)) break;
  }
  // Done before the running_ check, so the picture is also dropped when the run ended inside the
  // viewer.
  viewed_ = -1;
  picture_ = {};
  if (!running_) return;
  // The gallery is drawn again whole: no copy of it needs keeping meanwhile.
  DrawAll();
  PaintAll();
}

// The scene gallery.

CHMode::CHMode(ModeContext& engine) : CGalleryMode(engine, kSceneFiles) {}

void CHMode::StartPosition() {
  // The category and page of the last run are kept; the script hears -1 unless a scene is chosen.
  replay_ = false;
  // Enter calls this before loading anything, so -1 is in place even if the gallery then fails to
  // open.
  Reg(engine_.script).SetInt(-1);
}

void CHMode::Choose(int item) {
  // The item's first record supplies the scene number, whichever of its records unlocked the
  // thumbnail.
  const GalleryRecord& r = List().records[static_cast<size_t>(List().items[static_cast<size_t>(item)].first)];
  Reg(engine_.script).SetInt(r.scene);
  replay_ = true;
  WaitRelease(INPUT_ENTER);
  if (running_) LeaveGallery();
}

}  // namespace tul
