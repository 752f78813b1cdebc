// The configuration screen on the real loop: clicks and drags through the
// host's event queue, the settings each control writes, the reset through its
// question, what is applied only on leaving, and the system file afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/speakers.h"
#include "media/sound_output.h"
#include "modes/program_modes.h"
#include "persistence/system_file.h"
#include "resources/picture_writer.h"
#include "scenario/scenario_support.h"
#include "script/interpreter.h"

namespace tul::test {
namespace {

using platform::InputEvent;
using platform::Point;

// The two pages have different greys; neither is black, which lets a test tell an open page from
// the empty game screen.
constexpr uint32_t kBackground0 = 0x202020, kBackground1 = 0x303030;

// The value from `bgra` is cut up lowest byte first, so its low byte is blue and its top byte
// alpha: 0xFF00C000 is stored as 00 C0 00 FF, an opaque green.
std::vector<uint8_t> Pixels(int w, int h, const std::function<uint32_t(int, int)>& bgra) {
  std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int k = 0; k < 4; ++k) px[(static_cast<size_t>(y) * w + x) * 4 + k] = static_cast<uint8_t>(bgra(x, y) >> (8 * k));
  return px;
}

// The parts sheet tells every cell apart: blue x / 4, green y / 4.
uint32_t SheetColour(int x, int y) { return 0xFF800000u | static_cast<uint32_t>(y / 4) << 8 | static_cast<uint32_t>(x / 4); }

// The sheet is 704 x 672, so x / 4 ends at 175 and y / 4 at 167 and both fit in a byte of
// SheetColour. The message window is opaque white, which makes the opacity sample easy to read.
// The picture of the reset question is left out here, since one test depends on its absence.
void WriteConfigPictures(const std::filesystem::path& game) {
  const auto grp = game / "GRP";
  WriteFile(grp / "cfm_bk0.bmp", WriteBmp24(1280, 720, Pixels(1280, 720, [](int, int) { return kBackground0; }).data()));
  WriteFile(grp / "cfm_bk1.bmp", WriteBmp24(1280, 720, Pixels(1280, 720, [](int, int) { return kBackground1; }).data()));
  WriteFile(grp / "cfm_cp.abm", WriteAlphaRun32(704, 672, Pixels(704, 672, SheetColour).data()));
  WriteFile(grp / "msgwnd1.abm", WriteAlphaRun32(1280, 288, Pixels(1280, 288, [](int, int) { return 0xFFFFFFFFu; }).data()));
}

// The reset question: yes buttons green, no buttons blue.
void WriteResetQuestion(const std::filesystem::path& game) {
  WriteFile(game / "GRP" / "cfini_yn.abm",
            WriteAlphaRun32(744, 712, Pixels(744, 712, [](int x, int y) {
                              // Rows above 472 are the grey panel; below it the button looks stand
                              // side by side, split at column 256.
                              if (y < 472) return 0xFF808080u;
                              return x < 256 ? 0xFF00C000u : 0xFF0000C0u;
                            }).data()));
}

// The script loops over its wait for ever and never reaches ::END, so the game neither ends nor
// changes anything while the screen is tested.
const char* kIdle = "::START\n\n:idle\nwait(1000)\n^jp(idle)\n::END\n";

// Points on the screen: the tabs, a few controls, reset, return, yes and no.
constexpr Point kSoundTab{300, 76}, kSystemTab{900, 76};
constexpr Point kReset{383, 637}, kReturn{892, 637};
constexpr Point kYes{508, 434}, kNo{775, 434};
constexpr Point kPrevArrow{122, 552}, kNextArrow{546, 552};
// Takes the control's top left corner, so the music-off radio at (59, 148) is clicked at (83,
// 172).
constexpr Point kCentreOf(int x, int y) { return {x + 24, y + 24}; }  // of a 48 x 48 radio or switch

// Opens the configuration screen with its input planned ahead. Open does not return until the
// screen has ended, so a test first queues clicks, drags and the closing Space at times counted
// from now, and builds a PresentProbe for anything it must see while the screen is up. The game
// and its settings last for a whole test, so rounds of a loop start from what the round before
// left behind.
class ConfigTest : public ::testing::Test {
 protected:
  ConfigTest() : game_(Scripts{{"START", kIdle}, {"TITLE", kIdle}}) {}
  void SetUp() override {
    game_.Start();
    // The directory comes from the engine's configuration. The pictures are in place before a test
    // opens the screen, and a test may still remove or add one.
    WriteConfigPictures(Dir());
  }
  Engine& engine() { return game_.engine(); }
  std::filesystem::path Dir() { return engine().config.game_dir; }
  // The cast is unchecked and relies on the presenter of this game being a ProgramModes.
  ProgramModes& Modes() { return static_cast<ProgramModes&>(*engine().presenter); }
  platform::HeadlessHost& Host() { return game_.host(); }
  SystemSettings& Live() { return engine().settings; }

  // Presses at `from`, moves to `to` 30 ms later and lets go 60 ms after that.
  void DragAt(uint64_t ms, Point from, Point to) {
    // The whole drag takes 120 ms, so later events must be queued beyond that. DragAt(300, ...)
    // presses at 330, moves at 360 and releases at 420.
    game_.MoveAt(ms, from);
    game_.At(ms + 30, InputEvent{0, InputEvent::kMouseDown, 0});
    game_.MoveAt(ms + 60, to);
    game_.At(ms + 120, InputEvent{0, InputEvent::kMouseUp, 0});
  }
  // Space leaves the screen. A test that queues neither this nor the return button needs another
  // way for Open to end.
  void SpaceAt(uint64_t ms) {
    game_.At(ms, InputEvent{0, InputEvent::kKeyPress, platform::kKeySpace});
    game_.At(ms + 2, InputEvent{0, InputEvent::kKeyRelease, platform::kKeySpace});
  }
  // Opens the screen with the events queued; true when it ended normally.
  bool Open() {
    // OpenConfig returns true on failure, so the result is turned round for ASSERT_TRUE. The short
    // run afterwards lets the game's own loop go on before the test looks at its state or picture.
    const bool failed = Modes().OpenConfig();
    game_.RunFor(30);
    return !failed;
  }
  uint32_t HostPixel(Point p) {
    // Frame holds four bytes a pixel, blue first; the result is 0xRRGGBB, the order in which
    // SheetColour is compared.
    const uint8_t* q = Host().Frame().data() + (static_cast<size_t>(p.y) * platform::kScreenWidth + p.x) * 4;
    return static_cast<uint32_t>(q[2]) << 16 | static_cast<uint32_t>(q[1]) << 8 | q[0];
  }
  // Which of the looks (sources in the sheet) the screen shows with its corner at `at`.
  int LookAt(Point at, const std::vector<Point>& looks) {
    // Looks one pixel inside the corner. Blue and green identify the cell, as red is 0x80 all over
    // the sheet. Neighbouring knob looks are close, 512 / 4 = 128 against 528 / 4 = 132, so the
    // nearest one wins and not the first within reach. A distance above 4 means that none of the
    // looks is there, and the result is -1.
    const uint32_t seen = HostPixel({at.x + 1, at.y + 1});
    int best = -1, best_distance = 1 << 30;
    for (size_t i = 0; i < looks.size(); ++i) {
      const uint32_t want = SheetColour(looks[i].x + 1, looks[i].y + 1) & 0xFFFFFF;
      const int d = std::abs(static_cast<int>(seen & 0xFF) - static_cast<int>(want & 0xFF)) +
                    std::abs(static_cast<int>(seen >> 8 & 0xFF) - static_cast<int>(want >> 8 & 0xFF));
      if (d < best_distance) best = static_cast<int>(i), best_distance = d;
    }
    return best_distance <= 4 ? best : -1;
  }

  ScenarioGame game_;
};

// Runs `probe` once, on the first present or sleep at or after `at` ms from now.
class PresentProbe : public platform::FrameListener {
 public:
  // The time counts from the construction, the same base as events queued just before it. The
  // probe registers itself with the host and must be destroyed before it, which a local in the
  // test body ensures.
  PresentProbe(platform::HeadlessHost& host, uint64_t at, std::function<void()> probe)
      : host_(host), at_(host.NowMs() + at), probe_(std::move(probe)) {
    host.AddFrameListener(this);
  }
  ~PresentProbe() override { host_.RemoveFrameListener(this); }
  void Shown(uint64_t now) override {
    if (done || now < at_) return;
    // Set before the call, so that a present or sleep caused by the probe itself returns at once
    // instead of running it again.
    done = true;
    probe_();
  }
  bool done = false;

 private:
  platform::HeadlessHost& host_;
  uint64_t at_;
  std::function<void()> probe_;
};

TEST(ConfigSliders, TheValueRunsFromOneHundredAtTheLeftToZeroAtTheRight) {
  // The left end is 100 because these values are attenuations for the volume sliders: dragging
  // right makes them louder. At 121 of 304 px the knob is 39.8 % along, which leaves 60.2 and is
  // shown as 60.
  struct Case {
    int offset, track, value;
  } cases[] = {{0, 304, 100}, {304, 304, 0}, {152, 304, 50}, {0, 184, 100}, {184, 184, 0}, {92, 184, 50}, {121, 304, 60}};
  for (const Case& c : cases) EXPECT_EQ(SliderValue(c.offset, c.track), c.value) << c.offset << "/" << c.track;
  // A knob placed from a value shows that value again.
  for (int track : {304, 184})
    for (int v : {0, 1, 27, 50, 60, 99, 100}) EXPECT_EQ(SliderValue(KnobOffset(v, track), track), v) << v;
}

TEST_F(ConfigTest, DraggingTheMusicKnobIsHeardWhileTheScreenIsOpenAndClampsAtTheEnds) {
  // The music knob at attenuation 60 sits 121 px along its 304 px track.
  const Point knob{128 + 121 + 8, 174};
  // The first two drags end far beyond the track and clamp to 0 and 100. The third ends at offset
  // 152, the middle, with y at 300, well below the track: while a knob is held, x alone decides.
  // In each x, 128 is the track's left end and 8 reaches the middle of the knob.
  struct Case {
    Point to;
    int value;
  } cases[] = {{{1200, 174}, 0}, {{0, 174}, 100}, {{128 + 152 + 8, 300}, 50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The round before left another volume, and `knob` is the place for 60. Setting and channel
    // are both put back, or the press would miss the knob.
    Live().bgm_attenuation = 60;
    SetChannelVolume(engine(), 60, kChannelMusic);
    game_.ClickAt(100, kSoundTab);
    DragAt(300, knob, c.to);
    int heard = -1, stored = -1;
    // The drag moves at 360 ms and lets go at 420, so a look at 400 falls while the button is
    // still down.
    PresentProbe probe(Host(), 400, [&] {
      heard = CurrentAttenuation(engine(), kChannelMusic);
      stored = Live().bgm_attenuation;
    });
    SpaceAt(600);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(probe.done);
    EXPECT_EQ(heard, c.value);  // while the knob is held
    EXPECT_EQ(stored, c.value);
    EXPECT_EQ(Modes().Config().KnobOf(24), KnobOffset(c.value, 304));
  }
}

TEST_F(ConfigTest, TheAutoSpeedKnobSetsTimePerCharacterAndLine) {
  struct Case {
    int cursor_x, per_char, per_line;
  } cases[] = {{175 + 121 + 8, 120, 2}, {0, 200, 4}, {1200, 0, 0}};
  for (const Case& c : cases) {
    // The press must hit the knob where the last round left it, so its place is worked out from
    // the live setting. Half the milliseconds per character is the slider's value: 120 ms is value
    // 60, 200 ms is 100.
    const int knob = 175 + KnobOffset(Live()[kSetAutoMsPerChar] / 2, 304) + 8;
    DragAt(100, {knob, 462}, {c.cursor_x, 462});
    SpaceAt(400);
    ASSERT_TRUE(Open());
    EXPECT_EQ(Live()[kSetAutoMsPerChar], c.per_char);
    EXPECT_EQ(Live()[kSetAutoExtraSeconds], c.per_line);
  }
}

TEST_F(ConfigTest, EachRadioAndSwitchWritesItsSetting) {
  // The cases share one game and build on each other, so their order counts. Voice groups go to 2
  // with A off, then to 0 with B off as well, then to 1 with A on again: A is bit 1 and B is bit
  // 2. In the same way "window" follows "full screen", so that there is a change to see.
  struct Case {
    const char* name;
    int page;
    Point at;
    std::function<bool(Engine&)> holds;
  } cases[] = {
      {"full screen", 0, kCentreOf(336, 154),
       [](Engine& e) { return e.settings.screen_mode == 1 && static_cast<platform::HeadlessHost&>(e.host).Mode() == platform::ScreenMode::kScaledFull; }},
      {"window", 0, kCentreOf(128, 154),
       [](Engine& e) { return e.settings.screen_mode == 0 && static_cast<platform::HeadlessHost&>(e.host).Mode() == platform::ScreenMode::kWindowed; }},
      {"effect skip", 0, kCentreOf(387, 248), [](Engine& e) { return e.settings.effect_skip == 1; }},
      {"glide", 0, kCentreOf(792, 248), [](Engine& e) { return e.settings[kSetMouseGlide] == 1 && e.keys.glide_option == 1; }},
      {"text speed 0", 0, kCentreOf(90, 342), [](Engine& e) { return e.settings[kSetTextSpeed] == 0; }},
      {"text speed 2", 0, kCentreOf(362, 342), [](Engine& e) { return e.settings[kSetTextSpeed] == 2; }},
      {"skip all", 0, kCentreOf(792, 342), [](Engine& e) { return e.settings.skip_read_only == 0; }},
      {"voice stops", 0, kCentreOf(763, 154), [](Engine& e) { return e.settings.voice_stop_on_advance == 1; }},
      {"music off", 1, kCentreOf(59, 148), [](Engine& e) { return e.settings.bgm_enabled == 0; }},
      {"voices off", 1, kCentreOf(59, 243), [](Engine& e) { return e.settings.voice_enabled == 0; }},
      {"effects off", 1, kCentreOf(59, 338), [](Engine& e) { return e.settings.se_enabled == 0; }},
      {"ducking", 1, kCentreOf(93, 438), [](Engine& e) { return e.settings.voice_ducking == 1; }},
      {"group A off", 1, kCentreOf(140, 532), [](Engine& e) { return e.settings[kSetVoiceGroups] == 2; }},
      {"group B off", 1, kCentreOf(360, 532), [](Engine& e) { return e.settings[kSetVoiceGroups] == 0; }},
      {"group A on", 1, kCentreOf(50, 532), [](Engine& e) { return e.settings[kSetVoiceGroups] == 1; }},
      {"voice key 57 off", 1, kCentreOf(956, 451),
       [](Engine& e) {
         // One switch covers many speakers: those whose row has slider key 56 must be off, and the
         // others, including groups without a row, must still be on.
         for (int g = 0; g < kSpeakerGroups; ++g) {
           const SpeakerRow* row = SpeakerRowOf(g);
           if (e.settings[g] != (row && row->slider_key == 56 ? 0 : 1)) return false;
         }
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.page == 1) game_.ClickAt(50, kSoundTab);
    game_.ClickAt(200, c.at);
    bool while_open = false;
    // The click is at 200 ms and Space at 400, so this look shows that the setting is written at
    // once; the same condition is checked again after leaving.
    PresentProbe probe(Host(), 300, [&] { while_open = c.holds(engine()); });
    SpaceAt(400);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(while_open);
    EXPECT_TRUE(c.holds(engine()));
  }
}

TEST_F(ConfigTest, TheVoiceKnobOfKey56MovesEveryOneOfItsSpeakers) {
  // Key 56 defaults to 27: its knob sits 134 px along the 184 px track.
  game_.ClickAt(50, kSoundTab);
  // The drag ends in the last column of the screen, past the end of the track, and so clamps to 0.
  DragAt(200, {1016 + 134 + 8, 476}, {1279, 476});
  SpaceAt(500);
  ASSERT_TRUE(Open());
  int moved = 0;
  for (int g = 0; g < kSpeakerGroups; ++g) {
    const SpeakerRow* row = SpeakerRowOf(g);
    // Speakers outside key 56 must keep their own defaults, which shows that the knob touches no
    // other row.
    const int expected = row && row->slider_key == 56 ? 0 : DefaultSpeakerAttenuation(g);
    EXPECT_EQ(Live().voice_char_attenuation[static_cast<size_t>(g)], expected) << g;
    moved += expected == 0;
  }
  EXPECT_GT(moved, 10);  // "gg" and "ha" to "io"
}

TEST_F(ConfigTest, ResetAskedNoChangesNothingAndYesShowsTheDefaultsAtOnce) {
  WriteResetQuestion(Dir());
  // The round answered with no comes first and keeps the music switched off and the attenuation of
  // 10; the round answered with yes must bring back 1 and 60.
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes);
    game_.ClickAt(50, kSoundTab);
    game_.ClickAt(200, kCentreOf(59, 148));  // music off
    game_.ClickAt(400, kCentreOf(959, 148));  // beside any control
    game_.ClickAt(600, kReset);
    game_.ClickAt(1300, yes ? kYes : kNo);
    game_.MoveAt(2100, kCentreOf(59, 148));  // a hover drawn after the page came back
    int knob_look = -1;
    // Looks where the knob for 60 would stand, 121 px along. After a no the knob is still at its
    // place for 10, 273 px along, so none of its looks is found there.
    PresentProbe probe(Host(), 2090, [&] { knob_look = LookAt({128 + KnobOffset(60, 304), 154}, {{512, 48}, {528, 48}, {544, 48}}); });
    SpaceAt(2400);
    // Set after the events are queued but before Open, so it is already in force when the first of
    // them is handled.
    Live().bgm_attenuation = 10;
    ASSERT_TRUE(Open());
    EXPECT_EQ(Live().bgm_enabled, yes ? 1 : 0);
    EXPECT_EQ(Live().bgm_attenuation, yes ? 60 : 10);
    EXPECT_EQ(knob_look, yes ? 0 : -1);  // the default knob drawn on page 1
    // The first round leaves the music off. It is turned on again so that the click at 200 ms has
    // something to change in the second round.
    Live().bgm_enabled = 1;
  }
}

TEST_F(ConfigTest, ResetWithoutItsPictureAsksWithTheSystemBox) {
  game_.ClickAt(100, kCentreOf(90, 342));  // text speed 0
  game_.ClickAt(300, kReset);
  SpaceAt(600);
  // The box is asked inside Open, so its answer has to be waiting beforehand.
  Host().SetNextAnswer(platform::MsgAnswer::kOk);
  ASSERT_TRUE(Open());
  EXPECT_EQ(game_.Messages(), std::vector<std::string>{"確認|初期化してもよろしいですか？"});
  // The click at 100 ms had set 0, so 3 can come from the reset alone.
  EXPECT_EQ(Live()[kSetTextSpeed], 3);
}

TEST_F(ConfigTest, OpacityAndFontReachTheGameOnlyWhenTheScreenIsLeft) {
  engine().font.Fonts().SetFaces({std::string(kDefaultFontFace), "IPAGothic", "IPAMincho"});
  Live().font_face = std::string(kDefaultFontFace);
  // The opacity knob at 70 sits 91 px along; dragged to the left end: 100.
  DragAt(100, {788 + 91 + 8, 559}, {0, 559});
  game_.ClickAt(400, kNextArrow);
  game_.MoveAt(500, {640, 20});  // off the arrow: it is drawn again
  int opacity_open = -1;
  std::string face_open;
  uint32_t sample = 0;
  // At 490 ms the drag is over and the font arrow has been clicked, yet both settings must still
  // hold their old values while the sample already shows the new opacity.
  PresentProbe probe(Host(), 490, [&] {
    opacity_open = Live()[kSetWindowOpacity];
    face_open = Live().font_face;
    sample = HostPixel({790, 460});
  });
  SpaceAt(700);
  ASSERT_TRUE(Open());
  EXPECT_EQ(opacity_open, 70);
  EXPECT_EQ(face_open, std::string(kDefaultFontFace));
  // The sample lies over the white message window picture, so full opacity brings it up to nearly
  // 0xFF.
  EXPECT_GE(sample & 0xFF, 0xF8u);  // the sample already at full opacity (70 %: about 0xB5)
  EXPECT_EQ(Live()[kSetWindowOpacity], 100);
  EXPECT_EQ(Live().font_face, "IPAGothic");
}

TEST_F(ConfigTest, TheFontArrowsWrapOverThreeFacesAndAreDisabledWithNone) {
  const std::vector<std::string> three = {std::string(kDefaultFontFace), "IPAGothic", "IPAMincho"};
  // Next on the last face goes to the first and previous on the first goes to the last.
  // "ipagothic" is found as IPAGothic whatever its case, so next gives IPAMincho. With an empty
  // list both arrows leave the setting as it was.
  struct Case {
    std::vector<std::string> faces;
    std::string live;
    Point arrow;
    std::string chosen;
  } cases[] = {
      {three, "IPAMincho", kNextArrow, std::string(kDefaultFontFace)},
      {three, std::string(kDefaultFontFace), kPrevArrow, "IPAMincho"},
      {three, "ipagothic", kNextArrow, "IPAMincho"},
      {{}, "IPAGothic", kNextArrow, "IPAGothic"},
      {{}, "IPAGothic", kPrevArrow, "IPAGothic"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    engine().font.Fonts().SetFaces(c.faces);
    Live().font_face = c.live;
    game_.ClickAt(100, c.arrow);
    uint32_t arrow = 0;
    // The clicked point is the middle of a 40 px arrow, so 19 px up and left is one pixel inside
    // its corner.
    PresentProbe probe(Host(), 190, [&] { arrow = HostPixel({c.arrow.x - 19, c.arrow.y - 19}); });
    SpaceAt(300);
    ASSERT_TRUE(Open());
    EXPECT_TRUE(platform::FaceNamesEqual(Live().font_face, c.chosen)) << Live().font_face;
    // Under the cursor an arrow shows its hover look; a disabled one its normal look at half brightness.
    const int normal = 512 / 4, hover = 552 / 4;
    // Blue is 128 for the normal look and 138 for the hover look, so an enabled arrow reads 138
    // and a disabled one 64, each within 2.
    EXPECT_NEAR(static_cast<int>(arrow & 0xFF), c.faces.empty() ? normal / 2 : hover, 2);
  }
  EXPECT_TRUE(game_.Messages().empty());
}

TEST_F(ConfigTest, AFaceGoneSinceTheLastRunFallsBackToTheDefaultWithAMessage) {
  // The default stands second in the list, so the fallback must find it by name and not take the
  // first face.
  engine().font.Fonts().SetFaces({"IPAGothic", std::string(kDefaultFontFace)});
  Live().font_face = "Gone Face";
  SpaceAt(200);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Live().font_face, std::string(kDefaultFontFace));
  ASSERT_EQ(game_.Messages().size(), 1u);
  EXPECT_NE(game_.Messages()[0].find("Gone Face"), std::string::npos);
}

TEST_F(ConfigTest, TheTabsSwitchPagesAndTheShownTabDoesNothing) {
  game_.ClickAt(100, kSystemTab);  // already shown
  int tab_look = -1;
  // The probe looks at 250 ms, after the click on the shown tab and before the other tab is
  // clicked at 300. The three looks differ by 18 in green, far more than LookAt's tolerance.
  PresentProbe first(Host(), 250, [&] { tab_look = LookAt({645, 40}, {{0, 456}, {0, 528}, {0, 600}}); });
  game_.ClickAt(300, kSoundTab);
  SpaceAt(600);
  ASSERT_TRUE(Open());
  EXPECT_EQ(tab_look, 2);  // shown, hovered or not
  EXPECT_EQ(Modes().Config().Page(), 1);
}

TEST_F(ConfigTest, TheReturnButtonLeavesWithMusicOffRemembered) {
  engine().sound.record.bgm_name = "bgm01";
  game_.ClickAt(100, kSoundTab);
  game_.ClickAt(300, kCentreOf(59, 148));
  // No Space is queued here, so a return button that did not work would leave the screen open.
  game_.ClickAt(500, kReturn);
  ASSERT_TRUE(Open());
  EXPECT_EQ(Live().bgm_enabled, 0);
  EXPECT_EQ(game_.Messages(), std::vector<std::string>{});
  EXPECT_FALSE(engine().flags.mode_running);
}

TEST_F(ConfigTest, AMissingPageEndsTheScreenWithMinusOne) {
  // The first page opens normally, as its own picture is still there; the failure comes with the
  // change of tab and ends the screen without any Space.
  std::filesystem::remove(Dir() / "GRP" / "cfm_bk1.bmp");
  game_.ClickAt(100, kSoundTab);
  EXPECT_FALSE(Open());
  // Black is neither page's grey, so no part of the configuration screen is left.
  EXPECT_EQ(HostPixel({640, 700}), 0u);  // the game screen back
}

TEST_F(ConfigTest, TheNewValuesAreInTheSystemFileAfterShutdown) {
  game_.ClickAt(100, kCentreOf(90, 342));  // text speed 0
  game_.ClickAt(300, kSoundTab);
  DragAt(500, {128 + 121 + 8, 174}, {1200, 174});  // music at full volume
  SpaceAt(800);
  ASSERT_TRUE(Open());
  // The order matters: the teardown writes the file, the defaults then overwrite the live values,
  // and loading brings the saved ones back. Text speed defaults to 3 and the attenuation to 60, so
  // the two zeros can come from the file alone.
  TeardownEngineData(engine());
  LoadDefaults(Live());
  persistence::LoadSystemFile(engine());
  EXPECT_EQ(Live()[kSetTextSpeed], 0);
  EXPECT_EQ(Live().bgm_attenuation, 0);
}

}  // namespace
}  // namespace tul::test
