#include "shell/engine.h"
#include "media/sound_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <random>
#include <thread>

#include "media/ogg_stream.h"
#include "resources/archive.h"
#include "sound_fixture.h"

namespace tul {
namespace {

using test::SoundTest;

TEST(SoundVolumeTest, AttenuationToVolume) {
  const std::pair<int, int> cases[] = {{0, 0}, {10, -50}, {50, -1250}, {90, -4050}, {99, -4900}, {100, -10000}};
  for (auto [a, v] : cases) EXPECT_EQ(AttenuationToVolume(a), v) << a;
}

TEST(SoundVolumeTest, VolumeIsHundredthsOfADecibel) {
  EXPECT_EQ(VolumeToGain(0), 65536);
  EXPECT_EQ(VolumeToGain(kVolumeMin), 0);
  EXPECT_NEAR(VolumeToGain(-600), 65536 * 0.501, 30);   // -6 dB: half the amplitude
  EXPECT_NEAR(VolumeToGain(-2000), 65536 * 0.1, 10);    // -20 dB: a tenth
}

struct EndCase {
  int channel;
  PcmFormat format;
  int frames;
  bool ogg;
  uint64_t end_ms;  // when the end message comes
};

// The end message comes one notification after the half holding the last data
// has played: a stream shorter than a second ends at the first half, a stream of
// whole seconds plays one half of silence first.
TEST_F(SoundTest, EndMessageTiming) {
  const EndCase cases[] = {
      {1, {22050, 2, 16}, 11025, false, 1000},  // half a second
      {1, {22050, 2, 16}, 22050, false, 2000},  // exactly one second
      {1, {22050, 2, 16}, 44100, false, 3000},  // exactly two seconds
      {0, {44100, 2, 16}, 22050, true, 1000},
      {2, {44100, 1, 16}, 44100, true, 2000},
      {5, {44100, 1, 16}, 66150, false, 2000},  // another format than the channel's
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel << " frames " << c.frames);
    Engine& e = StartEngine();
    auto samples = test::ToneSamples(c.frames, c.format, 440, 8000);
    auto path = Write(c.ogg ? "t.ogg" : "t.wav", c.ogg ? EncodeOggVorbis(samples, c.format) : test::Wave(samples, c.format));
    uint64_t start = host.NowMs();
    ASSERT_TRUE(PlayFile(e, path.string(), c.channel));
    host.AdvanceClock(c.end_ms - 1);
    EXPECT_TRUE(SoundEnds().empty());
    host.AdvanceClock(1);
    EXPECT_EQ(SoundEnds(), std::vector<int>{c.channel});
    host.AdvanceClock(4000);
    EXPECT_TRUE(SoundEnds().empty()) << "the end is posted once";
    EXPECT_EQ(Channel(c.channel).volume, kVolumeMin) << "an ended channel is muted";
    EXPECT_EQ(host.NowMs() - start, c.end_ms + 4000);
    engine.reset();
  }
}

TEST_F(SoundTest, EndedChannelIsMutedUntilStopped) {
  Engine& e = StartEngine();
  e.settings.se_attenuation = 0;
  auto path = Write("t.wav", test::Wave(test::ToneSamples(11025, {22050, 2, 16}, 441, 10000), {22050, 2, 16}));
  ASSERT_TRUE(PlayFile(e, path.string(), 1));
  host.AdvanceClock(100);
  auto peak = [&] {
    const auto& mix = host.HeadlessAudioDevice().LastMix();
    return std::abs(*std::max_element(mix.begin(), mix.end(), [](int a, int b) { return std::abs(a) < std::abs(b); }));
  };
  EXPECT_GT(peak(), 9000);
  host.AdvanceClock(1000);
  EXPECT_EQ(SoundEnds().size(), 1u);
  EXPECT_EQ(ChannelEndPosted(e, 1), 1);
  host.AdvanceClock(100);
  EXPECT_EQ(peak(), 0);
  EXPECT_TRUE(StopChannel(e, 1));
  EXPECT_EQ(ChannelEndPosted(e, 1), 0);
  EXPECT_TRUE(ChannelFileName(e, 1).empty());
}

// A repeating stream continues inside the same half: its tail is followed
// directly by its start.
TEST_F(SoundTest, RepeatingWaveRestartsInsideTheHalf) {
  Engine& e = StartEngine();
  const PcmFormat f{22050, 2, 16};
  auto path = Write("r.wav", test::Wave(test::RampSamples(33075, 2), f));  // 1.5 s
  SetChannelRepeat(e, 1, true);
  ASSERT_TRUE(PlayFile(e, path.string(), 1));
  Settle();
  CSoundChannel& c = Channel(1);
  for (size_t i = 0; i < 22050; i += 997) {
    size_t source = i < 11025 ? 22050 + i : i - 11025;  // tail, then start
    EXPECT_EQ(test::BufferSample(c, 22050 + i, 0), static_cast<int16_t>(source % 20000 + 1)) << i;
  }
  host.AdvanceClock(10000);
  EXPECT_TRUE(SoundEnds().empty());
  EXPECT_EQ(c.end_half, -1);
}

struct LoopCase {
  uint32_t loop_start, loop_end;
  size_t resume_frame;  // where half 1 continues after frame 66150 or the stream's end
};

// Channel 0 with loop frames: the read stops at the loop end and continues from
// the loop start; start 0 and no end is a plain repeat.
TEST_F(SoundTest, LoopFramesOfTheMusicChannel) {
  const PcmFormat f{44100, 2, 16};
  const LoopCase cases[] = {{0, kNoLoopFrame, 0}, {5000, 66150, 5000}};
  for (const LoopCase& lc : cases) {
    Engine& e = StartEngine();
    // 1.5 s for a plain repeat, 2.5 s when the loop end cuts it at 1.5 s.
    int frames = lc.loop_end == kNoLoopFrame ? 66150 : 110250;
    auto path = Write("m.ogg", EncodeOggVorbis(test::ToneSamples(frames, f, 300, 9000), f));
    std::vector<int16_t> ref = test::DecodeOggFile(path);
    ASSERT_EQ(ref.size(), static_cast<size_t>(frames) * 2);
    SetLoopFrames(e, 0, lc.loop_start, lc.loop_end);
    SetChannelRepeat(e, 0, true);
    ASSERT_TRUE(PlayFile(e, path.string(), 0));
    Settle();
    CSoundChannel& c = Channel(0);
    int worst = 0;
    for (size_t i = 0; i < 44100; ++i) {
      size_t source = i < 22050 ? 44100 + i : lc.resume_frame + (i - 22050);
      worst = std::max(worst, std::abs(test::BufferSample(c, 44100 + i, 0) - ref[source * 2]));
    }
    EXPECT_LE(worst, 2) << "loop start " << lc.loop_start;
    EXPECT_EQ(c.ogg.FramePosition(), lc.resume_frame + 22050);
    engine.reset();
  }
}

TEST_F(SoundTest, MixerConvertsRateAndChannels) {
  Engine& e = StartEngine();
  const PcmFormat f{11025, 1, 16};  // the channel holds 22.05 kHz stereo
  auto path = Write("tone.wav", test::Wave(test::ToneSamples(11025, f, 441, 12000), f));
  ASSERT_TRUE(PlayFile(e, path.string(), 1));
  host.AdvanceClock(100);
  const auto& mix = host.HeadlessAudioDevice().LastMix();
  ASSERT_EQ(mix.size(), 4410u * 2);
  int rising = 0;
  for (size_t i = 2; i < mix.size(); i += 2) {
    if (mix[i - 2] < 0 && mix[i] >= 0) ++rising;
    EXPECT_EQ(mix[i], mix[i + 1]) << "mono is played on both sides";
  }
  EXPECT_NEAR(rising, 44, 1) << "441 Hz for 100 ms";
}

TEST_F(SoundTest, MixerAppliesTheChannelVolume) {
  Engine& e = StartEngine();
  const PcmFormat f{22050, 2, 16};
  auto path = Write("tone.wav", test::Wave(test::ToneSamples(22050, f, 441, 20000), f));
  auto peak_at = [&](int attenuation) {
    SetChannelVolume(e, attenuation, 1);
    host.AdvanceClock(50);
    const auto& mix = host.HeadlessAudioDevice().LastMix();
    return *std::max_element(mix.begin(), mix.end());
  };
  ASSERT_TRUE(PlayFile(e, path.string(), 1));
  EXPECT_NEAR(peak_at(0), 20000, 50);
  EXPECT_NEAR(peak_at(50), 20000 * 0.2371, 50);  // -12.5 dB
  EXPECT_EQ(peak_at(100), 0);
}

TEST_F(SoundTest, StreamsFromOneArchiveOnSeveralChannels) {
  Engine& e = StartEngine();
  const PcmFormat f{22050, 2, 16};
  std::vector<ArcInput> entries;
  std::vector<std::vector<int16_t>> refs;
  for (int i = 0; i < 3; ++i) {
    std::string name = "fx" + std::to_string(i) + ".ogg";
    auto bytes = EncodeOggVorbis(test::ToneSamples(30000, f, 200.0 + 150 * i, 9000), f);
    refs.push_back(test::DecodeOggFile(Write(name, bytes)));
    entries.push_back({name, bytes});
  }
  std::string error;
  ASSERT_TRUE(WriteArchive(dir.path() / "SE.AOS", entries, error)) << error;
  CArc arc;
  ASSERT_EQ(arc.Open(dir.path() / "SE.AOS"), 1);
  for (int i = 0; i < 3; ++i) {
    SetStreamArchive(e, 3 + i, &arc);
    ASSERT_TRUE(PlayFile(e, "FX" + std::to_string(i) + ".OGG", 3 + i));
    EXPECT_EQ(ChannelFileName(e, 3 + i), "FX" + std::to_string(i) + ".OGG");
  }
  Settle();  // both halves hold the streams' first 30000 frames
  for (int i = 0; i < 3; ++i) {
    CSoundChannel& c = Channel(3 + i);
    for (size_t frame = 0; frame < 30000; frame += 101) {
      EXPECT_EQ(test::BufferSample(c, frame, 1), refs[static_cast<size_t>(i)][frame * 2 + 1]) << frame;
    }
  }
}

TEST_F(SoundTest, BadFilesGiveTheirMessageAndAnIdleChannel) {
  Engine& e = StartEngine();
  auto garbage = Write("bad.ogg", std::vector<uint8_t>(5000, 0x42));
  EXPECT_FALSE(PlayFile(e, garbage.string(), 0));
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].caption_utf8, "エラー");
  EXPECT_EQ(host.MessageBoxes()[0].text_utf8, "PCMデータのオープンに失敗しました。");
  EXPECT_TRUE(ChannelFileName(e, 0).empty());

  EXPECT_FALSE(PlayFile(e, "noextension", 1));
  EXPECT_EQ(host.MessageBoxes().back().text_utf8, "不正なBGMが指定されました。");
  EXPECT_FALSE(PlayFile(e, "music.mp3", 1));
  EXPECT_EQ(host.MessageBoxes().back().text_utf8, "指定サウンドファイル：music.mp3 は不正なファイルです。");
  auto wave24 = test::Wave(test::RampSamples(100, 2), {22050, 2, 16});
  wave24[34] = 24;  // bits per sample
  EXPECT_FALSE(PlayFile(e, Write("deep.wav", wave24).string(), 1));
  EXPECT_EQ(host.MessageBoxes().back().caption_utf8, "デバッグ");
  EXPECT_FALSE(PlayFile(e, (dir.path() / "absent.ogg").string(), 1));
  EXPECT_EQ(host.MessageBoxes().size(), 4u) << "a missing file fails without a message";

  // A stream damaged inside whose last page is whole plays what it can and ends.
  const PcmFormat f{22050, 2, 16};
  auto holed = EncodeOggVorbis(test::ToneSamples(220500, f, 300, 9000), f);
  ASSERT_GT(holed.size(), 2 * 8192u + 2048);
  std::fill(holed.begin() + 8192, holed.end() - 8192, uint8_t{0});  // the headers and the last page stay
  ASSERT_TRUE(PlayFile(e, Write("holed.ogg", holed).string(), 4));
  host.AdvanceClock(12000);
  EXPECT_EQ(SoundEnds(), std::vector<int>{4});
}

// A stream that does not end with a whole page would make the opener scan its
// tail for minutes on the engine thread: it is refused before opening, loose
// or in an archive, as is one over the size limit.
TEST_F(SoundTest, StreamsWithoutAWholeLastPageAreRefused) {
  Engine& e = StartEngine();
  const PcmFormat f{22050, 2, 16};
  const auto ogg = EncodeOggVorbis(test::ToneSamples(66150, f, 300, 9000), f);
  auto cut = ogg;
  cut.resize(cut.size() / 2);  // a download that stopped
  std::vector<uint8_t> zeros(4 << 20, 0);  // a valid start, then zeros
  std::copy_n(ogg.begin(), 8192, zeros.begin());
  std::string error;
  ASSERT_TRUE(WriteArchive(dir.path() / "SE.AOS", {{"CUT.OGG", cut}, {"ZEROS.OGG", zeros}}, error)) << error;
  CArc arc;
  ASSERT_EQ(arc.Open(dir.path() / "SE.AOS"), 1);

  EXPECT_FALSE(PlayFile(e, Write("cut.ogg", cut).string(), 0));
  EXPECT_FALSE(PlayFile(e, Write("zeros.ogg", zeros).string(), 1));
  for (const char* entry : {"CUT.OGG", "ZEROS.OGG"}) {
    SetStreamArchive(e, 3, &arc);
    EXPECT_FALSE(PlayFile(e, entry, 3));
  }
  auto huge = Write("huge.ogg", ogg);
  std::filesystem::resize_file(huge, kMaxOggStreamBytes + 1);
  EXPECT_FALSE(PlayFile(e, huge.string(), 1));
  ASSERT_EQ(host.MessageBoxes().size(), 5u);
  for (const auto& box : host.MessageBoxes()) EXPECT_EQ(box.text_utf8, "PCMデータのオープンに失敗しました。");
  for (int channel : {0, 1, 3}) EXPECT_TRUE(ChannelFileName(e, channel).empty());

  EXPECT_TRUE(EndsWithOggPage(ogg.data(), ogg.size()));
  EXPECT_FALSE(EndsWithOggPage(ogg.data(), ogg.size() - 1));
}

TEST_F(SoundTest, PlayAndStopRules) {
  Engine& e = StartEngine();
  const PcmFormat f{22050, 2, 16};
  auto path = Write("a.wav", test::Wave(test::RampSamples(44100, 2), f));
  ASSERT_TRUE(PlayFile(e, path.string(), 1));
  EXPECT_EQ(ChannelFileName(e, 1), "a.wav");
  EXPECT_FALSE(PlayFile(e, path.string(), 1)) << "the same file is not restarted";
  EXPECT_TRUE(StopChannel(e, 1));
  EXPECT_TRUE(ChannelFileName(e, 1).empty());
  EXPECT_TRUE(std::all_of(Channel(1).buffer.begin(), Channel(1).buffer.end(), [](uint8_t b) { return b == 0; }));
  EXPECT_TRUE(StopChannel(e, 1)) << "stopping an idle channel";
  Channel(6).file_name = "nodot";
  EXPECT_TRUE(StopChannel(e, 6));
  EXPECT_EQ(ChannelFileName(e, 6), "nodot");
}

TEST_F(SoundTest, VoiceVolumeAddsTheSpeakerTerm) {
  Engine& e = StartEngine();
  e.settings.voice_attenuation = 5;
  e.settings[kSetCurrentSpeaker] = 25;
  e.settings.voice_char_attenuation[25] = 20;
  e.settings.se_attenuation = 43;
  auto path = Write("v.wav", test::Wave(test::RampSamples(4410, 1), {44100, 1, 16}));
  ASSERT_TRUE(PlayFile(e, path.string(), 2));
  EXPECT_EQ(CurrentAttenuation(e, 2), 5 + (95 * 20) / 100);
  ASSERT_TRUE(PlayFile(e, path.string(), 3));
  EXPECT_EQ(e.settings[kSetEffectSlot0Atten], 43);
  EXPECT_EQ(CurrentAttenuation(e, 3), 43);
}

TEST_F(SoundTest, UnavailableSoundDoesNothing) {
  host.HeadlessAudioDevice().SetAvailable(false);
  testing::internal::CaptureStderr();
  Engine& e = StartEngine();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(e.sound.available, 0);
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].caption_utf8, "警告");
  EXPECT_EQ(host.MessageBoxes()[0].text_utf8, "サウンドデバイスが使用できません。");
  EXPECT_EQ(err, "tul: 警告: サウンドデバイスが使用できません。\n");
  auto path = Write("a.wav", test::Wave(test::RampSamples(100, 2), {22050, 2, 16}));
  EXPECT_FALSE(PlayFile(e, path.string(), 1));
  EXPECT_FALSE(StopChannel(e, 1));
  EXPECT_EQ(SetChannelVolume(e, 10, 1), 0);
  host.AdvanceClock(3000);
  EXPECT_EQ(host.MessageBoxes().size(), 1u);
  ReleaseSound(e);
}

// Starts and stops from the engine thread while another thread drives the
// mixer and all nineteen refill threads work: nothing may hang.
TEST_F(SoundTest, StartsAndStopsUnderLoadNeverDeadlock) {
  Engine& e = StartEngine();
  std::vector<std::string> files;
  for (int ch = 0; ch < kSoundChannels; ++ch) {
    PcmFormat f = ChannelFormat(ch);
    auto samples = test::ToneSamples(f.rate / 2 + ch * 997, f, 200 + ch * 20, 5000);
    bool ogg = ch % 3 == 0;
    std::string name = "f";  // appended: g++ 12 at -O3 warns falsely about "literal" + string
    name += std::to_string(ch);
    name += ogg ? ".ogg" : ".wav";
    files.push_back(Write(name, ogg ? EncodeOggVorbis(samples, f) : test::Wave(samples, f)).string());
    SetChannelRepeat(e, ch, ch % 2 == 0);
    ASSERT_TRUE(PlayFile(e, files.back(), ch));
  }
  std::atomic<bool> done{false};
  std::thread clock([&] {  // a device asking for 7 ms of sound about every millisecond
    while (!done) {
      host.AdvanceClock(7);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  std::mt19937 rng(7);
  for (int i = 0; i < 400; ++i) {
    int ch = static_cast<int>(rng() % kSoundChannels);
    if (rng() % 2) {
      StopChannel(e, ch);
    } else {
      PlayFile(e, files[static_cast<size_t>(rng() % files.size())], ch);
    }
    SoundEnds();
  }
  done = true;
  clock.join();
  EXPECT_GT(host.HeadlessAudioDevice().FramesPlayed(), 0u);
  ReleaseSound(e);
  EXPECT_EQ(e.sound.available, 0);
  EXPECT_TRUE(host.MessageBoxes().empty());
}

}  // namespace
}  // namespace tul
