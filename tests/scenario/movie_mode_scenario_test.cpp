// The movie mode on the real loop: the frame due at chosen times on the
// virtual clock at its position with the game picture around it, cancel and
// decide, the "movie" command, the quit question over a paused movie, and the
// movie of "avi" over the whole client area until the decide input.
#include <gtest/gtest.h>

#include "media/sound_output.h"
#include "modes/program_modes.h"
#include "render/blend.h"
#include "scenario/scenario_support.h"
#include "unit/movie_fixture.h"

namespace tul::test {
namespace {

using platform::InputEvent;

// The frame number the clip shows at a host pixel, and the host pixel as 0xRRGGBB.
class MovieWatch : public platform::FrameListener {
 public:
  MovieWatch(platform::HeadlessHost& host, std::vector<uint64_t> times, platform::Point movie = {132, 74},
             platform::Point outside = {90, 40})
      : host_(host), start_(host.NowMs()), times_(std::move(times)), frames_(times_.size(), -1),
        outside_(times_.size(), 0), movie_(movie), outside_at_(outside) {
    host.AddFrameListener(this);
  }
  ~MovieWatch() override { host_.RemoveFrameListener(this); }
  void Shown(uint64_t now) override {
    for (size_t i = 0; i < times_.size(); ++i) {
      if (now > start_ + times_[i]) continue;
      frames_[i] = FrameOfLevel(static_cast<int>(Pixel(movie_) & 0xFF));
      outside_[i] = Pixel(outside_at_);
    }
  }
  int Frame(size_t i) const { return frames_[i]; }
  uint32_t Outside(size_t i) const { return outside_[i]; }

 private:
  uint32_t Pixel(platform::Point at) {
    const uint8_t* p = host_.Frame().data() + (static_cast<size_t>(at.y) * 1280 + static_cast<size_t>(at.x)) * 4;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
  }
  platform::HeadlessHost& host_;
  uint64_t start_;
  std::vector<uint64_t> times_;
  std::vector<int> frames_;
  std::vector<uint32_t> outside_;
  platform::Point movie_, outside_at_;
};

constexpr uint32_t kGameColour = 0x604020;  // as the host shows the picture's fill

// How many frames shown before a time (ms from its creation) had a colour at a pixel.
class ColourCount : public platform::FrameListener {
 public:
  ColourCount(platform::HeadlessHost& host, uint64_t until, platform::Point at, uint32_t colour)
      : host_(host), until_(host.NowMs() + until), at_(at), colour_(colour) {
    host.AddFrameListener(this);
  }
  ~ColourCount() override { host_.RemoveFrameListener(this); }
  void Shown(uint64_t now) override {
    const uint8_t* p = host_.Frame().data() + (static_cast<size_t>(at_.y) * 1280 + static_cast<size_t>(at_.x)) * 4;
    const uint32_t c = static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    if (now < until_ && c == colour_) ++count_;
  }
  int Count() const { return count_; }

 private:
  platform::HeadlessHost& host_;
  uint64_t until_;
  platform::Point at_;
  uint32_t colour_;
  int count_ = 0;
};

class MovieModeTest : public ::testing::Test {
 protected:
  MovieModeTest()
      : game_(Scripts{{"START", "::START\n\nvar %after\nmovie(\"clip\",100,50)\n%after=1\n:idle\nwait(1000)\n^jp(idle)\n::END\n"}}) {}
  void SetUp() override {
    ASSERT_TRUE(WriteClip(game_.engine().config.game_dir / "movie" / "clip.mpg"));
    game_.Start();
    CBuffer& screen = game_.engine().scene.Presented();
    FillColour(screen, 0, 0, 1280, 720, 0x204060);
    game_.host().Present(screen.Pixels(), screen.Stride(), {0, 0, 1280, 720});
  }
  ProgramModes& Modes() { return static_cast<ProgramModes&>(*game_.engine().presenter); }

  ScenarioGame game_;
};

TEST_F(MovieModeTest, TheFrameOfEachTimeShowsAtItsPlaceWithTheGameAroundIt) {
  MovieWatch watch(game_.host(), {100, 420, 900});
  game_.KeyAt(200, platform::kKeyEnter);  // decide does nothing
  const uint64_t start = game_.host().NowMs();
  Modes().PlayMovie("clip", 100, 50);
  EXPECT_GE(game_.host().NowMs() - start, 1000u);  // played to its end
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(watch.Outside(i), 0x604020u) << i;
  EXPECT_EQ(watch.Frame(0), 2);
  EXPECT_EQ(watch.Frame(1), 10);
  EXPECT_EQ(watch.Frame(2), 22);
  EXPECT_FALSE(game_.engine().flags.mode_running);
}

TEST_F(MovieModeTest, SpaceCancelsAtOnceAndTheScriptGoesOn) {
  game_.KeyAt(300, platform::kKeySpace);
  // The scene reset, then the phase that plays the movie and goes on.
  game_.RunPhase();
  game_.RunPhase();
  EXPECT_EQ(game_.Int("after"), 1);
  EXPECT_LT(game_.host().NowMs(), 700u);  // cut short, well before the clip's second
  EXPECT_TRUE(game_.Messages().empty());
}

TEST_F(MovieModeTest, AMissingMovieSaysSoAndTheScriptGoesOn) {
  Modes().PlayMovie("nothing", 0, 0);
  ASSERT_EQ(game_.Messages().size(), 1u);
  EXPECT_NE(game_.Messages()[0].find("ムービーの読み込みエラーです。"), std::string::npos) << game_.Messages()[0];
  EXPECT_EQ(MoviePath("clip"), "movie\\clip.mpg");
  EXPECT_EQ(MoviePath("clip.avi"), "movie\\clip.avi");
}

// Closing the window: the question over the movie's frame on black, the
// movie paused; after "no" it goes on from the frame it stood at.
TEST_F(MovieModeTest, TheQuitQuestionShowsOverThePausedMovieWhichGoesOnFromThereAfterNo) {
  WriteQuestion(game_.engine().config.game_dir, "end_yn.abm");
  MovieWatch watch(game_.host(), {250, 1200, 1900});
  game_.At(300, InputEvent{0, InputEvent::kQuit});
  game_.ClickAt(1500, {775, 434});  // no
  const uint64_t start = game_.host().NowMs();
  Modes().PlayMovie("clip", 100, 50);
  EXPECT_EQ(watch.Frame(0), 6);
  EXPECT_EQ(watch.Outside(0), kGameColour);
  EXPECT_EQ(watch.Frame(1), 7);  // the frame of the pause, behind the question
  EXPECT_EQ(watch.Outside(1), 0u);
  EXPECT_EQ(watch.Outside(2), kGameColour);
  EXPECT_GE(watch.Frame(2), 8);
  EXPECT_LE(watch.Frame(2), 14);
  // The rest of the clip played after the question.
  EXPECT_GE(game_.host().NowMs() - start, 2200u);
  EXPECT_NE(game_.engine().app_state, APP_QUITTING);
  EXPECT_TRUE(game_.Messages().empty());
}

TEST_F(MovieModeTest, YesToTheQuitQuestionOverTheMovieEndsItAndQuits) {
  WriteQuestion(game_.engine().config.game_dir, "end_yn.abm");
  game_.At(300, InputEvent{0, InputEvent::kQuit});
  game_.ClickAt(700, {508, 434});
  const uint64_t start = game_.host().NowMs();
  Modes().PlayMovie("clip", 100, 50);
  EXPECT_TRUE(game_.engine().flags.quit_requested);
  EXPECT_LT(game_.host().NowMs() - start, 1000u);
  EXPECT_FALSE(Modes().Movie().Player().StreamReady());
}

// "avi": the movie scaled over the whole client area while the script waits;
// at its end the last frame stays until the decide input ends the wait.
class AviTest : public ::testing::Test {
 protected:
  explicit AviTest(const char* name = "clip")
      : game_(Scripts{{"START", std::string("::START\n\nvar %after\navi(\"") + name +
                                    "\")\n%after=1\n:idle\nwait(1000)\n^jp(idle)\n::END\n"},
                      {"TITLE", "::START\n\nvar %title\n%title=1\n:idle\nwait(1000)\n^jp(idle)\n::END\n"}}) {}
  void SetUp() override {
    ClipSpec clip;
    clip.avi = true;
    ASSERT_TRUE(WriteClip(game_.engine().config.game_dir / "clip.avi", clip));
    game_.Start();
    game_.RunPhase();  // the scene reset
    game_.RunPhase();  // the avi starts
    // The game picture, kept behind the movie.
    CBuffer& screen = game_.engine().scene.Presented();
    FillColour(screen, 0, 0, 1280, 720, 0x204060);
    game_.engine().scene.dirty.AddAll();
  }
  ProgramModes& Modes() { return static_cast<ProgramModes&>(*game_.engine().presenter); }

  ScenarioGame game_;
};

TEST_F(AviTest, CoversTheClientAreaUntilTheDecideInputAndTheScriptWaitsForIt) {
  MovieWatch watch(game_.host(), {100, 420, 1400, 1700}, {640, 360}, {4, 4});
  ColourCount game_shown(game_.host(), 1500, {4, 4}, kGameColour);
  game_.KeyAt(600, platform::kKeySpace);  // cancel does not end it
  game_.ClickAt(1500, {640, 360});
  game_.RunFor(1400);
  EXPECT_EQ(game_.engine().text.wait_state, PND_MOVIE);
  EXPECT_EQ(game_.Int("after"), 0);
  game_.RunFor(400);
  EXPECT_EQ(watch.Frame(0), 2);
  EXPECT_EQ(watch.Frame(1), 10);
  EXPECT_EQ(watch.Frame(2), 24);  // the last frame stays after the end
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(FrameOfLevel(static_cast<int>(watch.Outside(i) & 0xFF)), watch.Frame(i)) << i;
  EXPECT_EQ(game_shown.Count(), 0);  // never the game's changes over the movie
  EXPECT_EQ(watch.Outside(3), kGameColour);  // the game picture is back
  EXPECT_EQ(game_.Int("after"), 1);
  EXPECT_TRUE(game_.Messages().empty());
}

// Nothing else ends the wait, so decide stops the movie while skipping too.
TEST_F(AviTest, DecideStopsItWhileSkipping) {
  game_.engine().text.display_mode = DISP_SKIP;
  game_.ClickAt(200, {640, 360});
  game_.RunFor(300);
  EXPECT_FALSE(Modes().Movie().AviPlaying());
  EXPECT_EQ(game_.Int("after"), 1);
}

// Back to title from the menu: the question over the paused movie, then the movie stopped.
TEST_F(AviTest, BackToTitleAsksOverThePausedMovieAndStopsIt) {
  WriteQuestion(game_.engine().config.game_dir, "title_yn.abm");
  MovieWatch watch(game_.host(), {1000, 1750}, {100, 100}, {640, 650});
  game_.RunFor(300);
  game_.host().PostMessage(platform::Message{platform::kMsgCommand, 112, 0, {}});
  game_.ClickAt(900, {508, 434});  // yes
  game_.RunFor(1500);
  EXPECT_EQ(watch.Frame(0), 7);  // paused, behind the question
  EXPECT_FALSE(Modes().Movie().AviPlaying());
  EXPECT_EQ(game_.Int("title"), 1);
  EXPECT_EQ(watch.Outside(1), 0u);  // the title's scene, not the movie
}

// The engine's menu (Alt) over the movie: drawn over the frame on show, which
// stands still with its sound while the menu is open; after Escape the movie
// goes on from that frame.
TEST_F(AviTest, TheMenuOpensOverTheStillMovieWhichGoesOnAfterIt) {
  game_.RunFor(300);
  MovieWatch watch(game_.host(), {150, 550, 1000}, {640, 360});
  const uint64_t opened = game_.host().NowMs();
  game_.host().AddEvents({InputEvent{opened + 600, InputEvent::kKeyPress, platform::kKeyEscape},
                          InputEvent{opened + 601, InputEvent::kKeyRelease, platform::kKeyEscape}});
  game_.host().PostMessage(platform::Message{platform::kMsgSysKeyUp, platform::kVkMenu, 0, {}});
  game_.RunFor(1000);
  EXPECT_GE(watch.Frame(0), 6);  // the movie under the menu, not the game picture
  EXPECT_EQ(watch.Frame(1), watch.Frame(0));  // still while it is open
  const int after = watch.Frame(2) - watch.Frame(1);  // 400 ms of play after Escape at 600
  EXPECT_GE(after, 8);
  EXPECT_LE(after, 12);
  EXPECT_TRUE(Modes().Movie().AviPlaying());
  EXPECT_TRUE(game_.Messages().empty());
}

// Closing the window after the movie's end: the quit question over its last
// frame, still on show; yes quits, and the engine's end stops the movie.
TEST_F(AviTest, TheQuitQuestionShowsOverTheMovieAtItsEnd) {
  WriteQuestion(game_.engine().config.game_dir, "end_yn.abm");
  MovieWatch watch(game_.host(), {1800}, {100, 100}, {640, 650});
  game_.RunFor(1200);
  game_.At(0, InputEvent{0, InputEvent::kQuit});
  game_.ClickAt(900, {508, 434});  // yes
  game_.RunFor(1500);
  EXPECT_EQ(watch.Frame(0), 24);
  EXPECT_EQ(FrameOfLevel(static_cast<int>(watch.Outside(0) & 0xFF)), 24);  // not darkened
  EXPECT_TRUE(game_.engine().flags.quit_requested);
}

class MissingAviTest : public AviTest {
 protected:
  MissingAviTest() : AviTest("none") {}
};

TEST_F(MissingAviTest, SaysSoAndTheScriptGoesOn) {
  game_.RunPhase();
  EXPECT_EQ(game_.Int("after"), 1);
  ASSERT_EQ(game_.Messages().size(), 1u);
  EXPECT_NE(game_.Messages()[0].find("ムービーの読み込みエラーです。\nnone.avi"), std::string::npos) << game_.Messages()[0];
}

}  // namespace
}  // namespace tul::test
