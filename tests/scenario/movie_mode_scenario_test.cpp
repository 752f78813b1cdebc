// The movie mode on the real loop: the frame due at chosen times on the
// virtual clock at its position with the game picture around it, cancel and
// decide, and the "movie" command.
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
  MovieWatch(platform::HeadlessHost& host, std::vector<uint64_t> times)
      : host_(host), start_(host.NowMs()), times_(std::move(times)), frames_(times_.size(), -1),
        outside_(times_.size(), 0) {
    host.AddFrameListener(this);
  }
  ~MovieWatch() override { host_.RemoveFrameListener(this); }
  void Shown(uint64_t now) override {
    for (size_t i = 0; i < times_.size(); ++i) {
      if (now > start_ + times_[i]) continue;
      frames_[i] = FrameOfLevel(Pixel(132, 74) & 0xFF);
      outside_[i] = Pixel(90, 40);
    }
  }
  int Frame(size_t i) const { return frames_[i]; }
  uint32_t Outside(size_t i) const { return outside_[i]; }

 private:
  uint32_t Pixel(int x, int y) {
    const uint8_t* p = host_.Frame().data() + (static_cast<size_t>(y) * 1280 + x) * 4;
    return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
  }
  platform::HeadlessHost& host_;
  uint64_t start_;
  std::vector<uint64_t> times_;
  std::vector<int> frames_;
  std::vector<uint32_t> outside_;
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

}  // namespace
}  // namespace tul::test
