// The save and load screen on the real loop: the rows read from the slot
// files, the newest marker, thumbnails, the comment box, and a save and a load
// through the screen against quick save and quick load.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>

#include "media/sound_output.h"
#include "media/sound_writer.h"
#include "modes/program_modes.h"
#include "persistence/slot_file.h"
#include "platform/show_message.h"
#include "resources/picture_writer.h"
#include "saves/game_slots.h"
#include "scenario/scenario_support.h"
#include "script/interpreter.h"

namespace tul::test {
namespace {

using platform::InputEvent;
using platform::Point;
namespace fs = std::filesystem;

// A loop of prompts: %n counts the lines shown.
const Scripts kGame = {
    {"START",
     "::START\nnop\nvar %n\nfnt(20,0xFFFFFF,0,0)\nwnd(1)\nwnd(0,POS,100,400)\nwnd(0,SIZE,600,150)\n"
     "wnd(0,TXT,10,10,4,0,4,20)\nwndon(1)\nmemo(\"chapter\")\n"
     "^wh(%n<9)\n%n+=1\nあいう\n\n^endw\nwait(1000000)\n::END\n"},
};

constexpr uint32_t kBackground = 0x203040, kLoadBackground = 0x402030;

std::vector<uint8_t> Pixels(int w, int h, const std::function<uint32_t(int, int)>& bgra) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = bgra(x, y);
      std::memcpy(&px[(static_cast<size_t>(y) * w + x) * 4], &v, 4);
    }
  return px;
}

// The parts sheet tells every cell apart: red 0x80, green y / 4, blue x / 4.
uint32_t SheetColour(int x, int y) { return 0xFF800000u | static_cast<uint32_t>(y / 4) << 8 | static_cast<uint32_t>(x / 4); }
uint32_t SheetAt(Point source) { return SheetColour(source.x, source.y) & 0xFFFFFFu; }

// Blending an opaque part rounds each channel by at most one step.
bool Near(uint32_t seen, uint32_t want) {
  for (int shift : {0, 8, 16}) {
    if (std::abs(static_cast<int>(seen >> shift & 0xFF) - static_cast<int>(want >> shift & 0xFF)) > 1) return false;
  }
  return true;
}

// The panel picture: a grey panel, yes buttons green, no buttons blue.
uint32_t PanelColour(int x, int y) {
  if (y < 472) return 0xFF808080u;
  return x < 256 ? 0xFF00C000u : 0xFF0000C0u;
}

void WriteScreenPictures(const fs::path& game, std::string_view prefix, uint32_t background) {
  const fs::path grp = game / "GRP";
  const std::string p(prefix);
  WriteFile(grp / (p + "_bk.bmp"), WriteBmp24(1280, 720, Pixels(1280, 720, [&](int, int) { return 0xFF000000u | background; }).data()));
  WriteFile(grp / (p + "_cp.abm"), WriteAlphaRun32(560, 552, Pixels(560, 552, SheetColour).data()));
  WriteFile(grp / (p + "_yn.abm"), WriteAlphaRun32(744, 712, Pixels(744, 712, PanelColour).data()));
}

// The header of a slot file as far as the screen reads it.
std::vector<uint8_t> SlotHeader(std::string_view memo, std::string_view comment) {
  std::vector<uint8_t> bytes(112, 0);
  bytes[0] = 1;
  std::memcpy(&bytes[16], memo.data(), std::min<size_t>(memo.size(), 64));
  std::memcpy(&bytes[80], comment.data(), std::min<size_t>(comment.size(), 32));
  return bytes;
}

void SetModified(const fs::path& file, std::time_t t) {
  fs::last_write_time(file, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(t)));
}

constexpr Point RowCentre(int row) { return {664 + 280, 96 + 60 * row + 28}; }
constexpr Point TabCentre(int page) { return {688 + 53 * page + 24, 65}; }
constexpr Point kReturnCentre{320, 607};
constexpr Point kQuickRowCentre{320, 514};
constexpr Point kYes{508, 434}, kNo{775, 434}, kCommentBox{640, 344};
constexpr std::time_t kNoon = 1798632000;  // 2026-12-30 12:00 UTC

class SaveScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Captions show local time: the tests fix the zone.
    const char* tz = std::getenv("TZ");
    saved_tz_ = tz ? tz : "";
    had_tz_ = tz != nullptr;
    setenv("TZ", "UTC", 1);
    tzset();
    WriteScreenPictures(Dir(), "save", kBackground);
    WriteScreenPictures(Dir(), "load", kLoadBackground);
    game_.Start();
    engine().settings[kSetTextSpeed] = 3;
    engine().keys.glide_option = 0;  // the cursor goes where the test moves it
  }
  void TearDown() override {
    if (had_tz_) {
      setenv("TZ", saved_tz_.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  Engine& engine() { return game_.engine(); }
  fs::path Dir() { return dir_.path(); }
  fs::path SaveDir() { return engine().config.save_dir; }
  ProgramModes& Modes() { return static_cast<ProgramModes&>(*engine().presenter); }
  CSaveMode& Screen() { return Modes().SaveScreen(); }
  fs::path SlotPath(int slot) { return SaveDir() / *persistence::SlotFileName(slot); }
  void WriteSlot(int slot, std::time_t t, std::string_view memo = "m", std::string_view comment = "c") {
    WriteFile(SlotPath(slot), SlotHeader(memo, comment));
    SetModified(SlotPath(slot), t);
  }
  // Opens the screen, leaving it with Space at `leave_ms` unless it closes before.
  int Open(int kind, uint64_t leave_ms = 200) {
    game_.KeyAt(leave_ms, platform::kKeySpace);
    const int result = Modes().RunSaveScreen(kind);
    game_.RunFor(leave_ms + 50);  // whatever is left of the input
    return result;
  }
  bool RunUntilPrompt(int limit = 3000) {
    for (int i = 0; i < limit && !game_.Ended(); ++i) {
      if (engine().text.wait_state == PND_FPROMPT) return true;
      game_.RunFrame();
    }
    return false;
  }
  void AdvancePrompt() {
    game_.Click(400, 450);
    game_.RunFor(50);
    ASSERT_TRUE(RunUntilPrompt());
  }
  uint32_t HostPixel(Point p) {
    const uint8_t* q = game_.host().Frame().data() + (static_cast<size_t>(p.y) * platform::kScreenWidth + p.x) * 4;
    return static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[1]) << 8 | q[0];
  }
  persistence::SlotFile ParsedSlot(int slot) {
    const persistence::SlotRead read = persistence::ReadSlotFile(SaveDir(), slot, LiveSlotLimits(engine()));
    EXPECT_EQ(read.status, persistence::ReadStatus::kOk);
    EXPECT_TRUE(read.parse.file.has_value());
    return read.parse.file.value_or(persistence::SlotFile{});
  }

  TempDir dir_;
  ScenarioGame game_{[this] {
    for (const auto& [name, text] : kGame) WriteFile(dir_.path() / "txt" / (name + ".TXT"), ScriptBytes(text));
    return dir_.path();
  }()};
  std::string saved_tz_;
  bool had_tz_ = false;
};

TEST(SaveScreenRules, TheNewestSlotIsTheLatestWriteAndTheLowerSlotOnEqualTimes) {
  struct Case {
    std::vector<std::pair<int, std::time_t>> files;
    int newest;
  } cases[] = {
      {{}, kNoSaveItem},
      {{{3, 100}, {57, 200}, {99, 150}}, 57},
      {{{12, 500}, {5, 500}, {40, 499}}, 5},
      {{{99, 10}}, 99},
  };
  for (const Case& c : cases) {
    std::array<persistence::SlotSummary, 100> slots{};
    for (auto [slot, t] : c.files) slots[static_cast<size_t>(slot)] = {true, t * 1000000000, "", ""};
    EXPECT_EQ(NewestSlot(slots), c.newest);
  }
}

TEST(SaveScreenRules, TheCommentBoxOffersTheSlotsCommentUnlessItIsEmptyOrTheSlotsMemo) {
  struct Case {
    const char* comment;
    const char* slot_memo;
    const char* offered;
  } cases[] = {
      {"my note", "chapter 1", "my note"},
      {"", "chapter 1", "now"},
      {"Chapter 1", "chapter 1", "now"},  // the memo in another case
      {"第一章", "第一章", "now"},
      {"第一章", "第二章", "第一章"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(InitialComment(Sjis(c.comment), Sjis(c.slot_memo), "now"), Sjis(c.offered)) << c.comment;
  }
}

TEST_F(SaveScreenTest, TheScreenOpensOnTheNewestPageWithTheCaptionsOfItsFiles) {
  struct Case {
    std::vector<std::pair<int, std::time_t>> files;
    int page, newest;
  } cases[] = {
      {{}, 0, kNoSaveItem},
      {{{3, kNoon}, {57, kNoon + 60}, {99, kNoon + 30}}, 5, 57},
      {{{12, kNoon}, {5, kNoon}}, 0, 5},
      {{{99, kNoon + 3600}, {0, kNoon}}, 9, 99},
  };
  ASSERT_TRUE(RunUntilPrompt());
  for (const Case& c : cases) {
    fs::remove_all(SaveDir());
    fs::create_directories(SaveDir());
    for (auto [slot, t] : c.files) WriteSlot(slot, t);
    EXPECT_EQ(Open(kSaveScreenSave), 0);
    EXPECT_EQ(Screen().Page(), c.page);
    EXPECT_EQ(Screen().Newest(), c.newest);
  }
  // The last case: page 10, slot 99 is "No.00" with its time; slot 98 has no file.
  EXPECT_EQ(Screen().Caption(9), "No.00 2026/12/30 13:00");
  EXPECT_EQ(Screen().Caption(8), "No.99 ----/--/-- --:--");
  EXPECT_EQ(Screen().Caption(10), "QSave: ----/--/-- --:--");
  EXPECT_TRUE(game_.Messages().empty());
}

TEST_F(SaveScreenTest, ADamagedFileShowsItsTimeAndTextsAndItsLoadIsRefused) {
  // 64 bytes of memo and 32 of comment without their NULs, then nothing a
  // slot file holds.
  std::vector<uint8_t> damaged = SlotHeader(std::string(64, 'm'), std::string(32, 'c'));
  damaged.resize(300, 0xEE);
  WriteFile(SlotPath(0), damaged);
  SetModified(SlotPath(0), kNoon);
  WriteFile(SlotPath(1), std::vector<uint8_t>(20, 1));  // too short for either text
  SetModified(SlotPath(1), kNoon - 60);

  ASSERT_TRUE(RunUntilPrompt());
  const int n = game_.Int("n");
  game_.ClickAt(100, RowCentre(0));
  game_.ClickAt(300, kYes);
  game_.KeyAt(500, platform::kKeySpace);  // the panel stays after the refusal
  EXPECT_EQ(Open(kSaveScreenLoad, 600), 0);
  EXPECT_EQ(Screen().Caption(0), "No.01 2026/12/30 12:00");
  EXPECT_EQ(Screen().Comment(0), std::string(31, 'c'));
  EXPECT_EQ(Screen().Caption(1), "No.02 2026/12/30 11:59");
  EXPECT_EQ(Screen().Comment(1), "");
  EXPECT_EQ(game_.Messages(), std::vector<std::string>{"エラー|ロードに失敗しました。"});
  EXPECT_EQ(game_.Int("n"), n);  // the game goes on as it was
  EXPECT_EQ(engine().text.wait_state, PND_FPROMPT);
}

TEST_F(SaveScreenTest, RowsShowTheirLooksTheNewestMarkerAndTheHoveredThumbnail) {
  ASSERT_TRUE(RunUntilPrompt());
  const uint32_t game_pixel = HostPixel({300, 250});
  WriteSlot(0, kNoon);
  WriteSlot(1, kNoon + 60);
  WriteFile(SaveDir() / "file01c.dat", Pixels(560, 315, [](int, int) { return 0xFF00FF00u; }));
  // Row corners; the marker sits 490 to the right of its row's corner.
  const Point row0{664 + 2, 96 + 2}, row1{664 + 2, 156 + 2}, marker0{664 + 492, 96 + 2}, marker1{664 + 492, 156 + 2};
  const Point tab1{688 + 2, 41 + 2}, tab2{741 + 2, 41 + 2}, thumb{300, 250};
  FrameSampler shown(game_.host(), {{90, row0},  {90, marker0}, {90, marker1}, {90, tab1}, {90, tab2}, {90, thumb},
                                    {250, row0}, {250, row1},   {250, thumb}});
  game_.MoveAt(10, {5, 700});      // nothing hovered
  game_.MoveAt(100, RowCentre(0));  // row 0 hovered: its thumbnail
  EXPECT_EQ(Open(kSaveScreenSave, 300), 0);
  EXPECT_TRUE(game_.Messages().empty());
  const auto at = [](Point source, Point offset) { return SheetAt({source.x + offset.x, source.y + offset.y}); };
  EXPECT_PRED2(Near, shown.Seen(0), at({0, 144}, {2, 2}));    // row 0 normal
  EXPECT_PRED2(Near, shown.Seen(1), at({0, 144}, {492, 2}));  // no marker on the older slot
  EXPECT_PRED2(Near, shown.Seen(2), at({480, 0}, {2, 2}));     // the marker on the newest
  EXPECT_PRED2(Near, shown.Seen(3), at({0, 96}, {2, 2}));     // page 1's tab current
  EXPECT_PRED2(Near, shown.Seen(4), at({48, 0}, {2, 2}));     // page 2's tab normal
  EXPECT_PRED2(Near, shown.Seen(5), kBackground);             // no thumbnail without a hovered slot
  EXPECT_PRED2(Near, shown.Seen(6), at({0, 200}, {2, 2}));    // row 0 hovered
  EXPECT_PRED2(Near, shown.Seen(7), at({0, 144}, {2, 2}));
  EXPECT_PRED2(Near, shown.Seen(8), 0x00FF00u);  // its thumbnail
  EXPECT_EQ(HostPixel({300, 250}), game_pixel);  // the game's picture back
}

TEST_F(SaveScreenTest, ATypedCommentIsCutBetweenCharactersAndLosesWhatShiftJisCannotHold) {
  ASSERT_TRUE(RunUntilPrompt());
  struct Case {
    const char* typed;
    const char* kept;
  } cases[] = {
      {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"},  // 31 of 36 bytes
      {"aあいうえおかきくけこさしすせそた", "aあいうえおかきくけこさしすせそ"},     // 31 bytes
      {"あいうえおかきくけこさしすせそたち", "あいうえおかきくけこさしすせそ"},     // 30: never half a character
      {"メモ😀です", "メモです"},                                                   // no Shift-JIS form
  };
  int slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    game_.ClickAt(100, RowCentre(slot));
    game_.ClickAt(300, kCommentBox);  // the box takes the focus; the offered memo is selected
    game_.At(400, InputEvent{0, InputEvent::kText, 0, {}, c.typed});
    game_.ClickAt(500, kYes);  // the focus goes back and yes saves
    EXPECT_EQ(Open(kSaveScreenSave, 800), slot + 1);
    EXPECT_EQ(Screen().CommentBox().Text(), Sjis(c.kept));
    EXPECT_EQ(persistence::ReadSlotSummary(SaveDir(), slot).comment, Sjis(c.kept));
    EXPECT_TRUE(engine().interp.save_comment.empty());
    ++slot;
  }
}

TEST_F(SaveScreenTest, TheKeyboardAloneSavesWithAComment) {
  ASSERT_TRUE(RunUntilPrompt());
  game_.KeyAt(10, platform::kKeyDown);    // onto row 0
  game_.KeyAt(100, platform::kKeyEnter);  // the panel
  game_.KeyAt(200, platform::kKeyTab);    // the box takes the focus
  game_.At(300, InputEvent{0, InputEvent::kText, 0, {}, "abc"});
  game_.KeyAt(350, platform::kKeySpace);  // typed into the box: the panel stays
  game_.KeyAt(400, platform::kKeyEnter);  // the focus goes back
  game_.KeyAt(500, platform::kKeyLeft);   // onto yes
  game_.KeyAt(600, platform::kKeyEnter);
  EXPECT_EQ(Open(kSaveScreenSave, 900), 1);
  EXPECT_EQ(persistence::ReadSlotSummary(SaveDir(), 0).comment, "abc");
  EXPECT_FALSE(game_.host().TextInputActive());
}

TEST_F(SaveScreenTest, AQuitRequestInThePanelEndsTheScreenAndAsksAfterIt) {
  ASSERT_TRUE(RunUntilPrompt());
  const uint32_t game_pixel = HostPixel({300, 250});
  game_.ClickAt(100, RowCentre(0));
  game_.ClickAt(300, kCommentBox);
  game_.At(400, InputEvent{0, InputEvent::kQuit});
  game_.host().SetNextAnswer(platform::MsgAnswer::kCancel);  // the quit is declined
  EXPECT_EQ(Modes().RunSaveScreen(kSaveScreenSave), -1);
  EXPECT_FALSE(Screen().CommentBox().Visible());
  EXPECT_FALSE(game_.host().TextInputActive());
  EXPECT_FALSE(fs::exists(SlotPath(0)));
  EXPECT_EQ(HostPixel({300, 250}), game_pixel);
  game_.RunFor(50);
  EXPECT_EQ(game_.Messages(), std::vector<std::string>{"メッセージ|終了してもよろしいですか？"});
}

TEST_F(SaveScreenTest, ASaveAndALoadThroughTheScreenEndAsQuickSaveAndQuickLoadDo) {
  ASSERT_TRUE(RunUntilPrompt());
  // Save: row 0, the box offers the memo, yes.
  game_.ClickAt(100, RowCentre(0));
  game_.ClickAt(300, kYes);
  EXPECT_EQ(Open(kSaveScreenSave, 600), 1);
  ASSERT_EQ(QuickSave(engine()), 1);
  persistence::SlotFile screen_save = ParsedSlot(0);
  const persistence::SlotFile quick_save = ParsedSlot(persistence::kQuickSaveSlot);
  EXPECT_EQ(screen_save.comment, "chapter");
  screen_save.comment.clear();
  EXPECT_EQ(screen_save, quick_save);
  EXPECT_EQ(ReadFileBytes(SaveDir() / "file01c.dat").size(), persistence::kThumbnailBytes);
  const int saved_n = game_.Int("n");

  // Load: row 0 and yes; the screen closes on the loaded game.
  AdvancePrompt();
  AdvancePrompt();
  ASSERT_NE(game_.Int("n"), saved_n);
  game_.ClickAt(100, RowCentre(0));
  game_.ClickAt(300, kYes);
  EXPECT_EQ(Modes().RunSaveScreen(kSaveScreenLoad), 1);
  game_.RunFor(700);  // the load's fade
  EXPECT_EQ(game_.Int("n"), saved_n);
  EXPECT_EQ(engine().text.wait_state, PND_FPROMPT);
  persistence::SlotFile after_screen = CaptureGame(engine());

  AdvancePrompt();
  ASSERT_EQ(QuickLoad(engine()), 1);
  game_.RunFor(700);
  persistence::SlotFile after_quick = CaptureGame(engine());
  EXPECT_EQ(after_screen.comment, "chapter");  // the loaded slot's comment
  after_screen.comment.clear();
  EXPECT_EQ(after_screen, after_quick);

  // The quick row loads slot 100 with result 101.
  AdvancePrompt();
  game_.ClickAt(100, kQuickRowCentre);
  game_.ClickAt(300, kYes);
  EXPECT_EQ(Modes().RunSaveScreen(kSaveScreenLoad), 101);
  game_.RunFor(700);
  EXPECT_EQ(game_.Int("n"), saved_n);
}

TEST_F(SaveScreenTest, NoOrAMissingRowLoadsNothingAndTheScreenNeedsItsPicturesAtTheirSizes) {
  WriteSlot(0, kNoon);
  ASSERT_TRUE(RunUntilPrompt());
  const int n = game_.Int("n");
  FrameSampler shown(game_.host(), {{190, {300, 200}}, {390, {300, 200}}});
  game_.ClickAt(100, RowCentre(1));  // no file: nothing happens
  game_.ClickAt(200, RowCentre(0));
  game_.ClickAt(400, kNo);
  EXPECT_EQ(Open(kSaveScreenLoad, 700), 0);
  EXPECT_EQ(shown.Seen(0), kLoadBackground);  // no panel for the missing slot
  EXPECT_PRED2(Near, shown.Seen(1), 0x808080u);  // the panel for slot 0
  EXPECT_EQ(game_.Int("n"), n);
  EXPECT_TRUE(game_.Messages().empty());

  WriteFile(Dir() / "GRP" / "load_cp.abm", WriteAlphaRun32(560, 551, Pixels(560, 551, SheetColour).data()));
  const uint64_t presents = game_.host().PresentCount();
  EXPECT_EQ(Modes().RunSaveScreen(kSaveScreenLoad), -1);
  ASSERT_EQ(game_.Messages().size(), 1u);
  EXPECT_NE(game_.Messages()[0].find("load_cp.abm"), std::string::npos);
  EXPECT_LE(game_.host().PresentCount(), presents + 1);  // only the game's picture put back
  game_.RunFor(50);

  engine().flags.load_enabled = false;
  EXPECT_FALSE(Modes().OpenSaveScreen(kSaveScreenLoad));
}

TEST_F(SaveScreenTest, ArrowKeysMoveTheCursorOntoTheNeighbouringItem) {
  constexpr int kTab1 = 10, kReturn = 20, kQuick = 23;
  struct Case {
    int screen;
    Point from;
    int key;
    int hovered;  // afterwards
  } cases[] = {
      {kSaveScreenSave, {5, 700}, platform::kKeyDown, 0},
      {kSaveScreenSave, RowCentre(0), platform::kKeyUp, kTab1},
      {kSaveScreenSave, RowCentre(3), platform::kKeyDown, 4},
      {kSaveScreenSave, RowCentre(3), platform::kKeyUp, 2},
      {kSaveScreenSave, RowCentre(9), platform::kKeyDown, kReturn},
      {kSaveScreenSave, kReturnCentre, platform::kKeyUp, 9},
      {kSaveScreenSave, TabCentre(0), platform::kKeyRight, kTab1 + 1},
      {kSaveScreenSave, TabCentre(2), platform::kKeyLeft, kTab1 + 1},
      {kSaveScreenSave, TabCentre(5), platform::kKeyDown, 0},
      {kSaveScreenSave, RowCentre(5), platform::kKeyLeft, 5},  // no quick row when saving
      {kSaveScreenLoad, RowCentre(5), platform::kKeyLeft, kQuick},
      {kSaveScreenLoad, kQuickRowCentre, platform::kKeyRight, 0},
      {kSaveScreenLoad, kQuickRowCentre, platform::kKeyUp, kTab1},
  };
  ASSERT_TRUE(RunUntilPrompt());
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " key " << c.key);
    game_.MoveAt(10, c.from);
    game_.KeyAt(60, c.key);
    EXPECT_EQ(Open(c.screen, 200), 0);
    EXPECT_EQ(Screen().Hovered(), c.hovered);
  }
}

TEST_F(SaveScreenTest, TheKeysZAndXOpenTheSaveAndTheLoadScreenAtAPrompt) {
  ASSERT_TRUE(RunUntilPrompt());
  struct Case {
    int key;
    uint32_t background;
  } cases[] = {{platform::kKeyZ, kBackground}, {platform::kKeyX, kLoadBackground}};
  for (const Case& c : cases) {
    FrameSampler shown(game_.host(), {{150, {300, 200}}});
    game_.KeyAt(10, c.key);
    game_.KeyAt(200, platform::kKeySpace);
    game_.RunFor(300);
    EXPECT_EQ(shown.Seen(0), c.background) << c.key;
    EXPECT_FALSE(engine().flags.mode_running);
    EXPECT_EQ(engine().text.wait_state, PND_FPROMPT);
  }
}

// The names the effect channel played, as each shown frame found them.
class EffectNames : public platform::FrameListener {
 public:
  explicit EffectNames(ScenarioGame& game) : game_(game) { game.host().AddFrameListener(this); }
  ~EffectNames() override { game_.host().RemoveFrameListener(this); }
  void Shown(uint64_t) override {
    const std::string& name = ChannelFileName(game_.engine(), kChannelFirstEffect);
    if (!name.empty() && (names.empty() || names.back() != name)) names.push_back(name);
  }
  std::vector<std::string> names;

 private:
  ScenarioGame& game_;
};

TEST_F(SaveScreenTest, PickingAndSavingPlayTheScreensLinesUnlessCtrlIsHeld) {
  for (const char* prefix : {"aa", "ab", "ac", "ga", "gb", "gc", "gd", "ge", "gf"}) {
    for (const char* line : {"_sys05", "_sys06", "_sys07"}) {
      const PcmFormat f{22050, 1, 16};
      WriteFile(Dir() / "se" / (std::string(prefix) + line + ".wav"),
                EncodeWave(std::vector<uint8_t>(static_cast<size_t>(f.BytesPerSecond()) * 2, 0), f));
    }
  }
  ASSERT_TRUE(RunUntilPrompt());
  struct Case {
    bool ctrl;
    std::vector<std::string> suffixes;
  } cases[] = {{false, {"_sys05", "_sys06"}}, {true, {}}};
  for (const Case& c : cases) {
    EffectNames played(game_);
    if (c.ctrl) game_.KeyAt(20, platform::kKeyLCtrl, 700);
    game_.ClickAt(100, RowCentre(0));
    game_.ClickAt(300, kYes);
    EXPECT_EQ(Open(kSaveScreenSave, 800), 1);
    ASSERT_EQ(played.names.size(), c.suffixes.size()) << c.ctrl;
    for (size_t i = 0; i < c.suffixes.size(); ++i) {
      EXPECT_NE(played.names[i].find(c.suffixes[i]), std::string::npos) << played.names[i];
    }
    StopChannel(engine(), kChannelFirstEffect);
  }
}

}  // namespace
}  // namespace tul::test
