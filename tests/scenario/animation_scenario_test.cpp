// Multi-frame sprites played headless: a blink resting on frame 0, the mouth
// of a speaking character following the lip-sync times of its voice on the
// virtual clock, and "anmnum" switching a sequence at a fitting frame.
#include <gtest/gtest.h>

#include "media/lip_sync.h"
#include "media/sound_output.h"
#include "media/sound_writer.h"
#include "resources/picture_decode.h"
#include "resources/picture_writer.h"
#include "scenario/scenario_support.h"
#include "scene/multi_frame.h"
#include "shell/engine.h"

namespace tul::test {
namespace {

constexpr uint32_t kBody = 0x808080, kMouthOpen = 0xFF0000, kMouthWide = 0x00FF00, kEyesShut = 0x0000FF;
// The mouth at (10, 20) 20 x 10, the eyes at (10, 5) 20 x 5 of a 40 x 40 body.
constexpr int kMouthX = 15, kMouthY = 25;

// A character: body; mouth frames 1 and 2 (a lip-sync sequence); eyes shut in
// frame 3 (a blink sequence resting on its patch).
std::vector<uint8_t> Character() {
  AbmInput in;
  in.type = kAbmType2;
  in.width = 40;
  in.height = 40;
  in.frames.push_back({{0, 0, 40, 40, 0}, Solid(40, 40, kBody)});
  in.frames.push_back({{10, 20, 20, 10, 1}, Solid(20, 10, kMouthOpen)});
  in.frames.push_back({{10, 20, 20, 10, 1}, Solid(20, 10, kMouthWide)});
  in.frames.push_back({{10, 5, 20, 5, 2}, Solid(20, 5, kEyesShut)});
  in.sequences = {{0, {0}}, {kSequenceLipSync, {1, 2}}, {kSequenceBlink, {0, 3}}};
  return WriteAbm(in);
}

uint32_t At(const CBuffer& b, int x, int y) { return *b.Pixel32(x, y) & 0xFFFFFF; }

// Within the blend's rounding of each channel.
bool Near(uint32_t p, uint32_t rgb) {
  for (int shift = 0; shift <= 16; shift += 8) {
    if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((rgb >> shift) & 0xFF)) > 2) return false;
  }
  return true;
}

TEST(AnimationTest, ABlinkRestsOnFrameZeroBetweenBlinksForOneTo127Draws) {
  TempDir dir;
  platform::HeadlessHost host;
  host.SetLog(nullptr);
  Engine e(host, EngineConfig{dir.path(), dir.path() / "save"});
  CBuffer dst;
  ASSERT_EQ(dst.Create(kBufferHeap, 64, 64, nullptr), 0);
  const std::vector<uint8_t> file = Character();
  PictureRecord r;
  ASSERT_TRUE(DecodePictureInto(r, file.data(), file.size(), false, false));
  int rests = 0;
  std::vector<int> rest_lengths;
  for (int draw = 0; draw < 2000; ++draw) {
    host.SleepMs(33);
    DrawMultiFrame(e, r, 0, 0, dst, 255);
    if (Near(At(dst, 15, 7), kEyesShut)) {
      if (rests > 0) rest_lengths.push_back(rests);
      rests = 0;
    } else {
      EXPECT_TRUE(Near(At(dst, 15, 7), kBody));  // resting: the eyes' patch of the body
      ++rests;
    }
  }
  ASSERT_GE(rest_lengths.size(), 5u);
  for (int n : rest_lengths) {
    EXPECT_GE(n, 2);    // the draw that starts the rest and 1 to 127 more
    EXPECT_LE(n, 128);
  }
}

// A speaking character "T1a" on the screen, then the voice "mwd001" whose
// lip-sync data rests the mouth from 300 to 600 ms and ends there.
TEST(AnimationScenarioTest, TheMouthFollowsTheLipSyncTimesOfTheVoice) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\nspr(2)\nchon(1,\"T1a\",100,100,0,0)\nud(0)\nwait(200)\ncvon(\"mwd001\")\n"
                                      "wait(100000)\n::END\n"}});
  Engine& e = game.engine();
  const std::filesystem::path& g = e.config.game_dir;
  WriteFile(g / "GRP" / "T1a.abm", Character());
  PcmFormat f{44100, 1, 16};
  WriteFile(g / "cv" / "mwd001.wav", EncodeWave(std::vector<uint8_t>(static_cast<size_t>(f.BytesPerSecond() * 2), 0), f));
  std::vector<uint8_t> cog(20, 0);
  for (uint32_t v : {300u, 600u, 0xFFFFFFFFu, 0xFFFFFFFFu})
    for (int b = 0; b < 4; ++b) cog.push_back(static_cast<uint8_t>(v >> (8 * b)));
  WriteFile(g / "cv" / "mwd001.cog", cog);
  game.Start();
  for (int i = 0; i < 5000 && !e.sound.lip_sync.loaded; ++i) game.RunFrame();
  ASSERT_TRUE(e.sound.lip_sync.loaded);
  std::map<char, int> seen_before, seen_inside, seen_after;
  const uint64_t start = e.sound.lip_sync.started_at;
  while (e.Now() - start < 900) {
    game.RunFrame();
    const uint32_t p = At(e.scene.Presented(), 100 + kMouthX, 100 + kMouthY);
    const uint64_t t = e.Now() - start;
    const char k = Near(p, kBody) ? 'r' : (Near(p, kMouthOpen) || Near(p, kMouthWide)) ? 'm' : '?';
    if (t > 40 && t < 290) ++seen_before[k];
    if (t > 340 && t < 590) ++seen_inside[k];
    if (t > 640) ++seen_after[k];
  }
  EXPECT_GT(seen_before['m'], 0);  // speaking between the ranges
  EXPECT_EQ(seen_inside['m'], 0);  // resting inside one
  EXPECT_GT(seen_inside['r'], 0);
  EXPECT_EQ(seen_after['m'], 0);   // and after the last
  EXPECT_EQ(seen_before['?'] + seen_inside['?'] + seen_after['?'], 0);
  ReleaseSound(e);
}

// Four stacked frames of 8 x 8: sequence 0 plays 0, 1, 2; sequence 1 plays 2, 3.
std::vector<uint8_t> Stacked() {
  AbmInput in;
  in.type = kAbmType1;
  in.width = 8;
  in.height = 8;
  for (uint32_t c : {0x100000u, 0x200000u, 0x300000u, 0x400000u}) in.frames.push_back({{}, Solid(8, 8, c)});
  in.sequences = {{0, {0, 1, 2}}, {0, {2, 3}}};
  return WriteAbm(in);
}

TEST(AnimationScenarioTest, AnmnumSwitchesAtTheFittingFrameAndBoundsItsArguments) {
  ScenarioGame game(Scripts{{"START", "::START\nnop\nspr(3)\nchon(1,\"loop\",0,0,0,0)\nud(0)\nwait(200)\n"
                                      "anmnum(1,7)\n%dbg=1\nwait(300)\nanmnum(1,1)\n%dbg=2\nanmnum(2,0)\n%dbg=3\nwait(100000)\n::END\n"}});
  Engine& e = game.engine();
  WriteFile(e.config.game_dir / "GRP" / "loop.abm", Stacked());
  game.Start();
  for (int i = 0; i < 5000 && game.Int("dbg") == 0; ++i) game.RunFrame();
  PictureRecord& r = *e.scene.sprites.At(1);
  EXPECT_EQ(r.current_sequence, 1);  // 7 is beyond the last: the last
  const uint32_t shown = At(e.scene.Presented(), 2, 2);
  EXPECT_TRUE(Near(shown, 0x300000u) || Near(shown, 0x400000u)) << std::hex << shown;  // playing sequence 1 since
  for (int i = 0; i < 5000 && game.Int("dbg") < 3; ++i) game.RunFrame();
  EXPECT_EQ(game.Int("dbg"), 3);
  EXPECT_EQ(r.current_sequence, 1);               // naming the current one changed nothing
  EXPECT_EQ(game.Messages().size(), 1u);          // sprite 2 holds no animation
}

}  // namespace
}  // namespace tul::test
