/*
 * Drives the script-level sound commands against a real Engine on a headless host, then checks
 * what each channel holds, what the engine recorded, which wait the script is in and which message
 * boxes appeared. Sounds are generated or packed per test, except for the last test, which uses
 * the built demo game. Time passes when a test advances the host clock. A sound that has run out
 * is noticed once its queued end message reaches OnSoundEnd, and fades and ducking take effect in
 * UpdateSoundFrame, so tests advance, deliver and update in that order.
 */
#include "shell/engine.h"
#include "media/sound_channels.h"

#include <gtest/gtest.h>

#include <map>

#include "media/sound_commands.h"
#include "media/sound_script.h"
#include "script/interpreter.h"
#include "resources/archive.h"
#include "sound_fixture.h"

namespace tul {
namespace {

// The scene's lip-sync objects as sound sees them, kept in the test.
struct FakeLipSync : LipSyncSprites {
  // Answers Active(). It starts false, so a test that wants mouth movement must set it before the
  // voice starts.
  bool lip_objects = false;
  int mouth_starts = 0, mouth_resets = 0;
  bool Active() override { return lip_objects; }
  void StartMouths() override { ++mouth_starts; }
  void ResetMouths() override { ++mouth_resets; }
};

// Start must run before Playing, Var, SetLineUnread or DeliverEnds, because these dereference the
// engine pointer, which is null until then. Write and Pack need just the temporary folder and may
// come first.
class SoundChannelsTest : public test::SoundTest {
 protected:
  Engine& Start(bool with_sound = true) {
    Engine& e = StartEngine(with_sound);
    // Set before any sound is played, so that the first voice already finds the fake.
    e.sound.lip_sync_sprites = &script;
    return e;
  }
  // A short WAV (the given seconds) at a channel's own format.
  std::vector<uint8_t> Clip(int ch, double seconds) {
    // Using the channel's own format makes the length exact: at 22050 Hz, 0.5 seconds is 11025
    // frames.
    PcmFormat f = ChannelFormat(ch);
    return test::Wave(test::ToneSamples(static_cast<int>(f.rate * seconds), f, 330, 6000), f);
  }
  std::vector<uint8_t> OggClip(int ch, double seconds) {
    PcmFormat f = ChannelFormat(ch);
    return EncodeOggVorbis(test::ToneSamples(static_cast<int>(f.rate * seconds), f, 330, 6000), f);
  }
  void Pack(const char* archive, const std::vector<ArcInput>& entries) {
    std::string error;
    // A failed ASSERT leaves this helper but not the test that called it.
    ASSERT_TRUE(WriteArchive(dir.path() / archive, entries, error)) << error;
  }
  // Delivers the end messages that are due, as the main window would.
  void DeliverEnds() {
    // SoundEnds empties the host's queue and drops messages of other kinds. The list is complete
    // before the first OnSoundEnd call, so a message posted by a handler waits for the next
    // DeliverEnds.
    for (int ch : SoundEnds()) OnSoundEnd(*engine, ch);
  }
  const std::string& Playing(int ch) { return ChannelFileName(*engine, ch); }

  // The script's variables and read marks, as sound reads them.
  SoundVariable Var(std::string_view name) { return GetSoundVariable(*engine, name).value_or(SoundVariable{}); }
  // The current line is fixed at 10 and the read mark is put on either side of it: a mark of 0
  // leaves the line unread, a mark of 20 is past it and makes it read.
  void SetLineUnread(bool unread) {
    engine->script.top.line = 10;
    RecordReadMark(*engine).SetInt(unread ? 0 : 20);
  }

  FakeLipSync script;
};

TEST_F(SoundChannelsTest, LooseFilesComeBeforeTheArchive) {
  Write("bgm/Theme.OGG", OggClip(0, 1));
  // theme.ogg is in both places, so the test can tell which one wins; other.ogg is only in the
  // archive.
  Pack("BGM.AOS", {{"theme.ogg", OggClip(0, 1)}, {"other.ogg", OggClip(0, 1)}});
  Engine& e = Start();
  e.archives.OpenAll(dir.path());
  // The second argument is the play mode: for music, 0 is recorded as kSoundLoop and 1 as
  // kSoundOnce. The channel keeps the spelling found on disk, while the record keeps the
  // lower-case candidate name.
  ASSERT_TRUE(PlaySoundFile(e, 0, "theme", "bgm", 0));
  EXPECT_EQ(Playing(0), "Theme.OGG") << "the loose file, found in any case";
  EXPECT_EQ(e.sound.record.bgm_name, "theme.ogg");
  EXPECT_EQ(e.sound.record.bgm_mode, kSoundLoop);
  ASSERT_TRUE(PlaySoundFile(e, 1, "OTHER", "bgm", 0));
  EXPECT_EQ(Playing(0), "OTHER.ogg") << "the archive entry, by the candidate name";
  EXPECT_EQ(e.sound.record.bgm_mode, kSoundOnce);

  // With the music archive open, a name found in neither place returns false and warns. The next
  // test has no archive, and there a failed lookup returns true without a message.
  EXPECT_FALSE(PlaySoundFile(e, 0, "missing", "bgm", 0));
  ASSERT_FALSE(host.MessageBoxes().empty());
  EXPECT_EQ(host.MessageBoxes().back().caption_utf8, "警告");
  EXPECT_EQ(host.MessageBoxes().back().text_utf8, "「 missing 」　サウンドファイルオープンに失敗しました。");
}

TEST_F(SoundChannelsTest, ScriptNamesStayInsideTheGameFolder) {
  // The file really exists one level above the game folder, so the first name below, which climbs
  // two levels from a sound folder, would reach it if the dots were followed.
  test::WriteFile(dir.path().parent_path() / "outside.wav", Clip(1, 0.2));
  Write("se/inside.wav", Clip(1, 0.2));
  Engine& e = Start();
  // Counted after the start, so that only boxes raised by the plays below can change the result.
  size_t boxes = host.MessageBoxes().size();
  EXPECT_TRUE(PlaySoundFile(e, 0, "..\\..\\outside", "env", 0)) << "no archive: nothing plays";
  EXPECT_TRUE(PlaySoundFile(e, 0, "../outside.wav", "se", 0));
  EXPECT_TRUE(Playing(1).empty());
  EXPECT_TRUE(Playing(3).empty());
  EXPECT_EQ(host.MessageBoxes().size(), boxes);
  ASSERT_TRUE(PlaySoundFile(e, 0, "inside", "env", 0));
  EXPECT_EQ(Playing(1), "inside.wav") << "ambient sound comes from the se folder";
}

TEST_F(SoundChannelsTest, NameLengthLimits) {
  // The file on disk has 27 letters b and the script asks for 28, so a play can succeed only if
  // the name is cut. The long name is reported, but it does not fail the call.
  const std::string n27(27, 'a'), n28(28, 'b');
  Write("se/" + n27 + ".wav", Clip(3, 0.2));
  Write("se/" + std::string(27, 'b') + ".wav", Clip(3, 0.2));
  Engine& e = Start();
  ASSERT_TRUE(PlaySoundFile(e, 0, n27, "se", 0));
  EXPECT_TRUE(host.MessageBoxes().empty());
  EXPECT_EQ(Playing(3), n27 + ".wav");
  ASSERT_TRUE(PlaySoundFile(e, 0, n28, "se", 1));
  ASSERT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_EQ(host.MessageBoxes()[0].caption_utf8, "TUL");
  EXPECT_EQ(host.MessageBoxes()[0].text_utf8, "ファイル名の指定が長すぎます\n「 " + n28 + " 」");
  EXPECT_EQ(Playing(4), std::string(27, 'b') + ".wav") << "cut to 27 and played";

  // An unknown folder word is refused with false, unlike the overlong name above, which still
  // plays.
  EXPECT_FALSE(PlaySoundFile(e, 0, "x", "music", 0));
  EXPECT_EQ(host.MessageBoxes().back().caption_utf8, "デバッグ");
  EXPECT_EQ(host.MessageBoxes().back().text_utf8, "サウンドのディレクトリ指定が間違っています。");
}

// Effect slots are limited to 0 to 15 and slot n plays on channel 3 + n, so slot 20 becomes 15 and
// channel 18, and slot -3 becomes 0 and channel 3.
TEST_F(SoundChannelsTest, EffectSlotsAndTheEffectWait) {
  for (const char* n : {"a", "b", "c"}) Write(std::string("se/") + n + ".wav", Clip(3, 0.5));
  Engine& e = Start();
  ASSERT_TRUE(CmdSeOn(e, "a", 0, 20));
  EXPECT_EQ(Playing(18), "a.wav") << "slot 20 plays on slot 15";
  ASSERT_TRUE(CmdSeOn(e, "b", 0, -3));
  EXPECT_EQ(Playing(3), "b.wav") << "slot -3 plays on slot 0";
  ASSERT_TRUE(CmdSeOn(e, "b", 0, 4));
  // Mode 1 makes the script wait and ignores the slot: 9 would be channel 12, yet the effect goes
  // to channel 3. The effects on channels 7 and 18 are stopped, and b.wav on channel 3 is
  // replaced.
  ASSERT_TRUE(CmdSeOn(e, "c", 1, 9));
  for (int ch = 4; ch <= 18; ++ch) EXPECT_TRUE(Playing(ch).empty()) << ch;
  EXPECT_EQ(Playing(3), "c.wav");
  EXPECT_EQ(e.sound.record.se_mode, kSoundOnceWait);
  EXPECT_EQ(engine->text.wait_state, PND_FADE);
  // The clip lasts 500 ms, but a stream shorter than a second posts its end when the first
  // one-second half of the buffer has played, so the wait must hold at 999 ms and end at 1000.
  host.AdvanceClock(999);
  DeliverEnds();
  EXPECT_EQ(engine->text.wait_state, PND_FADE);
  host.AdvanceClock(1);
  DeliverEnds();
  EXPECT_EQ(engine->text.wait_state, PND_NONE) << "the end of the effect releases the script";
  EXPECT_TRUE(Playing(3).empty());

  // Stopping it early releases the wait too, keeping the backlog's.
  ASSERT_TRUE(CmdSeOn(e, "c", 1, 0));
  // Replaces the wait that the play has just set, so the stop meets a state that is not its own
  // and must leave it alone.
  engine->text.wait_state = PND_BACKLOG;
  CmdSeOff(e, 0);
  EXPECT_EQ(engine->text.wait_state, PND_BACKLOG);
  EXPECT_TRUE(Playing(3).empty());
}

TEST_F(SoundChannelsTest, LoopModesRestartOrEnd) {
  Write("se/amb.wav", Clip(1, 0.5));
  Write("se/hit.wav", Clip(3, 0.5));
  Engine& e = Start();
  ASSERT_TRUE(CmdEnvOn(e, "amb", 0));  // loops
  ASSERT_TRUE(CmdSeOn(e, "hit", 0, 2));  // once
  // Long enough for both half-second clips to run out several times over, so a name still on
  // channel 1 means that it loops.
  host.AdvanceClock(5000);
  DeliverEnds();
  EXPECT_EQ(Playing(1), "amb.wav");
  EXPECT_TRUE(Playing(5).empty());
  EXPECT_TRUE(SoundEnds().empty());
  // A second argument of 1 stops at once instead of fading.
  CmdEnvOff(e, 1, 0);
  EXPECT_TRUE(Playing(1).empty());
  EXPECT_TRUE(e.sound.record.env_name.empty());
  OnSoundEnd(e, 1);  // a stale message changes nothing
  EXPECT_TRUE(Playing(1).empty());
}

TEST_F(SoundChannelsTest, BgmOnDoesNotRestartTheSameMusic) {
  auto path = Write("bgm/song.ogg", OggClip(0, 1));
  Engine& e = Start();
  ASSERT_TRUE(CmdBgmOn(e, SoundVariable{false, 0, "song"}, 0));
  EXPECT_EQ(Var("bgm").text, "song");
  // With the file gone, a restart would fail, so the second command can succeed only by leaving
  // the running music alone.
  std::filesystem::remove(path);
  EXPECT_TRUE(CmdBgmOn(e, SoundVariable{false, 0, "song"}, 0));
  EXPECT_EQ(Playing(0), "song.ogg") << "not restarted (it would not be found now)";
  CmdBgmOff(e, 1, 0);
  EXPECT_TRUE(Var("bgm").text.empty());
  EXPECT_TRUE(Playing(0).empty());
  Write("bgm/song.ogg", OggClip(0, 1));
  ASSERT_TRUE(CmdBgmOn(e, SoundVariable{false, 0, "song"}, 0));
  EXPECT_EQ(Playing(0), "song.ogg") << "after bgmoff the name plays again";
  // The variable keeps the kind of value it was last given. When the music stops, text becomes
  // empty and a number becomes 0, with is_number still set.
  EXPECT_TRUE(CmdBgmOn(e, SoundVariable{true, 7, {}}, 0));
  EXPECT_TRUE(Var("bgm").is_number);
  EXPECT_EQ(Var("bgm").number, 7);
  CmdBgmOff(e, 1, 0);
  EXPECT_TRUE(Var("bgm").is_number) << "a number is cleared to 0";
  EXPECT_EQ(Var("bgm").number, 0);
}

TEST_F(SoundChannelsTest, FadesRunOnTheEngineClock) {
  Write("bgm/song.ogg", OggClip(0, 1));
  Engine& e = Start();
  e.settings.bgm_attenuation = 60;
  ASSERT_TRUE(CmdBgmOn(e, SoundVariable{false, 0, "song"}, 0));
  // A time of 0 selects the default fade of 1200 ms, and the script waits until the fade is over.
  CmdBgmOff(e, 0, 0);
  EXPECT_EQ(engine->text.wait_state, PND_SOUNDFADE);
  EXPECT_EQ(e.sound.fades[0].duration, 1200u);
  host.AdvanceClock(600);
  UpdateSoundFrame(e);
  // The fade runs from the user's setting to full attenuation at 100. Starting from 60 there are
  // 40 to go, and half the time adds 20, giving 80.
  EXPECT_EQ(CurrentAttenuation(e, 0), 60 + 40 * 600 / 1200);
  host.AdvanceClock(600);
  // At the full 1200 ms the same frame update stops the channel, clears the record and releases
  // the wait.
  UpdateSoundFrame(e);
  EXPECT_TRUE(Playing(0).empty());
  EXPECT_TRUE(e.sound.record.bgm_name.empty());
  EXPECT_EQ(e.sound.record.bgm_mode, kSoundNone);
  EXPECT_EQ(engine->text.wait_state, PND_NONE);
  EXPECT_FALSE(e.sound.fades[0].active);

  // Skipping, or the immediate flag, stops at once.
  for (int mode : {4, 8}) {
    // Starts again although the name is the same, because the stop before it cleared the variable.
    ASSERT_TRUE(CmdBgmOn(e, SoundVariable{false, 0, "song"}, 0));
    engine->text.display_mode = mode;
    CmdBgmOff(e, 0, 500);
    EXPECT_TRUE(Playing(0).empty()) << mode;
    EXPECT_FALSE(e.sound.fades[0].active);
  }
  // Back to a mode in which fades run; otherwise the next stop would be immediate too.
  engine->text.display_mode = 1;
  ASSERT_TRUE(CmdBgmOn(e, SoundVariable{false, 0, "song"}, 0));
  CmdBgmOff(e, 0, -5);
  EXPECT_EQ(e.sound.fades[0].duration, 1200u) << "a negative time fades over the default";

  // Fades switched off during a fade: it ends at the next frame and the script goes on.
  e.settings.fade_enabled = 0;
  // Only 100 of the 1200 ms have passed, so it is the switch and not the elapsed time that ends
  // the fade.
  host.AdvanceClock(100);
  UpdateSoundFrame(e);
  EXPECT_FALSE(e.sound.fades[0].active);
  EXPECT_TRUE(Playing(0).empty());
  EXPECT_EQ(engine->text.wait_state, PND_NONE);
}

TEST_F(SoundChannelsTest, SpeakerRecognitionAndSwitches) {
  struct Case {
    const char* name;
    int speaker;
  };
  // The leading letters of the name choose the speaker number and case does not matter: GB001
  // gives 27, as gb001 does further down.
  const Case cases[] = {{"ga001", 25}, {"GB001", 27}, {"za001", 32}, {"io001", 74},
                        {"aa001", 0},  {"du001", 23}, {"ma001", 24}, {"zz001", 127}};
  for (const Case& c : cases) Write(std::string("cv/") + c.name + ".wav", Clip(2, 0.3));
  Engine& e = Start();
  for (const Case& c : cases) {
    ASSERT_TRUE(PlaySoundFile(e, 1, c.name, "cv", 0));
    EXPECT_EQ(e.settings[kSetCurrentSpeaker], c.speaker) << c.name;
    EXPECT_EQ(Playing(2), std::string(c.name) + ".wav");
  }
  // Empties the voice channel, so that a voice refused below shows as an empty name.
  StopEffect(e, 2);
  e.settings[kSetVoiceGroups] = 2;  // group A off
  EXPECT_TRUE(PlaySoundFile(e, 1, "ga001", "cv", 0));
  EXPECT_TRUE(Playing(2).empty());
  ASSERT_TRUE(PlaySoundFile(e, 1, "aa001", "cv", 0));
  EXPECT_EQ(Playing(2), "aa001.wav");
  e.settings[kSetVoiceGroups] = 3;
  e.settings[27] = 0;  // speaker "gb" off
  // The switch of a single speaker is looked at after the speaker is recorded, so the number
  // becomes 27 although nothing new plays.
  EXPECT_TRUE(PlaySoundFile(e, 1, "gb001", "cv", 0));
  EXPECT_EQ(Playing(2), "aa001.wav") << "a switched-off speaker leaves the voice before it alone";
  EXPECT_EQ(e.settings[kSetCurrentSpeaker], 27);
  e.settings.voice_enabled = 0;
  // With voices off as a whole, not even the speaker is recorded: ga001 would have made it 25, but
  // it stays 27.
  EXPECT_TRUE(PlaySoundFile(e, 1, "ga001", "cv", 0));
  EXPECT_EQ(Playing(2), "aa001.wav");
  EXPECT_EQ(e.settings[kSetCurrentSpeaker], 27);
}

TEST_F(SoundChannelsTest, VoiceDuckingLowersMusicAndAmbientSound) {
  Write("bgm/song.ogg", OggClip(0, 1));
  Write("se/rain.wav", Clip(1, 1));
  Write("cv/aa01.wav", Clip(2, 0.5));
  Engine& e = Start();
  e.settings.voice_ducking = 1;
  e.settings.bgm_attenuation = 30;
  e.settings.se_attenuation = 40;
  ASSERT_TRUE(CmdBgmOn(e, SoundVariable{false, 0, "song"}, 0));
  ASSERT_TRUE(CmdEnvOn(e, "rain", 0));
  ASSERT_TRUE(CmdCvOn(e, "aa01"));
  EXPECT_EQ(e.sound.pending_voice_name, "aa01");
  UpdateSoundFrame(e);
  // Ducking moves a channel halfway from its setting to 100: music goes from 30 to 30 + 70 / 2 =
  // 65, and ambient sound from 40 to 40 + 60 / 2 = 70.
  EXPECT_EQ(CurrentAttenuation(e, 0), 65);
  EXPECT_EQ(CurrentAttenuation(e, 1), 70);
  host.AdvanceClock(1000);
  // The end must be delivered before the frame update, which restores the levels once the voice
  // channel is free.
  DeliverEnds();
  UpdateSoundFrame(e);
  EXPECT_EQ(CurrentAttenuation(e, 0), 30);
  EXPECT_EQ(CurrentAttenuation(e, 1), 40);
}

TEST_F(SoundChannelsTest, VoicesFollowTheDisplayModeAndReadMarks) {
  Write("cv/aa01.wav", Clip(2, 0.5));
  Engine& e = Start();
  // Skipping drops voices, but with skip_read_only set an unread line keeps its voice. At text
  // speed 4 the read line is silent and the unread one plays; in mode 8 the unread line plays with
  // skip_read_only at 1 and not at 0.
  struct Case {
    int display_mode, text_speed, skip_read_only;
    bool unread, plays;
  };
  const Case cases[] = {
      {1, 3, 1, false, true}, {2, 0, 0, false, true},  {1, 4, 1, false, false}, {1, 4, 1, true, true},
      {8, 0, 1, true, true},  {8, 0, 0, true, false},  {0, 0, 1, false, false},
  };
  for (const Case& c : cases) {
    engine->text.display_mode = c.display_mode;
    e.settings[kSetTextSpeed] = c.text_speed;
    e.settings.skip_read_only = c.skip_read_only;
    SetLineUnread(c.unread);
    CmdCvOn(e, "aa01");
    EXPECT_EQ(!Playing(2).empty(), c.plays) << c.display_mode << " " << c.text_speed << " " << c.unread;
    // Clears channel 2, or a voice from one case would count as playing in the next.
    CmdCvOff(e);
  }
}

TEST_F(SoundChannelsTest, VoiceArchiveIsOpenOnlyWhileAVoicePlays) {
  // Lip-sync data: 20 leading bytes, then start and end pairs, closed by a pair of 0xFFFFFFFF. The
  // pairs become the ranges 100 to 250 and 400 to 900.
  std::vector<uint8_t> cog(20, 0);
  for (uint32_t v : {100u, 250u, 400u, 900u, 0xFFFFFFFFu, 0xFFFFFFFFu}) {
    // Each value is written lowest byte first: 400 is 0x190 and becomes 90 01 00 00.
    for (int i = 0; i < 4; ++i) cog.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  Pack("CV.AOS", {{"mwd01.ogg", OggClip(2, 0.5)}, {"mwd01.cog", cog}});
  Engine& e = Start();
  e.archives.OpenAll(dir.path());
  EXPECT_FALSE(e.archives.cv.IsOpen());
  script.lip_objects = true;
  // Moves the clock on, so that started_at matches only if it is taken when the voice starts, not
  // when the engine does.
  host.AdvanceClock(40);
  ASSERT_TRUE(PlaySoundFile(e, 1, "mwd01", "cv", 0));
  EXPECT_EQ(Playing(2), "mwd01.ogg");
  EXPECT_TRUE(e.archives.cv.IsOpen());
  ASSERT_TRUE(e.sound.lip_sync.loaded);
  EXPECT_EQ(e.sound.lip_sync.ranges, (std::vector<LipRange>{{100, 250}, {400, 900}}));
  EXPECT_EQ(e.sound.lip_sync.started_at, host.NowMs());
  EXPECT_EQ(script.mouth_starts, 1);
  host.AdvanceClock(1000);
  // Delivering the end also closes the archive, clears the voice pointer and resets the mouths.
  DeliverEnds();
  EXPECT_TRUE(Playing(2).empty());
  EXPECT_FALSE(e.archives.cv.IsOpen());
  EXPECT_EQ(e.archives.voice, nullptr);
  EXPECT_EQ(script.mouth_resets, 1);
  ASSERT_TRUE(PlaySoundFile(e, 1, "mwd01", "cv", 0)) << "the next voice reopens it";
  EXPECT_TRUE(e.archives.cv.IsOpen());
}

TEST_F(SoundChannelsTest, SwitchesOfTheConfiguration) {
  Write("bgm/song.ogg", OggClip(0, 1));
  Write("se/rain.wav", Clip(1, 1));
  Engine& e = Start();
  e.settings.bgm_enabled = 0;
  // While music is off the command succeeds and records the name and mode without playing. Mode 1
  // means once, so switching music on later does not bring it back; the looping request below is
  // resumed.
  ASSERT_TRUE(CmdBgmOn(e, SoundVariable{false, 0, "song"}, 1));
  EXPECT_EQ(e.sound.record.bgm_name, "song") << "the bare name while music is off";
  EXPECT_TRUE(Playing(0).empty());
  SetMusicSwitch(e, true);
  EXPECT_TRUE(Playing(0).empty()) << "music started once is not resumed";
  SetMusicSwitch(e, false);
  ASSERT_TRUE(CmdBgmOn(e, SoundVariable{false, 0, "song"}, 0));
  SetMusicSwitch(e, true);
  EXPECT_EQ(Playing(0), "song.ogg");
  // Switching off stops the channel but keeps the variable and the record, which CmdBgmOff would
  // clear. Both now hold the full file name, where the command had stored the bare one.
  SetMusicSwitch(e, false);
  EXPECT_TRUE(Playing(0).empty());
  EXPECT_EQ(Var("bgm").text, "song.ogg");
  EXPECT_EQ(e.sound.record.bgm_name, "song.ogg");

  ASSERT_TRUE(CmdEnvOn(e, "rain", 0));
  SetEffectSwitch(e, false);
  EXPECT_TRUE(Playing(1).empty());
  SetEffectSwitch(e, true);
  EXPECT_EQ(Playing(1), "rain.wav");
}

TEST_F(SoundChannelsTest, CommandsWithoutSoundGoOnSilently) {
  Write("bgm/song.ogg", OggClip(0, 1));
  // Must come before Start, because InitSound checks the device there and shows its own warning.
  // The box count is therefore taken after the start.
  host.HeadlessAudioDevice().SetAvailable(false);
  Engine& e = Start();
  size_t boxes = host.MessageBoxes().size();
  CmdBgmOn(e, SoundVariable{false, 0, "song"}, 0);
  // No end message can come without a device, so asking for a wait here must not leave the script
  // waiting. The same holds for the fade requested below.
  CmdSeOn(e, "x", 1, 0);
  CmdCvOn(e, "aa01");
  CmdBgmOff(e, 0, 0);
  UpdateSoundFrame(e);
  host.AdvanceClock(2000);
  UpdateSoundFrame(e);
  CmdSeOff(e, -1);
  EXPECT_EQ(engine->text.wait_state, PND_NONE);
  EXPECT_EQ(host.MessageBoxes().size(), boxes);
}

TEST(BgmLoopTableTest, RowsHaveNoLoopPoints) {
  // Start 0 without an end frame is a plain repeat of the whole stream, which differs from having
  // no start frame, as bgm15.ogg does.
  EXPECT_EQ(BgmLoopFrames("BGM07.ogg").start, 0u);
  EXPECT_EQ(BgmLoopFrames("bgm07.ogg").end, kNoLoopFrame);
  EXPECT_EQ(BgmLoopFrames("bgm15.ogg").start, kNoLoopFrame);
  EXPECT_EQ(BgmLoopFrames("theme.ogg").end, kNoLoopFrame);
}

}  // namespace
}  // namespace tul

namespace tul {
namespace {

// The demo game's sounds, as built, play from its archives and loose folder.
TEST(DemoSoundsTest, MusicAmbientEffectsAndVoicesPlay) {
  platform::HeadlessHost host;
  host.SetLog(nullptr);
  test::TempDir save;
  // Game data is read from the build's demo folder, while saves go to a temporary one.
  Engine e(host, EngineConfig{TUL_DEMO_GAME_DIR, save.path()});
  e.archives.OpenAll(TUL_DEMO_GAME_DIR);
  ASSERT_TRUE(InitSound(e));
  ASSERT_TRUE(CmdBgmOn(e, SoundVariable{false, 0, "bgm01"}, 0));
  ASSERT_TRUE(CmdEnvOn(e, "rain", 0));
  ASSERT_TRUE(CmdSeOn(e, "chime", 0, 1));
  ASSERT_TRUE(CmdSeOn(e, "knock", 0, 2));
  ASSERT_TRUE(CmdCvOn(e, "ga0001"));
  EXPECT_EQ(ChannelFileName(e, 0), "bgm01.ogg");
  EXPECT_EQ(ChannelFileName(e, 1), "rain.ogg");
  EXPECT_EQ(ChannelFileName(e, 4), "chime.ogg");
  EXPECT_EQ(ChannelFileName(e, 5), "knock.wav") << "the loose effect";
  EXPECT_EQ(ChannelFileName(e, 2), "ga0001.ogg");
  EXPECT_EQ(e.settings[kSetCurrentSpeaker], 25);
  host.AdvanceClock(200);
  const auto& mix = host.HeadlessAudioDevice().LastMix();
  // A peak above 1000 shows that real sound reached the mixer and not just that the channels hold
  // names.
  EXPECT_GT(*std::max_element(mix.begin(), mix.end()), 1000);
  // Plays 20 seconds in steps of 100 ms, passing on end messages and updating at each step, so the
  // single sounds finish while the loops carry on.
  for (int i = 0; i < 200; ++i) {
    host.AdvanceClock(100);
    platform::Message m;
    while (host.PumpOne(m)) {
      if (m.id == platform::kMsgSoundEnd) OnSoundEnd(e, static_cast<int>(m.wparam));
    }
    UpdateSoundFrame(e);
  }
  EXPECT_EQ(ChannelFileName(e, 0), "bgm01.ogg") << "music and rain loop";
  EXPECT_EQ(ChannelFileName(e, 1), "rain.ogg");
  for (int ch : {2, 4, 5}) EXPECT_TRUE(ChannelFileName(e, ch).empty()) << ch;
  EXPECT_TRUE(host.MessageBoxes().empty());
}

}  // namespace
}  // namespace tul
