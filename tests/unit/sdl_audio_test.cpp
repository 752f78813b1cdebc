/*
 * Plays a generated tone through the engine's sound code and SDL's disk driver, then reads the raw
 * output back to see that it was heard. The driver settings must be in the environment before
 * sound is initialised, and the engine is released before the output is examined.
 */
#include "shell/engine.h"
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "media/sound_channels.h"
#include "sound_fixture.h"

namespace tul {
namespace {

// A headless host whose sound goes to SDL's disk driver: real time, a real device thread.
class DiskAudioHost : public platform::HeadlessHost {
 public:
  platform::AudioDevice& Audio() override { return audio; }
  platform::SdlAudio audio;
};

TEST(SdlAudioTest, PlaysThroughTheDiskDriverInRealTime) {
  test::TempDir dir;
  const auto out = dir.path() / "out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
  DiskAudioHost host;
  host.SetLog(nullptr);
  const PcmFormat f{22050, 2, 16};
  test::WriteFile(dir.path() / "se" / "tone.wav", test::Wave(test::ToneSamples(6615, f, 440, 12000), f));
  {
    Engine e(host, EngineConfig{dir.path(), dir.path() / "save"});
    ASSERT_TRUE(InitSound(e));
    EXPECT_GT(host.audio.Format().rate, 0);
    ASSERT_TRUE(PlaySoundFile(e, 0, "tone", "se", 0));
    bool ended = false;
    // Waits at least 10 ms per round, so about five seconds at the most, and leaves early once the
    // end message is pumped.
    for (int i = 0; i < 500 && !ended; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      platform::Message m;
      while (host.PumpOne(m)) {
        if (m.id == platform::kMsgSoundEnd && m.wparam == 3) ended = true;
      }
    }
    EXPECT_TRUE(ended) << "the end message arrives from the refill thread";
    ReleaseSound(e);
  }
  auto bytes = test::ReadFileBytes(out);
  ASSERT_GT(bytes.size(), 4096u);
  int peak = 0;
  // Joins two bytes, low one first, into a signed sample: E0 2E gives 0x2EE0 = 12000. The bound i
  // + 1 keeps an odd last byte from being read as half a pair.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    peak = std::max(peak, std::abs(static_cast<int16_t>(bytes[i] | (bytes[i + 1] << 8))));
  }
  // Well below the tone's amplitude of 12000, yet silence would fail.
  EXPECT_GT(peak, 2000) << "the tone reached the device";
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
}

}  // namespace
}  // namespace tul
