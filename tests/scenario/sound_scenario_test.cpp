// Sound commands from scripts reach the sound channels.
#include <gtest/gtest.h>

#include "media/sound_output.h"
#include "media/sound_writer.h"
#include "scenario/scenario_support.h"
#include "media/sound_channels.h"
#include "script/system_commands.h"
#include "script/variables.h"

namespace tul::test {
namespace {

// Fills only the low byte of each 16-bit sample, with values from 0 to 96, so the tone is very
// quiet but not silent. One second takes 44100 x 2 x 2 = 176400 bytes.
void WriteTone(const std::filesystem::path& path, int seconds) {
  PcmFormat f{44100, 2, 16};
  std::vector<uint8_t> pcm(static_cast<size_t>(f.BytesPerSecond() * seconds), 0);
  for (size_t i = 0; i < pcm.size(); i += 2) pcm[i] = static_cast<uint8_t>(i % 97);
  WriteFile(path, EncodeWave(pcm, f));
}

TEST(SoundScenarioTest, MusicCommandsAndBackToTitle) {
  ScenarioGame game({{"START", "::START\n\nbgmon(\"song\", 0)\nenvon(\"rain\", 0)\nwait(100)\n:idle\nwait(1000)\n^jp(idle)\n::END\n"},
                     {"TITLE", "::START\n\n^ret\n::END\n"}});
  Engine& e = game.engine();
  // The waves go in after the constructor has made the game folder and before Start, so they are
  // there when the script asks for them.
  WriteTone(e.config.game_dir / "bgm" / "song.wav", 3);
  WriteTone(e.config.game_dir / "SE" / "rain.wav", 3);
  game.Start();
  ASSERT_TRUE(e.sound.available);
  // The idle loop jumps back before ::END and holds no pause, so the script neither ends nor waits
  // for a click here.
  game.RunUntilBlocked();
  EXPECT_EQ(game.Messages(), std::vector<std::string>{});
  EXPECT_EQ(ChannelFileName(e, kChannelMusic).empty(), false);
  EXPECT_EQ(ChannelFileName(e, kChannelAmbient).empty(), false);
  EXPECT_EQ(game.Text("bgm"), "song");

  BackToTitle(e);
  EXPECT_TRUE(ChannelFileName(e, kChannelMusic).empty());
  EXPECT_TRUE(ChannelFileName(e, kChannelAmbient).empty());
  EXPECT_TRUE(e.sound.record.bgm_name.empty());
  // Sound is released while the engine still exists; the game's destructor calls Exit later.
  ReleaseSound(e);
}

TEST(SoundScenarioTest, EffectThatWaitsHoldsTheScript) {
  // Naming Scripts selects the map constructor, as the class can also be built from a path.
  ScenarioGame game(Scripts{{"START", "::START\n\nvar %after\nseon(\"knock\", 1, 0)\n%after=1\n:idle\nwait(1000)\n^jp(idle)\n::END\n"}});
  Engine& e = game.engine();
  WriteTone(e.config.game_dir / "se" / "knock.wav", 1);
  game.Start();
  // Few enough frames that the one-second effect is still playing, so the assignment after seon
  // must not have run.
  for (int i = 0; i < 50; ++i) game.RunFrame();
  EXPECT_EQ(game.Int("after"), 0);  // still waiting for the effect
  // The end-of-sound message reaches the engine through the loop's pump.
  for (int i = 0; i < 3000 && game.Int("after") == 0; ++i) game.RunFrame();
  EXPECT_EQ(game.Int("after"), 1);
  ReleaseSound(e);
}

}  // namespace
}  // namespace tul::test
