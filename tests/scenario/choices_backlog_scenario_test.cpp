// Choices and the backlog played headless: the highlight by mouse and keys,
// taking a choice, the backlog's pages, the view opened by the wheel, its
// voiced entries played again, and the window button that opens it.
#include <gtest/gtest.h>

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "media/sound_writer.h"
#include "platform/text_codec.h"
#include "resources/picture_writer.h"
#include "scenario/scenario_support.h"
#include "scenario/window_scenario.h"
#include "scene/backlog.h"
#include "scene/choices.h"
#include "script/variables.h"

namespace tul::test {
namespace {

// Backlog text is held in CP932, while the literals here are UTF-8, so an expected string has to
// pass through this before it can equal an entry's text.
std::string Sjis8(std::string_view utf8) { return platform::Utf8ToCp932(utf8); }

// Pixels of the host's picture inside `r` near the glyph colour `rgb`
// (0xRRGGBB; each channel within 0x30 of it: the glyphs are smoothed).
int PixelsOf(WindowScenario& s, const platform::Rect& r, uint32_t rgb) {
  // The count covers the half-open rectangle, so its right and bottom edges are left out. A pixel
  // counts when its blue, green and red all lie strictly less than 0x30 from the wanted colour.
  // The limit keeps the two choice colours apart: 0xC0 and 0xFF differ by 0x3F, so a grey glyph
  // pixel is never counted as a white one.
  int n = 0;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const uint32_t p = s.HostPixel(x, y);
      bool near = true;
      for (int shift = 0; shift <= 16; shift += 8) near = near && std::abs(int((p >> shift) & 0xFF) - int((rgb >> shift) & 0xFF)) < 0x30;
      n += near;
    }
  return n;
}

// A point 4 px in from the left edge at half height, which hits the rectangle however short its
// text is, as long as it is wider than 4 px.
platform::Point Inside(const platform::Rect& r) { return {r.x + 4, r.y + r.h / 2}; }

// Runs up to the choice of "/はい/いいえ/たぶん//" after one line of text.
struct ChoiceScenario : WindowScenario {
  // The text line stops at its own prompt first, and the click passes that prompt so that the
  // script reaches the choice. `before` is script text put ahead of the line, for modes or
  // variables. Since %dbg=1 stands after the choice, dbg stays 0 until a choice has been taken,
  // which the tests use as their sign.
  explicit ChoiceScenario(const std::string& before = "")
      : WindowScenario(before + "あいう\n/はい/いいえ/たぶん//\n%dbg=1\nwait(100000)\n", 0) {
    EXPECT_TRUE(RunUntilWait(PND_PPROMPT));
    game().Click(600, 300);
    game().RunFor(200);
    EXPECT_EQ(engine().text.wait_state, PND_SLCT);
  }
  // The rectangle is asked from the engine at each call, so it is valid once the choices have been
  // laid out, that is after the constructor.
  platform::Rect Choice(int i) { return ChoiceRect(engine(), i); }
  void Hover(int i) {
    const platform::Point p = Inside(Choice(i));
    game().MoveMouse(p.x, p.y);
    // The loop has to run after the move, as the highlight and the host's picture are updated
    // there and not by MoveMouse.
    game().RunFor(50);
  }
};

TEST(ChoicesScenarioTest, HighlightFollowsTheMouseAndOnlyTheHighlightedChoiceIsInTheTextColour) {
  ChoiceScenario s;
  s.Hover(1);
  EXPECT_EQ(s.engine().text.choice_selected, 1);
  EXPECT_GT(PixelsOf(s, s.Choice(1), 0xFFFFFF), 0);
  EXPECT_EQ(PixelsOf(s, s.Choice(0), 0xFFFFFF), 0);  // grey, not white
  EXPECT_GT(PixelsOf(s, s.Choice(0), 0xC0C0C0), 0);
  s.Hover(2);
  EXPECT_EQ(PixelsOf(s, s.Choice(1), 0xFFFFFF), 0);
  EXPECT_GT(PixelsOf(s, s.Choice(2), 0xFFFFFF), 0);
  // This point lies outside the three rectangles, which drops the highlight instead of leaving it
  // on the last choice.
  s.game().MoveMouse(1000, 100);
  s.game().RunFor(50);
  EXPECT_EQ(s.engine().text.choice_selected, -1);  // off all choices: none
}

TEST(ChoicesScenarioTest, HighlightChangeRedrawsOnlyTheTwoRectangles) {
  ChoiceScenario s;
  s.Hover(0);
  Engine& e = s.engine();
  // The list is emptied and the highlight function is then called directly, with no RunFor
  // between, so the rectangles found below come from this one change.
  e.scene.dirty.Clear();
  e.text.choice_selected = 0;
  const platform::Point p = Inside(s.Choice(2));
  // Warping moves the host's cursor; RefreshCursor makes the key state take the new position,
  // which UpdateChoiceHighlight depends on.
  e.host.WarpCursor(p);
  e.keys.RefreshCursor();
  UpdateChoiceHighlight(e);
  const auto& rects = e.scene.dirty.Rects();
  ASSERT_EQ(rects.size(), 2u);
  // The order is fixed too: the choice that loses the highlight comes first, then the one that
  // gains it.
  EXPECT_EQ(rects[0].y, s.Choice(0).y);
  EXPECT_EQ(rects[1].y, s.Choice(2).y);
}

TEST(ChoicesScenarioTest, KeysMoveTheHighlightStartingAtTheFirstChoice) {
  ChoiceScenario s;
  // With the mouse off the choices nothing is highlighted, so the first Down must land on choice 0
  // and not on choice 1.
  s.game().MoveMouse(1000, 100);
  s.game().RunFor(50);
  // The highlight stops at both ends and does not wrap: Down on choice 2 stays at 2, and Up on
  // choice 0 stays at 0.
  struct Step {
    int key;
    int selected;
  } steps[] = {{platform::kKeyDown, 0}, {platform::kKeyDown, 1}, {platform::kKeyDown, 2}, {platform::kKeyDown, 2},
               {platform::kKeyUp, 1},   {platform::kKeyUp, 0},   {platform::kKeyUp, 0}};
  for (const Step& step : steps) {
    s.game().Press(step.key);
    s.game().RunFor(50);
    EXPECT_EQ(s.engine().text.choice_selected, step.selected) << step.key;
    EXPECT_TRUE(platform::Contains(s.Choice(step.selected), s.engine().keys.Cursor()));  // the mouse follows
  }
  s.game().Press(platform::kKeyEnter);  // Enter takes the choice under the cursor
  s.game().RunFor(100);
  // Index 0 could also be an untouched register, so dbg is what proves that the script went on
  // past the choice.
  EXPECT_EQ(s.game().Int("dbg"), 1);
  EXPECT_EQ(s.game().Int("reg"), 0);
}

TEST(ChoicesScenarioTest, TakingAChoiceStoresItsIndexAsAnIntegerAndClearsTheWindow) {
  // The register holds a string before the choice, so the kind check shows that taking a choice
  // replaces the type as well as the value.
  ChoiceScenario s("$reg=\"text\"\n");
  s.Hover(2);
  const platform::Point p = Inside(s.Choice(2));
  s.game().Click(p.x, p.y);
  s.game().RunFor(100);
  EXPECT_EQ(s.game().Int("dbg"), 1);
  EXPECT_EQ(Reg(s.engine().script).kind, kKindInt);
  EXPECT_EQ(s.game().Int("reg"), 2);
  EXPECT_EQ(s.engine().text.choice_count, 0);
  EXPECT_EQ(s.TextPixels(), 0);  // the window was cleared
  // The text of the chosen line, not of the whole list, becomes the newest backlog entry.
  const BacklogState& b = s.engine().scene.backlog;
  ASSERT_FALSE(b.entries.empty());
  EXPECT_EQ(b.entries.back().text, Sjis8("たぶん"));
}

TEST(ChoicesScenarioTest, AChoiceTakenInMode2EndsItsBacklogEntryWithAPageEnd) {
  ChoiceScenario s("mode(2)\n");
  s.Hover(1);
  const platform::Point p = Inside(s.Choice(1));
  s.game().Click(p.x, p.y);
  s.game().RunFor(100);
  ASSERT_EQ(s.game().Int("dbg"), 1);
  // The page end is two characters in the stored text, a backslash and an f, appended to the
  // choice's own text.
  EXPECT_EQ(s.engine().scene.backlog.entries.back().text, Sjis8("いいえ\\f"));
}

TEST(ChoicesScenarioTest, FifteenChoicesStandInOneColumn) {
  // The loop leaves one slash after the last choice and the script adds another, giving the double
  // slash that closes the list.
  std::string line = "/";
  for (int i = 0; i < 15; ++i) line += "あ/";
  WindowScenario s("mode(1)\n" + line + "/\n", 0);
  s.RunUntilWait(PND_SLCT);
  ASSERT_EQ(s.engine().text.choice_count, 15);
  // Equal x and strictly growing y against the choice before it rule out a second column and any
  // two choices on the same row.
  for (int i = 1; i < 15; ++i) {
    EXPECT_EQ(ChoiceRect(s.engine(), i).x, ChoiceRect(s.engine(), 0).x) << i;
    EXPECT_GT(ChoiceRect(s.engine(), i).y, ChoiceRect(s.engine(), i - 1).y) << i;
  }
}

TEST(ChoicesScenarioTest, AClickAwayFromTheHighlightedChoiceTakesNothing) {
  // Choice 0 is highlighted first, so the test tells "takes what is under the click" from "takes
  // what was highlighted last".
  ChoiceScenario s;
  s.Hover(0);
  s.game().Click(1000, 100);
  s.game().RunFor(100);
  EXPECT_EQ(s.engine().text.wait_state, PND_SLCT);
  EXPECT_EQ(s.game().Int("dbg"), 0);
}

// Lines of text, each its own page of the window, with a prompt between.
std::string Lines(int n) {
  // The empty line after each text line makes the script stop at a page prompt, PND_FPROMPT. dbg
  // is set after the last page, so it remains 0 as long as that last prompt is waiting.
  std::string body;
  for (int i = 0; i < n; ++i) body += "あい\n\n";
  return body + "%dbg=1\nwait(100000)\n";
}

TEST(BacklogScenarioTest, WheelDownWithTheViewClosedAdvancesTheText) {
  WindowScenario s("あいう\n%dbg=1\nwait(100000)\n", 0);
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  // A negative step is the wheel turned down. With no view open it acts as a click would and
  // passes the prompt.
  s.game().Wheel(-1);
  s.game().RunFor(100);
  EXPECT_EQ(s.game().Int("dbg"), 1);
}

TEST(BacklogScenarioTest, WheelUpOpensTheNewestPageAndWheelDownPastItCloses) {
  WindowScenario s(Lines(3), 0);
  // Two clicks pass the first two prompts, and the third prompt is left waiting. The backlog then
  // has entries on pages 0, 1 and 2, and the view can be opened over a live prompt.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(s.RunUntilWait(PND_FPROMPT));
    s.game().Click(600, 300);
    s.game().RunFor(100);
  }
  ASSERT_TRUE(s.RunUntilWait(PND_FPROMPT));
  Engine& e = s.engine();
  const BacklogState& b = e.scene.backlog;
  ASSERT_EQ(b.entries.size(), 3u);
  EXPECT_EQ(b.entries.back().page, 2);  // each entry ending its page
  s.game().Wheel(1);
  s.game().RunFor(100);
  EXPECT_EQ(e.text.wait_state, PND_BACKLOG);
  EXPECT_EQ(b.current_page, 2);
  // The entry is drawn in the backlog's colour from the view's origin.
  EXPECT_GT(PixelsOf(s, {30, 24, 60, 24}, 0x00FFFF), 0);
  s.game().Wheel(1);
  s.game().RunFor(100);
  EXPECT_EQ(b.current_page, 1);
  // Home and End jump to the first and last page, here 0 and 2, whatever page is shown.
  s.game().Press(platform::kKeyHome);
  s.game().RunFor(100);
  EXPECT_EQ(b.current_page, 0);
  s.game().Press(platform::kKeyEnd);
  s.game().RunFor(100);
  EXPECT_EQ(b.current_page, 2);
  s.game().Wheel(-1);  // past the newest page
  s.game().RunFor(100);
  EXPECT_FALSE(b.Open());
  // Closing restores the wait that was active when the view opened, so the prompt still has to be
  // passed by the player.
  EXPECT_EQ(e.text.wait_state, PND_FPROMPT);
  EXPECT_EQ(PixelsOf(s, {30, 24, 60, 24}, 0x00FFFF), 0);
  EXPECT_GT(s.TextPixels(), 0);  // the page text is back
  EXPECT_EQ(s.game().Int("dbg"), 0);  // the script did not run meanwhile
}

TEST(BacklogScenarioTest, TheViewsButtonsPageItAndCloseIt) {
  // Both buttons use the same picture. The third argument picks the action: as the clicks below
  // show, 0 goes back a page and 4 closes the view.
  WindowScenario s("wbl(9,\"lb\",0,1100,40)\nwbl(9,\"lb\",4,1100,200)\n" + Lines(3), 0);
  Engine& e = s.engine();
  std::vector<uint8_t> cells(40 * 60 * 4, 0);
  for (size_t i = 0; i < cells.size(); i += 4) cells[i + 1] = cells[i + 3] = 255;  // green, opaque
  // The game directory is known once the scenario exists, so the picture is written here, before
  // the wheel opens the view that draws it.
  WriteFile(e.config.game_dir / "GRP" / "lb.bmp", WriteBmp24(40, 60, cells.data()));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(s.RunUntilWait(PND_FPROMPT));
    s.game().Click(600, 300);
    s.game().RunFor(100);
  }
  ASSERT_TRUE(s.RunUntilWait(PND_FPROMPT));
  s.game().Wheel(1);
  s.game().RunFor(100);
  const BacklogState& b = e.scene.backlog;
  ASSERT_EQ(b.current_page, 2);
  EXPECT_EQ(s.HostPixel(1110, 45) & 0x00FF00, 0x00FF00u);  // the button, drawn over the view
  // The point is 10 px right and 5 px down from the button's corner at (1100, 40). The run is 150
  // ms, longer than elsewhere, to outlast the pause.
  s.game().Click(1110, 45);  // previous page, after its pause
  s.game().RunFor(150);
  EXPECT_EQ(b.current_page, 1);
  s.game().Click(1110, 205);  // close
  s.game().RunFor(150);
  EXPECT_FALSE(b.Open());
  EXPECT_EQ(e.text.wait_state, PND_FPROMPT);
}

TEST(BacklogScenarioTest, TheCalllogWindowButtonOpensTheViewWithoutAdvancing) {
  WindowScenario s("wnd(0,BTN,\"lb\",\"calllog\",500,10,\"\",0,0)\nあいう\n%dbg=1\nwait(100000)\n", 0);
  Engine& e = s.engine();
  WriteFile(e.config.game_dir / "GRP" / "lb.bmp", WriteBmp24(40, 60, std::vector<uint8_t>(40 * 60 * 4, 200).data()));
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  // The button was given (500, 10), yet it is hit at (610, 415): its place counts from the message
  // window and not from the screen.
  s.game().Click(610, 415);
  s.game().RunFor(100);
  EXPECT_EQ(e.text.wait_state, PND_BACKLOG);
  s.game().Press(platform::kKeySpace);
  s.game().RunFor(100);
  EXPECT_EQ(e.text.wait_state, PND_PPROMPT);
  EXPECT_EQ(s.game().Int("dbg"), 0);  // the click on the button did not advance the text
}

TEST(BacklogScenarioTest, SpaceClosesTheViewAndAChoiceIsDrawnAgain) {
  ChoiceScenario s;
  s.game().Wheel(1);
  s.game().RunFor(100);
  ASSERT_EQ(s.engine().text.wait_state, PND_BACKLOG);
  // A count of 0 here matters for the last check: the grey pixels found after closing must have
  // been drawn again and are not left over.
  EXPECT_EQ(PixelsOf(s, s.Choice(0), 0xC0C0C0), 0);  // the view covers the choices
  s.game().Press(platform::kKeySpace);
  s.game().RunFor(100);
  EXPECT_EQ(s.engine().text.wait_state, PND_SLCT);
  EXPECT_GT(PixelsOf(s, s.Choice(0), 0xC0C0C0), 0);
}

TEST(BacklogScenarioTest, EntriesThatDoNotFitStartANewPageAndEndTheOldOneWithAPageEnd) {
  WindowScenario s("", 0);
  Engine& e = s.engine();
  // Each entry takes two lines, so entries 0 and 1 use four of the five. The third would need six
  // and opens page 1; at that moment entry 1, now the last of page 0, receives the page end.
  e.text.backlog_window.lines_per_page = 5;
  e.script.mode = 1;
  for (int i = 0; i < 3; ++i) AddBacklogEntry(e, Sjis8("あいう"));  // two lines each with the gap
  const BacklogState& b = e.scene.backlog;
  EXPECT_EQ(b.entries[1].page, 0);
  EXPECT_EQ(b.entries[2].page, 1);
  EXPECT_EQ(b.entries[1].text, Sjis8("あいう\\f"));
  EXPECT_EQ(b.entries[0].text, Sjis8("あいう"));
  // 2 * h / 2 is h, so entry 1 has to begin exactly where the rectangle of entry 0 ends.
  EXPECT_EQ(b.entries[1].rect.y, b.entries[0].rect.y + 2 * b.entries[0].rect.h / 2);
  // Page 1 still has room, with two of its five lines used, so the new page comes from the change
  // of mode alone.
  e.script.mode = 2;
  AddBacklogEntry(e, Sjis8("え"));  // another mode: a page of its own
  EXPECT_EQ(b.entries[3].page, 2);
}

TEST(BacklogScenarioTest, ClickingAVoicedEntryPlaysItsVoiceAgain) {
  WindowScenario s("cvon(\"line1\")\nあいう\n%dbg=1\nwait(100000)\n", 0);
  Engine& e = s.engine();
  PcmFormat f{44100, 1, 16};
  // One second of silence: 44100 samples of one 16-bit channel, 88200 bytes.
  std::vector<uint8_t> pcm(static_cast<size_t>(f.BytesPerSecond()), 0);
  WriteFile(e.config.game_dir / "cv" / "line1.wav", EncodeWave(pcm, f));
  ASSERT_TRUE(s.RunUntilWait(PND_PPROMPT));
  ASSERT_EQ(e.scene.backlog.entries.size(), 1u);
  EXPECT_EQ(e.scene.backlog.entries[0].voice, "line1");
  // The channel is emptied first. Otherwise a name left by the first playing could pass for the
  // replay, and the check after the hover could not show that hovering alone plays nothing.
  StopEffect(e, kChannelVoice);
  s.game().Wheel(1);
  s.game().RunFor(100);
  ASSERT_EQ(e.text.wait_state, PND_BACKLOG);
  const platform::Rect r = e.scene.backlog.entries[0].rect;
  s.game().MoveMouse(r.x + 5, r.y + 5);
  s.game().RunFor(50);
  EXPECT_GT(PixelsOf(s, {r.x, r.y, 80, 24}, 0xFFFF00), 0);  // voiced and under the mouse: yellow
  EXPECT_TRUE(ChannelFileName(e, kChannelVoice).empty());
  s.game().Click(r.x + 5, r.y + 5);
  s.game().RunFor(50);
  EXPECT_FALSE(ChannelFileName(e, kChannelVoice).empty());
  ReleaseSound(e);
}

TEST(BacklogScenarioTest, ReadalStoresItsFlag) {
  WindowScenario s("readal(1)\n%dbg=1\nwait(100000)\n", 0);
  s.game().RunFor(200);
  // The long wait keeps the script alive, so the flag is read from a running game.
  EXPECT_EQ(s.engine().scene.backlog.read_marked, 1);
}

}  // namespace
}  // namespace tul::test
