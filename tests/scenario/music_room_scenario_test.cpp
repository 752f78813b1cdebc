// The music room on the real loop and the virtual clock: the playback modes,
// the stop button, and the game's music back after leaving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "media/sound_script.h"
#include "media/sound_writer.h"
#include "modes/program_modes.h"
#include "resources/picture_writer.h"
#include "scenario/scenario_support.h"

namespace tul::test {
namespace {

using platform::InputEvent;
using platform::Point;

// A track of `ms` milliseconds of a quiet saw tone.
void WriteTrack(const std::filesystem::path& path, int ms) {
  PcmFormat f{22050, 2, 16};
  // Integer division comes first: 88200 bytes a second gives 88 a millisecond, so 300 ms makes
  // 26400 bytes. The result is a multiple of 8 and always ends on a whole 4-byte stereo frame.
  std::vector<uint8_t> pcm(static_cast<size_t>(f.BytesPerSecond() / 1000 * ms), 0);
  // Only the low byte of each 16-bit sample is set, which keeps the levels between 0 and 60.
  for (size_t i = 0; i < pcm.size(); i += 2) pcm[i] = static_cast<uint8_t>(i % 61);
  WriteFile(path, EncodeWave(pcm, f));
}

// The script waits and jumps back to its own label for ever, so it never ends or starts music
// during a test.
const char* kIdle = "::START\n\n:idle\nwait(1000)\n^jp(idle)\n::END\n";

constexpr Point kContinuousButton{329, 582}, kRepeatButton{640, 582}, kStopButton{953, 582};
constexpr Point kTrack1{288, 130}, kTrack20{990, 292};

// OpenMusicRoom returns only once the room is left, so each test queues its clicks, probes and the
// closing Space before calling it.
class MusicRoomTest : public ::testing::Test {
 protected:
  MusicRoomTest() : game_(Scripts{{"START", kIdle}, {"TITLE", kIdle}}) {}
  void SetUp() override {
    game_.Start();
    const auto grp = Dir() / "GRP";
    WriteFile(grp / "bgmm_bk.bmp", WriteBmp24(1280, 720, Solid(1280, 720, 0xFF203040).data()));
    WriteFile(grp / "bgmm_cp.abm", WriteAlphaRun32(600, 384, Solid(600, 384, 0xFF808080).data()));
    WriteFile(grp / "bgmm000.abm", WriteAlphaRun32(816, 720, Solid(816, 720, 0xFFA0A0A0).data()));
    // File numbers start at 1 but CurrentTrack counts from 0: bgm01.wav is track 0 and bgm20.wav
    // is track 19.
    for (int t = 1; t <= 20; ++t) {
      char name[16];
      std::snprintf(name, sizeof name, "bgm%02d.wav", t);
      WriteTrack(Dir() / "bgm" / name, 300);
    }
  }
  // Runs before game_ is destroyed, while the engine that the sound belongs to still exists.
  void TearDown() override { ReleaseSound(engine()); }
  Engine& engine() { return game_.engine(); }
  std::filesystem::path Dir() { return engine().config.game_dir; }
  ProgramModes& Modes() { return static_cast<ProgramModes&>(*engine().presenter); }
  CBGMMode& Room() { return Modes().MusicRoom(); }
  platform::HeadlessHost& Host() { return game_.host(); }
  // Space leaves the room. The release 2 ms later keeps the key from staying held after the test's
  // call returns.
  void SpaceAt(uint64_t ms) {
    game_.At(ms, InputEvent{0, InputEvent::kKeyPress, platform::kKeySpace});
    game_.At(ms + 2, InputEvent{0, InputEvent::kKeyRelease, platform::kKeySpace});
  }
  std::string Playing() { return ChannelFileName(engine(), kChannelMusic); }

  ScenarioGame game_;
};

TEST_F(MusicRoomTest, PlayOnceStopsAtTheEndOfTheTrack) {
  game_.ClickAt(600, kTrack1);
  int playing = -1, after = -1;
  std::string file;
  // Probes run inside the room's loop and write to these locals by reference, so the locals are
  // declared first and outlive them.
  Probes probes(Host(), {{700, [&] { playing = Room().CurrentTrack(), file = Playing(); }},
                         {2300, [&] { after = Room().CurrentTrack(); }}});
  SpaceAt(2400);
  EXPECT_EQ(Modes().OpenMusicRoom(), 0);
  EXPECT_EQ(playing, 0);
  EXPECT_NE(file.find("bgm01"), std::string::npos);
  EXPECT_EQ(after, kNoTrack);
}

TEST_F(MusicRoomTest, ContinuousModeMovesFromTrack20ToTrack1) {
  // The mode is chosen before the track starts. Track 20, clicked at 800, is over by about 2100,
  // so the probe at 2600 sees its successor: index 19 wraps to 0.
  game_.ClickAt(600, kContinuousButton);
  game_.ClickAt(800, kTrack20);
  int mode = -1, first = -1, next = -1;
  std::string file;
  Probes probes(Host(), {{700, [&] { mode = Room().PlaybackMode(); }},
                         {900, [&] { first = Room().CurrentTrack(); }},
                         {2600, [&] { next = Room().CurrentTrack(), file = Playing(); }}});
  SpaceAt(2700);
  EXPECT_EQ(Modes().OpenMusicRoom(), 0);
  EXPECT_EQ(mode, kPlayContinuous);
  EXPECT_EQ(first, 19);
  EXPECT_EQ(next, 0);
  EXPECT_NE(file.find("bgm01"), std::string::npos);
}

TEST_F(MusicRoomTest, RepeatOneLoopsTheTrackAndPressingItAgainTurnsItOff) {
  game_.ClickAt(600, kTrack1);
  game_.ClickAt(700, kRepeatButton);   // while the track plays: it loops without starting over
  game_.ClickAt(2700, kRepeatButton);  // off again: the track plays to its end (a second or two of buffer) and stops
  int looping = -1, still = -1, off_mode = -1, ended = -1;
  // The probe at 2600 comes 2 s after the start, longer than a single play can last, so a current
  // track there proves the loop.
  Probes probes(Host(), {{800, [&] { looping = engine().sound.record.bgm_mode; }},
                         {2600, [&] { still = Room().CurrentTrack(); }},
                         {2800, [&] { off_mode = Room().PlaybackMode(); }},
                         {6500, [&] { ended = Room().CurrentTrack(); }}});
  SpaceAt(6600);
  EXPECT_EQ(Modes().OpenMusicRoom(), 0);
  EXPECT_EQ(looping, kSoundLoop);
  EXPECT_EQ(still, 0);  // a 300 ms track played once ends within about 1.3 s
  EXPECT_EQ(off_mode, kPlayOnce);
  EXPECT_EQ(ended, kNoTrack);
}

TEST_F(MusicRoomTest, TheStopButtonStopsTheTrack) {
  // Replaces the 300 ms file: a track started at 600 now lasts until about 3600, so only the
  // button can explain silence at 1000.
  WriteTrack(Dir() / "bgm" / "bgm01.wav", 3000);
  game_.ClickAt(600, kTrack1);
  game_.ClickAt(900, kStopButton);
  int before = -1, after = -1;
  // Starts non-empty, so the final check fails if the probe never ran.
  std::string file = "x";
  Probes probes(Host(), {{800, [&] { before = Room().CurrentTrack(); }},
                         {1000, [&] { after = Room().CurrentTrack(), file = Playing(); }}});
  SpaceAt(1100);
  EXPECT_EQ(Modes().OpenMusicRoom(), 0);
  EXPECT_EQ(before, 0);
  EXPECT_EQ(after, kNoTrack);
  EXPECT_TRUE(file.empty());
}

TEST_F(MusicRoomTest, TheGameMusicFadesOutAndComesBackAfterLeaving) {
  WriteTrack(Dir() / "bgm" / "song.wav", 5000);
  PlaySoundFile(engine(), 0, "song", "bgm", 0);
  // The song is set in the sound variable as well as played, so both name the same game music
  // before the room opens.
  SetSoundVariable(engine(), "bgm", SoundVariable{false, 0, "song"});
  ASSERT_NE(Playing().find("song"), std::string::npos);
  std::string inside = "x";
  // The song lasts 5 s, so an empty channel at 500 means that the room silenced it, not that it
  // ran out.
  Probes probes(Host(), {{500, [&] { inside = Playing(); }}});
  SpaceAt(600);
  EXPECT_EQ(Modes().OpenMusicRoom(), 0);
  EXPECT_TRUE(inside.empty());
  EXPECT_NE(Playing().find("song"), std::string::npos);
  EXPECT_EQ(engine().sound.record.bgm_mode, kSoundLoop);
}

TEST_F(MusicRoomTest, TurningMusicOffClearsTheCurrentTrack) {
  WriteTrack(Dir() / "bgm" / "bgm01.wav", 3000);
  game_.ClickAt(600, kTrack1);
  int after = -1;
  // The setting is changed directly while the room runs, with no click. The room has 100 ms to
  // notice, long before the 3 s track could end.
  Probes probes(Host(), {{800, [&] { engine().settings.bgm_enabled = 0; }}, {900, [&] { after = Room().CurrentTrack(); }}});
  SpaceAt(1000);
  EXPECT_EQ(Modes().OpenMusicRoom(), 0);
  EXPECT_EQ(after, kNoTrack);
  EXPECT_TRUE(Playing().empty());
}

}  // namespace
}  // namespace tul::test
