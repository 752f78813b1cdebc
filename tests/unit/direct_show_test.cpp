// The movie player on a headless host: frames due at chosen times on the
// virtual clock, looping, pause and resume, the volume from the music
// setting, and each bad movie with its message.
#include "media/direct_show.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "gen/demo_movie.h"
#include "movie_fixture.h"
#include "platform/game_files.h"
#include "platform/headless/headless_host.h"
#include "base/settings.h"
#include "test_support.h"

namespace tul {
namespace {

using test::ClipLevel;
using test::ClipSpec;

// Fixture around one player and a short clip written afresh for each test. Members are destroyed
// in reverse order, so the player goes before the sound manager, settings, files and host it was
// built with; keep it declared after them.
class DirectShowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.SetLog(nullptr);
    ASSERT_TRUE(test::WriteClip(dir.path() / "movie" / "clip.mpg"));
  }
  // A player with sound (or without) whose thread runs.
  CDirectShow& Player(bool with_sound = true, const platform::GameFiles* in = nullptr) {
    // The old player goes first, because it was given a raw pointer to the old sound manager.
    player.reset();
    sound.reset();
    if (with_sound) {
      sound = std::make_unique<CSoundManager>(host, host.Audio());
      EXPECT_EQ(sound->Start(), CSoundManager::StartResult::kStarted);
    }
    // Without sound the player gets a null sound manager, which it has to accept.
    player = std::make_unique<CDirectShow>(host, in ? *in : files, settings, sound.get());
    EXPECT_EQ(player->Start(), 0);
    return *player;
  }
  // Leaves `start` alone: a test that begins a movie after the clock has moved must set it itself,
  // or RunTo measures from the wrong moment.
  CDirectShow& Playing(std::string_view name = "movie\\clip.mpg", bool with_sound = true) {
    CDirectShow& p = Player(with_sound);
    EXPECT_EQ(p.Open(name), 0);
    p.Activate();
    EXPECT_EQ(p.Play(), 0);
    return p;
  }
  // Moves the engine clock on to `ms` after the start, a frame loop's step at a time.
  void RunTo(uint64_t ms) {
    // Advancing before the clock moves lets a frame due right now appear, even when the target
    // time is already reached and the loop does not run.
    player->Advance();
    while (host.NowMs() < start + ms) {
      // The last step is cut short to land exactly on the target: from 0 to 39 the steps are 16,
      // 16 and 7, so frame 1, due at 40, is not yet due.
      host.AdvanceClock(std::min<uint64_t>(16, start + ms - host.NowMs()));
      player->Advance();
    }
  }
  // Reads the frame number back from the brightness at the picture's centre, or gives -1 when
  // there is no frame. The 64x48 size is fixed here, so it suits only clips of that size.
  int ShownFrame() {
    const platform::MovieFrame* f = player->CurrentFrame();
    return f ? test::FrameOfLevel(test::CentreLevel(f->bgra, 64, 48)) : -1;
  }

  test::TempDir dir;
  platform::HeadlessHost host;
  platform::GameFiles files{dir.path()};
  SystemSettings settings;
  std::unique_ptr<CSoundManager> sound;
  std::unique_ptr<CDirectShow> player;
  // Clock reading that counts as movie time 0 for RunTo.
  uint64_t start = 0;
};

// Each frame lasts 40 ms, so time t shows frame t / 40: 39 gives 0, 40 gives 1, 333 gives 8 and
// 999 gives 24, the last one.
TEST_F(DirectShowTest, ShowsTheFrameDueAtEachTimeOnTheVirtualClockAndPausesAtTheEnd) {
  for (bool with_sound : {true, false}) {
    SCOPED_TRACE(with_sound);
    // The second round begins with the clock already past 1000 ms, so its zero must be taken anew.
    start = host.NowMs();
    CDirectShow& p = Playing("movie\\clip.mpg", with_sound);
    EXPECT_EQ(p.GetAudioPresent(), with_sound ? 1 : 0);
    EXPECT_EQ(p.GetDestination().w, 64);
    EXPECT_EQ(p.IsFullScreen(), 0);
    EXPECT_TRUE(p.Advance());
    EXPECT_EQ(ShownFrame(), 0);
    for (uint64_t t : {39, 40, 333, 520, 999}) {
      RunTo(t);
      EXPECT_EQ(ShownFrame(), static_cast<int>(t / 40)) << "at " << t;
      EXPECT_EQ(p.GetFrame(), static_cast<int>(t / 40));
      EXPECT_TRUE(p.IsRunning());
    }
    // Just past the end the player pauses by itself and keeps the last frame on show.
    RunTo(1010);
    EXPECT_TRUE(p.IsPaused());
    EXPECT_FALSE(p.IsRunning());
    EXPECT_EQ(ShownFrame(), 24);
    p.StopPlayback();
    EXPECT_FALSE(p.IsActive());
  }
}

// Each demo frame carries its own number in the picture, so the test compares the decoded counter
// with the time instead of trusting the player's count.
TEST_F(DirectShowTest, TheDemoMovieShowsTheFrameOfEachChosenTimeWithItsTone) {
  using namespace gamegen;
  platform::GameFiles demo(TUL_DEMO_GAME_DIR);
  // No attenuation, so that the tone is loud enough for the level check below.
  settings.bgm_attenuation = 0;
  CDirectShow& p = Player(true, &demo);
  ASSERT_EQ(p.Open(std::string("movie\\") + kDemoMovieName), 0);
  EXPECT_EQ(p.GetDestination().w, kDemoMovieWidth);
  EXPECT_EQ(p.GetDestination().h, kDemoMovieHeight);
  EXPECT_EQ(p.GetAudioPresent(), 1);
  EXPECT_NEAR(p.GetDurationMs(), kDemoMovieFrames * 1000 / kDemoMovieFps, 100);
  p.Activate();
  p.Play();
  for (uint64_t t : {0, 1000, 2020, 3990}) {
    RunTo(t);
    ASSERT_NE(p.CurrentFrame(), nullptr) << "at " << t << " " << p.IsPaused() << " " << p.GetTimeMs();
    EXPECT_EQ(ReadFrameCounter(p.CurrentFrame()->bgra), static_cast<int>(t * kDemoMovieFps / 1000)) << "at " << t;
    if (t == 2020) {
      EXPECT_GT(test::Rms(host.HeadlessAudioDevice().LastMix()), 2000);
    }
  }
  // At 3990 a frame was still due; 4100 lies past the end, and without looping that pauses the
  // player.
  RunTo(4100);
  EXPECT_TRUE(p.IsPaused());
}

TEST_F(DirectShowTest, WithLoopTheMovieStartsOverAtItsEnd) {
  CDirectShow& p = Playing();
  p.SetLoop(1);
  EXPECT_TRUE(p.IsLoop(1));
  // 130 ms into the second round: the movie time wraps to 130, and 130 / 40 gives frame 3. Later,
  // 2500 is 500 ms into the third round, frame 12.
  RunTo(1000 + 130);
  EXPECT_FALSE(p.IsPaused());
  EXPECT_EQ(ShownFrame(), 3);
  EXPECT_EQ(p.GetTimeMs(), 130);
  RunTo(2000 + 500);
  EXPECT_EQ(ShownFrame(), 12);
  p.SetLoop(0);
  // Looping was switched off during the third round, which ends at 3000, so the player must have
  // paused by now.
  RunTo(4000);
  EXPECT_TRUE(p.IsPaused());
}

TEST_F(DirectShowTest, PauseKeepsThePositionAndResumeGoesOnFromIt) {
  CDirectShow& p = Playing();
  RunTo(410);
  p.Pause();
  EXPECT_EQ(p.GetTimeMs(), 410);
  // The clock runs on to 3000 while the movie time stays at 410, in frame 10.
  RunTo(3000);
  EXPECT_FALSE(p.Advance());
  EXPECT_EQ(ShownFrame(), 10);
  EXPECT_EQ(p.GetTimeMs(), 410);
  p.Resume();
  // Shifts the zero by the length of the pause: at clock 3000 it becomes 2590, so RunTo(610) moves
  // 200 ms on, to frame 15.
  start = host.NowMs() - 410;
  RunTo(610);
  EXPECT_EQ(ShownFrame(), 15);
  EXPECT_EQ(p.GetTimeMs(), 610);
  p.SeekMs(200);
  // A seek does not move `start`, so the target stays on the old scale: 120 ms after seeking to
  // 200 the movie is at 320, frame 8.
  RunTo(610 + 120);
  EXPECT_EQ(p.GetTimeMs(), 320);
  EXPECT_EQ(ShownFrame(), 8);
}

TEST_F(DirectShowTest, TheMovieVolumeIsTheMusicVolumeAndSilentWhileMusicIsOff) {
  // The RMS level of a sine tone is its amplitude divided by the square root of 2. A gain of 65536
  // means unchanged volume, hence the division in the expected levels.
  const double full = test::kToneAmplitude / std::sqrt(2.0);
  struct Case {
    int enabled, attenuation;
    double level;
  } cases[] = {{1, 0, full}, {1, 60, full * VolumeToGain(AttenuationToVolume(60)) / 65536.0}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attenuation);
    settings.bgm_enabled = c.enabled;
    settings.bgm_attenuation = c.attenuation;
    start = host.NowMs();
    Playing();
    RunTo(300);
    // The added 1 leaves a little room beside the share of 8 percent; the case with music off
    // expects a level of 0.
    EXPECT_NEAR(test::Rms(host.HeadlessAudioDevice().LastMix()), c.level, full * 0.08 + 1);
    // The configuration sets the music volume again: applied only while music is on.
    player->SetVolume(c.attenuation);
    RunTo(500);
    EXPECT_NEAR(test::Rms(host.HeadlessAudioDevice().LastMix()), c.level, full * 0.08 + 1);
  }
  // Music switched off in the configuration, then on again: the stored volume returns.
  settings.bgm_enabled = 1;
  settings.bgm_attenuation = 0;
  start = host.NowMs();
  CDirectShow& p = Playing();
  p.Mute();
  RunTo(200);
  EXPECT_EQ(test::Rms(host.HeadlessAudioDevice().LastMix()), 0);
  // Muting does not overwrite the stored attenuation, so handing it back to SetVolume restores the
  // full level.
  EXPECT_EQ(p.SetVolume(p.Attenuation()), 0);
  RunTo(400);
  EXPECT_NEAR(test::Rms(host.HeadlessAudioDevice().LastMix()), full, full * 0.08);
  // The music volume changed between two movies: the next one plays at it.
  settings.bgm_attenuation = 60;
  ASSERT_EQ(p.Open("movie\\clip.mpg"), 0);
  ASSERT_EQ(p.Play(), 0);
  start = host.NowMs();
  RunTo(300);
  EXPECT_NEAR(test::Rms(host.HeadlessAudioDevice().LastMix()), full * VolumeToGain(AttenuationToVolume(60)) / 65536.0,
              full * 0.08);
}

TEST_F(DirectShowTest, EachBadMovieFailsWithItsMessageAndTheNextOpenStillWorks) {
  // The game folder is dir/game; a good movie lies beside it, outside.
  const std::filesystem::path game = dir.path() / "game";
  const std::filesystem::path movies = game / "movie";
  test::WriteFile(dir.path() / "outside.mpg", test::ReadFileBytes(dir.path() / "movie" / "clip.mpg"));
  test::WriteFile(movies / "clip.mpg", test::ReadFileBytes(dir.path() / "movie" / "clip.mpg"));
  test::WriteFile(movies / "notes.mpg", std::string("not a movie, just words\n"));
  // A width of 0 gives a clip with sound but no picture.
  ASSERT_TRUE(test::WriteClip(movies / "sound.mpg", ClipSpec{.width = 0}));
  ASSERT_EQ(::mkfifo((movies / "pipe.mpg").c_str(), 0644), 0);  // opening it for reading would wait for a writer
  // MPEG-1 stores the width in 12 bits, at most 4095, so a width of 4112 needs MPEG-2. The small
  // height and two frames keep the clip short.
  ASSERT_TRUE(test::WriteClip(movies / "huge.mpg", ClipSpec{.width = 4112, .height = 16, .frames = 2, .audio_rate = 0,
                                                            .video = platform::MovieWriterSettings::Video::kMpeg2}));
  platform::GameFiles in_game(game);
  CDirectShow& p = Player(true, &in_game);
  // The two names with ".." lead to a movie that would play, so kMissing shows that the path was
  // refused, not the content.
  struct Case {
    const char* name;
    platform::MovieOpenResult want;
  } cases[] = {
      {"movie\\none.mpg", platform::MovieOpenResult::kMissing},
      {"movie\\..\\..\\outside.mpg", platform::MovieOpenResult::kMissing},
      {"movie/../../outside.mpg", platform::MovieOpenResult::kMissing},
      {"movie\\pipe.mpg", platform::MovieOpenResult::kMissing},
      {"movie\\notes.mpg", platform::MovieOpenResult::kNotMovie},
      {"movie\\sound.mpg", platform::MovieOpenResult::kNoVideo},
      {"movie\\huge.mpg", platform::MovieOpenResult::kTooLarge},
  };
  for (const Case& c : cases) {
    size_t boxes = host.MessageBoxes().size();
    EXPECT_EQ(p.Open(c.name), -1) << c.name;
    EXPECT_EQ(p.OpenResult(), c.want) << c.name;
    EXPECT_FALSE(p.StreamReady());
    EXPECT_EQ(p.Play(), -1);
    // Open and Play both failed, yet only one box was added: the failed Play shows none of its
    // own.
    ASSERT_EQ(host.MessageBoxes().size(), boxes + 1);
    EXPECT_EQ(host.MessageBoxes().back().caption_utf8, "TUL");
    EXPECT_EQ(host.MessageBoxes().back().text_utf8, std::string("ムービーの読み込みエラーです。\n") + c.name);
  }
  // The same player recovers after the failures, and the name is found although its case differs
  // from the file's.
  EXPECT_EQ(p.Open("MOVIE\\Clip.MPG"), 0);
  EXPECT_EQ(p.OpenResult(), platform::MovieOpenResult::kOk);
}

TEST_F(DirectShowTest, ATruncatedMoviePlaysWhatItHoldsThenEnds) {
  auto clip = test::ReadFileBytes(dir.path() / "movie" / "clip.mpg");
  ASSERT_TRUE(test::WriteClip(dir.path() / "movie" / "big.mpg", ClipSpec{.width = 320, .height = 240, .textured = true}));
  auto big = test::ReadFileBytes(dir.path() / "movie" / "big.mpg");
  // Half the bytes cut the stream off without a proper end; the large textured picture leaves
  // plenty of data before the cut.
  test::WriteFile(dir.path() / "movie" / "cut.mpg", std::vector<uint8_t>(big.begin(), big.begin() + big.size() / 2));
  CDirectShow& p = Playing("movie\\cut.mpg");
  RunTo(1200);
  EXPECT_TRUE(p.IsPaused());
  // The last picture decoded before the cut stays on show after the pause.
  ASSERT_NE(p.CurrentFrame(), nullptr);
}

TEST_F(DirectShowTest, TheThreadStopsWhilePlayingAndFramesStopComing) {
  CDirectShow& p = Playing();
  RunTo(100);
  p.Stop();
  EXPECT_FALSE(p.Running());
  RunTo(400);  // no thread: the engine thread does not wait for frames that will not come
  // With the thread running, 400 ms would show frame 10. Frames decoded before the stop may still
  // appear, which is why a few past frame 2, due at 100, are allowed.
  EXPECT_LE(ShownFrame(), 6);
}

}  // namespace
}  // namespace tul
