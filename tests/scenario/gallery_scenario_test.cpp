// The CG and scene galleries on the real loop: thumbnails locked and unlocked
// by the global variables, the variation label, the viewer, tabs and pages,
// the keys, the scene choice reaching the script, and bad pictures and names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modes/program_modes.h"
#include "resources/gallery_list.h"
#include "resources/picture_writer.h"
#include "scenario/scenario_support.h"
#include "script/persistent_store.h"
#include "script/variables.h"

namespace tul::test {
namespace {

using platform::InputEvent;
using platform::Point;

using Pixels = std::vector<uint8_t>;

// Cell s of the page sheet is 0xRR80C8 with RR = 0x10 (s + 1).
uint32_t CellColour(int slot) { return static_cast<uint32_t>(0x10 * (slot + 1)) << 16 | 0x80C8; }
// Builds a 768 by 432 sheet of nine 256 by 144 cells, numbered row by row, as BGRA bytes. Pixel
// (300, 200) has row 1 and column 1, so it takes cell 4, colour 0x5080C8, stored as C8 80 50 FF. A
// flat colour per cell lets one pixel at a thumbnail's centre tell which cell was drawn.
Pixels PageSheet() {
  Pixels px(768 * 432 * 4);
  for (int y = 0; y < 432; ++y)
    for (int x = 0; x < 768; ++x) {
      const uint32_t c = CellColour(y / 144 * 3 + x / 256);
      uint8_t* p = &px[(static_cast<size_t>(y) * 768 + x) * 4];
      p[0] = c & 0xFF, p[1] = (c >> 8) & 0xFF, p[2] = static_cast<uint8_t>(c >> 16), p[3] = 0xFF;
    }
  return px;
}

// Each channel darkened towards black by s/256, as the thumbnails are.
uint32_t Darkened(uint32_t rgb, int s) {
  // The division rounds towards minus infinity, where plain integer division would round towards
  // zero. With c = 255 and s = 128, num is -32640 and the quotient -128, giving 127; truncation
  // would give 128, and exact pixel comparisons would fail by one.
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    const int c = static_cast<int>((rgb >> (8 * k)) & 0xFF);
    const int num = -s * c;
    out |= static_cast<uint32_t>(c + (num >= 0 ? num / 256 : -((-num + 255) / 256))) << (8 * k);
  }
  return out;
}

// Colours are 0xRRGGBB, as HostPixel returns them. They differ from one another, so a single pixel
// identifies the picture on the screen.
constexpr uint32_t kBack0 = 0x203040, kBack1 = 0x402010, kLocked = 0xE0E0E0;
constexpr uint32_t kEv01a = 0x00FF00, kEv01b = 0x0000FF, kEv01c = 0xFF0000, kEv02Top = 0x112233, kEv02Bottom = 0x445566;

// Thumbnails are 256 by 144, three to a row. The rows are 197 and 199 pixels apart, hence the
// table instead of a fixed step. Slot 4 gives x = 240 + 290 + 128 = 658 and y = 329 + 72 = 401.
Point ThumbCentre(int slot) {
  const int ys[3] = {132, 329, 528};
  return {240 + 290 * (slot % 3) + 128, ys[slot / 3] + 72};
}
Point PageButton(int page) { return {790 + 48 * page + 24, 65}; }
Point TabCentre(int tab) { return {108, 70 + 130 * tab + 56}; }

// A script that loops on a wait, so the game stays alive without reaching END while a test opens a
// gallery directly.
const char* kIdle = "::START\n\n:idle\nwait(1000)\n^jp(idle)\n::END\n";

// Category 0: ev01a-c (one item of three variations), ev02 (tall, pans),
// ev03, then seven more single items (two pages); category 1: two items.
std::vector<GalleryRecord> Category0() {
  // Records sharing the second field form one item, so the three ev01 records fill a single
  // thumbnail. The twelve records make ten items: nine on the first page and one on the second.
  std::vector<GalleryRecord> r = {{"ev01a", 1, 0}, {"ev01b", 1, 0}, {"ev01c", 1, 0}, {"ev02", 2, 0}, {"ev03", 3, 0}};
  for (int i = 4; i <= 10; ++i) r.push_back({"more" + std::to_string(i), static_cast<uint32_t>(i), 0});
  return r;
}

// Fixture that writes a small set of gallery files and reads results back from the host's frame.
// Opening a gallery from a test returns when that gallery has ended, so clicks, keys and probes
// have to be scheduled before the call. Probes record values while the gallery runs, and the
// checks follow after it returns.
class GalleryTest : public ::testing::Test {
 protected:
  explicit GalleryTest(const Scripts& scripts = {{"START", kIdle}, {"TITLE", kIdle}}) : game_(scripts) {}
  void SetUp() override {
    game_.Start();
    const auto grp = Dir() / "GRP";
    // Both galleries get the same pictures under their own prefixes, cgm for pictures and hm for
    // scenes. Writing them after the start is soon enough, because they are read when a gallery
    // opens.
    for (const char* prefix : {"cgm", "hm"}) {
      const std::string p = prefix;
      WriteFile(grp / (p + "_bk0.bmp"), WriteBmp24(1280, 720, Solid(1280, 720, 0xFF000000 | kBack0).data()));
      WriteFile(grp / (p + "_bk1.bmp"), WriteBmp24(1280, 720, Solid(1280, 720, 0xFF000000 | kBack1).data()));
      WriteFile(grp / (p + "_cp.abm"), WriteAlphaRun32(864, 528, Solid(864, 528, 0xFF808080).data()));
      WriteFile(grp / (p + "_no.abm"), WriteAlphaRun32(256, 144, Solid(256, 144, 0xFF000000 | kLocked).data()));
      // The first digit is the category and the last two the page: 000 and 001 serve category 0,
      // 100 serves category 1. Category 3 has a list but no sheet here, so a test that opens its
      // tab must write one.
      WriteFile(grp / (p + "000.bmp"), WriteBmp24(768, 432, PageSheet().data()));
      WriteFile(grp / (p + "001.bmp"), WriteBmp24(768, 432, PageSheet().data()));
      WriteFile(grp / (p + "100.bmp"), WriteBmp24(768, 432, PageSheet().data()));
    }
    // Full pictures exist just for the ev01 variations and ev02. A test that views another record
    // has to write its picture first.
    const std::pair<const char*, uint32_t> pictures[] = {{"ev01a", kEv01a}, {"ev01b", kEv01b}, {"ev01c", kEv01c}};
    for (auto [name, colour] : pictures) {
      WriteFile(grp / (std::string(name) + ".bmp"), WriteBmp24(1280, 720, Solid(1280, 720, 0xFF000000 | colour).data()));
    }
    // Two screens high: the lower colour is copied in from byte 1280 * 720 * 4, the start of row
    // 720. The colour at a fixed screen row thus shows how far the picture has panned.
    Pixels tall = Solid(1280, 1440, 0xFF000000 | kEv02Top);
    const Pixels bottom = Solid(1280, 720, 0xFF000000 | kEv02Bottom);
    std::copy(bottom.begin(), bottom.end(), tall.begin() + 1280 * 720 * 4);
    WriteFile(grp / "ev02.abm", WriteAlphaRun32(1280, 1440, tall.data()));
    WriteList("cglist00.dat", Category0(), GalleryKind::kPictures);
    WriteList("cglist01.dat", {{"ev11", 1, 0}, {"ev12", 2, 0}}, GalleryKind::kPictures);
    // List 02 is left out on purpose, so that there is a gap in the tabs for the tab and arrow key
    // tests.
    WriteList("cglist03.dat", {{"ev31", 1, 0}}, GalleryKind::kPictures);
    // The third field is the scene number that a script receives when the scene is chosen.
    WriteList("hmlist00.dat", {{"h01", 0, 11}, {"h02", 0, 12}}, GalleryKind::kScenes);
  }
  // Replaces a list of the same name, so a test can swap in its own records before it opens the
  // gallery.
  void WriteList(const char* name, const std::vector<GalleryRecord>& records, GalleryKind kind) {
    WriteFile(Dir() / name, WriteGalleryList(records, kind));
  }
  // Marks a record as seen by setting the persistent variable of the same name to integer 1. The
  // name must match the record's, apart from letter case.
  void See(const char* name) {
    ScriptValue one;
    one.kind = kKindInt;
    one.cell = 1;
    SetPersistent(engine(), name, one);
  }
  Engine& engine() { return game_.engine(); }
  std::filesystem::path Dir() { return engine().config.game_dir; }
  // The cast is unchecked: the fixture depends on the engine's presenter being a ProgramModes.
  ProgramModes& Modes() { return static_cast<ProgramModes&>(*engine().presenter); }
  CCGMode& Cg() { return Modes().CGGallery(); }
  platform::HeadlessHost& Host() { return game_.host(); }
  // Packs the host's BGR bytes into 0xRRGGBB and drops the fourth byte, so results compare
  // directly with the colour constants.
  uint32_t HostPixel(Point p) {
    const uint8_t* px = Host().Frame().data() + (static_cast<size_t>(p.y) * platform::kScreenWidth + p.x) * 4;
    return static_cast<uint32_t>(px[2]) << 16 | static_cast<uint32_t>(px[1]) << 8 | px[0];
  }
  // The columns of slot's label strip (2 to 18 rows below its top) that hold white text.
  std::vector<int> LabelColumns(int slot) {
    // Columns count from the thumbnail's left edge, ascend and appear once each, so front and back
    // bound the text. The threshold of 200 on all three channels excludes the sheet's cells, whose
    // green is at most 128, and the halved locked picture at 112.
    std::vector<int> columns;
    const Point c = ThumbCentre(slot);
    for (int x = c.x - 128; x < c.x + 128; ++x)
      for (int y = c.y - 72 + 2; y < c.y - 72 + 18; ++y) {
        const uint32_t p = HostPixel({x, y});
        if ((p >> 16) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) {
          columns.push_back(x - (c.x - 128));
          break;
        }
      }
    return columns;
  }
  void KeyAt(uint64_t ms, int key) { game_.KeyAt(ms, key); }
  // Space, and twice more later: a gallery that failed to close a viewer
  // still ends, so a fault fails the test instead of holding it.
  void LeaveAt(uint64_t ms) {
    for (uint64_t t : {ms, ms + 700, ms + 1400}) KeyAt(t, platform::kKeySpace);
  }
  std::vector<std::string> Messages() { return game_.Messages(); }

  ScenarioGame game_;
};

TEST_F(GalleryTest, ThumbnailsAreUnlockedByTheGlobalsOfTheirRecords) {
  See("EV01B");  // names compare without regard to case
  See("ev03");
  // The pointer arrives at 700, between the two probes, so the same thumbnail is sampled idle and
  // then hovered. Cell 2, 0x3080C8, reads 0x184064 when darkened by 128 and 0x246096 when darkened
  // by 64.
  const Point hovered = ThumbCentre(2);
  game_.MoveAt(700, hovered);
  uint32_t unlocked = 0, locked = 0, thumb2 = 0, hover = 0;
  std::vector<int> label, locked_label;
  GallerySlot first;
  Probes probes(Host(), {{600, [&] {
                            unlocked = HostPixel(ThumbCentre(0));
                            locked = HostPixel(ThumbCentre(1));
                            thumb2 = HostPixel(ThumbCentre(2));
                            label = LabelColumns(0);
                            locked_label = LabelColumns(1);
                            first = Cg().Slot(0);
                          }},
                         {800, [&] { hover = HostPixel(hovered); }}});
  LeaveAt(900);
  EXPECT_EQ(Modes().OpenCGGallery(), 0);
  EXPECT_EQ(unlocked, Darkened(CellColour(0), 128));
  EXPECT_EQ(thumb2, Darkened(CellColour(2), 128));
  // The locked picture, halved, blended over the background with its alpha of 255.
  const uint32_t half = Darkened(kLocked, 128);
  // An alpha of 255 over 256 does not quite reach the source colour. The halved picture is 112 per
  // channel; over a background of 64 that gives 64 + 48 * 255 / 256 = 111, so the expected pixel
  // is 0x6F6F6F and not 0x707070.
  uint32_t over = 0;
  for (int k = 0; k < 3; ++k) {
    const int d = static_cast<int>((kBack0 >> (8 * k)) & 0xFF), c = static_cast<int>((half >> (8 * k)) & 0xFF);
    over |= static_cast<uint32_t>(d + (c - d) * 255 / 256) << (8 * k);
  }
  EXPECT_EQ(locked, over);
  EXPECT_EQ(hover, Darkened(CellColour(2), 64));
  // "1/3": one of three variations seen, three characters of 9 pixels ending 4 from the right edge.
  EXPECT_EQ(first.seen, 1);
  EXPECT_EQ(first.total, 3);
  ASSERT_FALSE(label.empty());
  // The text must lie in columns 225 to 251 of the thumbnail.
  EXPECT_GE(label.front(), 256 - 4 - 27);
  EXPECT_LT(label.back(), 256 - 4);
  EXPECT_TRUE(locked_label.empty());
}

TEST_F(GalleryTest, TheViewerShowsOnlyTheSeenVariationsThenTheGalleryAgain) {
  // The middle variation stays unseen, so the first Enter has to go from record 0 to record 2, and
  // the second, with no seen variation left, closes the viewer.
  See("ev01a");
  See("ev01c");
  game_.ClickAt(600, ThumbCentre(0));
  KeyAt(1000, platform::kKeyEnter);
  KeyAt(1400, platform::kKeyEnter);
  // ViewedRecord gives -1 when nothing is viewed, so the start value is -2: a probe that did not
  // run cannot pass for a closed viewer.
  int first = -2, second = -2, after = -2;
  uint32_t first_pixel = 0, second_pixel = 0, gallery_pixel = 0;
  Probes probes(Host(), {{800, [&] { first = Cg().ViewedRecord(), first_pixel = HostPixel({640, 360}); }},
                         {1200, [&] { second = Cg().ViewedRecord(), second_pixel = HostPixel({640, 360}); }},
                         {1600, [&] { after = Cg().ViewedRecord(), gallery_pixel = HostPixel(ThumbCentre(0)); }}});
  LeaveAt(1800);
  EXPECT_EQ(Modes().OpenCGGallery(), 0);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(first_pixel, kEv01a);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(second_pixel, kEv01c);
  EXPECT_EQ(after, -1);
  EXPECT_EQ(gallery_pixel, Darkened(CellColour(0), 64)) << "the gallery again, its thumbnail under the mouse";
}

TEST_F(GalleryTest, ATallerPicturePansDownToItsEndAndSpaceClosesIt) {
  See("ev02");
  game_.ClickAt(600, ThumbCentre(1));
  uint32_t top = 0, end = 0, closed = 0;
  // Row 10 of the screen shows the lower colour once the pan has passed 700 rows; at the full
  // offset of 720 it is row 730 of the picture. The late probe leaves the pan over eight seconds
  // to get there.
  Probes probes(Host(), {{800, [&] { top = HostPixel({640, 10}); }},
                         {9000, [&] { end = HostPixel({640, 10}); }},
                         {9300, [&] { closed = HostPixel(ThumbCentre(1)); }}});
  // This Space closes the viewer alone. The probe at 9300 must find the gallery still open, before
  // the keys from 9500 on leave it.
  KeyAt(9100, platform::kKeySpace);
  LeaveAt(9500);
  EXPECT_EQ(Modes().OpenCGGallery(), 0);
  EXPECT_EQ(top, kEv02Top);
  EXPECT_EQ(end, kEv02Bottom);
  EXPECT_EQ(closed, Darkened(CellColour(1), 64));
}

TEST_F(GalleryTest, TabsFollowTheListFilesAndPageButtonsTheItems) {
  game_.ClickAt(600, PageButton(1));
  game_.ClickAt(900, TabCentre(1));
  std::vector<bool> enabled;
  int page = -1, second_page_items = 0, category = -1, page_after = -1;
  uint32_t background = 0;
  Probes probes(Host(), {{500, [&] {
                            // Ids 0 to 3 are the tabs; 10 to 12 are the first three page buttons.
                            for (int id : {0, 1, 2, 3, 10, 11, 12}) enabled.push_back(Cg().Enabled(id));
                          }},
                         {800, [&] {
                            page = Cg().Page();
                            for (int s = 0; s < kGallerySlots; ++s) second_page_items += Cg().Slot(s).present;
                          }},
                         {1200, [&] {
                            category = Cg().Category();
                            page_after = Cg().Page();
                            // Row 700 lies below the last thumbnails, which end at row 672, so
                            // this pixel is bare background.
                            background = HostPixel({640, 700});
                          }}});
  LeaveAt(1300);
  EXPECT_EQ(Modes().OpenCGGallery(), 0);
  // Lists 00, 01 and 03: tab 2 has no list and stays off; ten items make two pages.
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true, true, true, false}));
  EXPECT_EQ(page, 1);
  EXPECT_EQ(second_page_items, 1);
  EXPECT_EQ(category, 1);
  // The page was 1 before the tab was clicked; changing category goes back to the first page.
  EXPECT_EQ(page_after, 0);
  EXPECT_EQ(background, kBack1);
}

TEST_F(GalleryTest, ArrowKeysMoveTheCursorToTheNeighbouringControl) {
  struct Case {
    Point from;
    int key;
    int hovered;
  };
  // From tab 1 the cursor goes to the return button and does not skip on to tab 3, although that
  // tab has a list.
  const Case cases[] = {
      {ThumbCentre(0), platform::kKeyRight, kGalleryFirstThumb + 1},
      {ThumbCentre(7), platform::kKeyDown, kGalleryReturn},
      {ThumbCentre(3), platform::kKeyLeft, 0},                        // the current category's tab
      {ThumbCentre(1), platform::kKeyUp, kGalleryFirstPageButton},    // the current page's button
      {ThumbCentre(2), platform::kKeyRight, kGalleryFirstPageButton + 1},
      {TabCentre(1), platform::kKeyDown, kGalleryReturn},             // tab 2 is off
  };
  for (const Case& c : cases) {
    // Each case opens the gallery anew: the pointer sets the starting control, the key moves from
    // it, the probe reads the result, and Space ends the run before the next case.
    game_.MoveAt(500, c.from);
    KeyAt(600, c.key);
    int hovered = -1;
    Probes probes(Host(), {{700, [&] { hovered = Cg().Hovered(); }}});
    KeyAt(800, platform::kKeySpace);
    EXPECT_EQ(Modes().OpenCGGallery(), 0);
    EXPECT_EQ(hovered, c.hovered) << c.from.x << "," << c.from.y << " key " << c.key;
  }
}

TEST_F(GalleryTest, MissingOrWrongPicturesEndTheGalleryWithTheLoadersMessage) {
  struct Case {
    const char* file;
    Pixels bytes;  // empty: removed
  };
  const Case cases[] = {
      {"cgm000.bmp", {}},
      {"cgm_no.abm", WriteAlphaRun32(128, 144, Solid(128, 144, 0xFFFFFFFF).data())},
      {"cgm_cp.abm", {}},
  };
  for (const Case& c : cases) {
    const auto path = Dir() / "GRP" / c.file;
    // The good bytes are kept and written back at the end of the case, so one file at a time is at
    // fault and the last opening finds a complete set.
    const Pixels good = ReadFileBytes(path);
    if (c.bytes.empty()) {
      std::filesystem::remove(path);
    } else {
      WriteFile(path, c.bytes);
    }
    // Messages accumulate over the cases, so the count is compared with the one before: a failed
    // opening must add exactly one.
    const size_t before = Messages().size();
    EXPECT_EQ(Modes().OpenCGGallery(), -1) << c.file;
    const std::vector<std::string> after = Messages();
    ASSERT_EQ(after.size(), before + 1) << c.file;
    EXPECT_EQ(after.back(), std::string("ファイルオープンエラー|不正なグラフィック指定：") + c.file);
    WriteFile(path, good);
  }
  // Scheduled only now because the failed openings return by themselves, without waiting for a
  // key.
  LeaveAt(600);
  EXPECT_EQ(Modes().OpenCGGallery(), 0) << "with every picture back";
}

TEST_F(GalleryTest, AViewerNameLeadingOutOfTheGraphicsIsRefused) {
  // A picture the name would reach, beside GRP and beside the game folder.
  const Pixels outside = WriteBmp24(1280, 720, Solid(1280, 720, 0xFFFF00FF).data());
  // Real pictures are placed where the two names lead, so a viewer that followed them would show
  // magenta. Without these files, a refusal could not be told from a picture that is merely
  // absent.
  WriteFile(Dir() / "out.bmp", outside);
  WriteFile(Dir().parent_path() / "out.bmp", outside);
  WriteList("cglist00.dat", {{"..\\out", 1, 0}, {"..\\..\\out", 2, 0}}, GalleryKind::kPictures);
  // The records must count as seen, or the clicks would do nothing and no name would be tried.
  See("..\\out");
  See("..\\..\\out");
  game_.ClickAt(600, ThumbCentre(0));
  game_.ClickAt(900, ThumbCentre(1));
  uint32_t first = 0, second = 0;
  Probes probes(Host(), {{800, [&] { first = HostPixel({640, 700}); }}, {1100, [&] { second = HostPixel({640, 700}); }}});
  LeaveAt(1200);
  EXPECT_EQ(Modes().OpenCGGallery(), 0);
  // This file lies outside the game folder, so the test removes it itself, ahead of the ASSERT
  // below that could return early.
  std::filesystem::remove(Dir().parent_path() / "out.bmp");
  EXPECT_EQ(first, kBack0);
  EXPECT_EQ(second, kBack0);
  const std::vector<std::string> m = Messages();
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[m.size() - 2], "ファイルオープンエラー|不正なグラフィック指定：..\\out");
  EXPECT_EQ(m.back(), "ファイルオープンエラー|不正なグラフィック指定：..\\..\\out");
}

TEST_F(GalleryTest, TheSceneGalleryKeepsItsPlaceBetweenRunsTheCgGalleryStartsAtItsFirstPage) {
  // Gives the scene gallery a second tab to click; the picture gallery has its list 01 from SetUp.
  WriteList("hmlist01.dat", {{"h11", 0, 21}}, GalleryKind::kScenes);
  struct Case {
    const char* what;
    CGalleryMode& gallery;
    int (ProgramModes::*open)();
    int second_category;
  };
  const Case cases[] = {{"scenes", Modes().SceneGallery(), &ProgramModes::OpenSceneGallery, 1},
                        {"pictures", Modes().CGGallery(), &ProgramModes::OpenCGGallery, 0}};
  for (const Case& c : cases) {
    game_.ClickAt(500, TabCentre(1));
    KeyAt(900, platform::kKeySpace);
    EXPECT_EQ((Modes().*c.open)(), 0) << c.what;
    // Both galleries still report category 1 after closing. They differ at the next opening, where
    // the picture gallery goes back to category 0 and the scene gallery stays at 1.
    EXPECT_EQ(c.gallery.Category(), 1) << c.what;
    int category = -1;
    Probes probes(Host(), {{500, [&] { category = c.gallery.Category(); }}});
    KeyAt(600, platform::kKeySpace);
    EXPECT_EQ((Modes().*c.open)(), 0) << c.what;
    EXPECT_EQ(category, c.second_category) << c.what;
  }
}

// The scene gallery from a script: a locked scene does nothing, an unlocked
// one ends the gallery with its number in reg; Space leaves -1 there.
class SceneGalleryTest : public GalleryTest {
 protected:
  // The script unlocks h02 and opens the scene gallery twice with float(4). It copies reg after
  // each run, since the second run overwrites the first result, and then idles so that the
  // variables can be read.
  SceneGalleryTest()
      : GalleryTest({{"START", "::START\n\nvar %chosen,%left\nglobal(%h02,1)\nfloat(4)\n%chosen=%reg\nfloat(4)\n"
                               "%left=%reg\n:idle\nwait(1000)\n^jp(idle)\n::END\n"},
                     {"TITLE", kIdle}}) {}
};

TEST_F(SceneGalleryTest, AnUnlockedSceneLeavesItsNumberInRegAndSpaceLeavesMinusOne) {
  game_.ClickAt(600, ThumbCentre(0));  // h01: locked
  int running_after_locked = -1;
  Probes probes(Host(), {{800, [&] { running_after_locked = Modes().SceneGallery().Running(); }}});
  // Choosing h02 ends the first gallery with 12, the number in its record, and the script opens
  // the second one, which the Space at 2000 closes.
  game_.ClickAt(900, ThumbCentre(1));  // h02
  KeyAt(2000, platform::kKeySpace);
  // The script opens the galleries here, so the test runs the game's own loop for long enough to
  // cover both.
  game_.RunFor(3000);
  EXPECT_EQ(running_after_locked, 1);
  EXPECT_EQ(game_.Int("chosen"), 12);
  EXPECT_EQ(game_.Int("left"), -1);
  EXPECT_FALSE(Modes().SceneGallery().Replay());
}

}  // namespace
}  // namespace tul::test
