/*
 * Plays, stops, fades and replays the game's music, ambient sound, voices and effects, one channel
 * each except that effects have several slots. PlaySoundFile is the main path: it stops what the
 * channel held, stores the mode, checks the settings, derives file names, then tries a loose file
 * before the archive and records what was played. The record of names and modes in the context is
 * shared state: OnSoundEnd and the switches read it to restart loops, and a finished fade clears
 * it. UpdateSoundFrame does the per-frame work of fades and voice ducking. An effect played in
 * wait mode holds the script until its end, its stop or the end of a fade releases it.
 */
#include "media/sound_channels.h"

#include <fcntl.h>

#include "script/interpreter.h"
#include "media/sound_script.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "media/sound_output.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"
#include "media/media_context.h"
#include "platform/show_message.h"
#include "base/speakers.h"

namespace tul {
namespace {

// The two limits agree: 27 bytes plus a four-byte extension such as ".ogg" make 31, so a recorded
// name with its extension can be played again uncut.
constexpr size_t kNameWithExtensionMax = 31;
constexpr size_t kBareNameMax = 27;
// Header and sixteen pairs plus the end marker: all of a .cog block that is ever read.
constexpr size_t kLipSyncReadMax = kLipSyncHeaderBytes + (kLipSyncMaxRanges + 1) * 8;

// Folds only A to Z and ignores the locale; bytes above 0x7F come back unchanged.
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (Lower(s[i]) != Lower(prefix[i])) return false;
  }
  return true;
}

// At most `max` bytes of a CP932 name, never splitting a two-byte character.
std::string CutName(std::string_view name, size_t max) {
  // With max 27 and a lead byte at offset 26, end + len is 28, so the cut falls at 26 and the
  // whole character goes.
  size_t end = 0;
  while (end < name.size()) {
    size_t len = platform::IsSjisLead(static_cast<unsigned char>(name[end])) ? 2 : 1;
    if (end + len > max) break;
    end += len;
  }
  // A lone lead byte at the end of the name still counts as two, so end can pass the size by one.
  return std::string(name.substr(0, std::min(end, name.size())));
}

// Only reports the problem; MakeNames then carries on with the cut name.
void ShowNameTooLong(MediaContext& e, std::string_view name) {
  const std::string text = Sjis("ファイル名の指定が長すぎます\n「 ") + std::string(name) + Sjis(" 」");
  e.diagnostics->Report(Sjis(CaptionText(Caption::kStartUp)), text, 0);
  ShowMessage(e.host, text);
}

// When the name came with an extension, ogg and wav are the same string, and the search loops try
// it twice.
struct SoundNames {
  std::string given;  // the name as used (cut when too long)
  std::string ogg, wav;
  std::string cog;    // empty for a name given with its extension
};

// "rain" gives rain.cog, rain.ogg and rain.wav; "rain.wav" is used as it stands and gets no
// lip-sync name. A bytewise search for the dot is enough, because 0x2E is never the second byte of
// a CP932 character.
SoundNames MakeNames(MediaContext& e, std::string_view name) {
  SoundNames n;
  bool has_dot = name.find('.') != std::string_view::npos;
  size_t max = has_dot ? kNameWithExtensionMax : kBareNameMax;
  if (name.size() > max) ShowNameTooLong(e, name);
  n.given = CutName(name, max);
  if (has_dot) {
    n.ogg = n.wav = n.given;
  } else {
    n.cog = n.given + ".cog";
    n.ogg = n.given + ".ogg";
    n.wav = n.given + ".wav";
  }
  return n;
}

// The speaker of a voice: false when its group or the speaker is switched off.
bool VoiceAllowed(MediaContext& e, std::string_view ogg_name) {
  SystemSettings& s = e.settings;
  int speaker = SpeakerIndexFor(ogg_name);
  // Bit 1 admits group A and bit 2 the speakers below it. kSpeakerUnknown (127) lies outside both
  // ranges, so no group bit stops it and only its own entry in the settings decides.
  if (IsSpeakerGroupA(speaker) && !(s[kSetVoiceGroups] & 1)) return false;
  if (speaker < kSpeakerGroupA && !(s[kSetVoiceGroups] & 2)) return false;
  // Stored before the speaker's own switch is tested, so a speaker who is switched off still
  // becomes the current one, while one from a switched-off group does not.
  s[kSetCurrentSpeaker] = speaker;
  if (s[speaker] == 0) return false;
  // The voice still playing is cut only once the new one is allowed; a refused voice leaves it
  // alone. The end mark must come before the stop so that the old voice's mouths are reset.
  if (!ChannelFileName(e, kChannelVoice).empty()) {
    SetChannelEndPosted(e, kChannelVoice, 1);
    StopChannel(e, kChannelVoice);
  }
  return true;
}

// Returns at most 156 bytes (20 + 17 * 8), fewer for a shorter block. With an archive given, the
// loose "cv" folder is not consulted, unlike the search for the voice itself.
std::optional<std::vector<uint8_t>> ReadLipSyncBlock(MediaContext& e, CArc* archive, const std::string& cog) {
  std::vector<uint8_t> bytes(kLipSyncReadMax);
  if (archive) {
    int entry = archive->Find(cog);
    if (entry < 0) return std::nullopt;
    int64_t got = archive->ReadAt(entry, 0, bytes.data(), bytes.size());
    if (got < 0) return std::nullopt;
    bytes.resize(static_cast<size_t>(got));
    return bytes;
  }
  auto path = e.files.Find("cv\\" + cog);
  if (!path) return std::nullopt;
  platform::FileContents file =
      platform::ReadFileIn(AT_FDCWD, *path, platform::Links::kFollow, kLipSyncReadMax, platform::Oversize::kReadPrefix);
  if (file.result != platform::ReadResult::kOk) return std::nullopt;
  return std::move(file.bytes);
}

// Runs before the voice file is opened. The previous ranges stay in place when no block is found.
void LoadLipSync(MediaContext& e, CArc* archive, const SoundNames& names) {
  if (names.cog.empty() || !e.sound.lip_sync_sprites->Active()) return;
  auto block = ReadLipSyncBlock(e, archive, names.cog);
  if (!block) return;
  e.sound.lip_sync.ranges = ParseLipSync(block->data(), block->size());
  e.sound.lip_sync.loaded = true;
  // In the backlog state the ranges are loaded, but neither the mouths nor the lip-sync clock are
  // started.
  if (SoundWaitState(e) != PND_BACKLOG) StartLipSync(e, names.cog);
}

// kMissing sends PlaySoundFile on to the archive and is no error by itself; kFailed alone makes it
// return false. kSkipped counts as success, and the name is still recorded.
enum class Outcome { kStarted, kSkipped, kMissing, kFailed };

// A loose file of the channel's folder, tried as Ogg and then as WAV.
Outcome PlayLoose(MediaContext& e, int ch, std::string_view folder, const SoundNames& names, std::string& played) {
  for (const std::string* candidate : {&names.ogg, &names.wav}) {
    auto path = e.files.Find(std::string(folder) + "\\" + *candidate);
    if (!path || !std::filesystem::is_regular_file(*path)) continue;
    // Set before the skip test, so that a skipped effect is recorded under the name it would have
    // played.
    played = *candidate;
    // Effects are not started while the text is being skipped.
    if (ch >= kChannelFirstEffect && SoundSkipping(e)) return Outcome::kSkipped;
    // The stream's source has to be chosen before PlayFile: null here because a path follows, the
    // archive in PlayFromArchive because an entry name follows.
    SetStreamArchive(e, ch, nullptr);
    return PlayFile(e, path->string(), ch) ? Outcome::kStarted : Outcome::kFailed;
  }
  return Outcome::kMissing;
}

// The last place searched, so a name found under neither extension is reported and counts as a
// failure.
Outcome PlayFromArchive(MediaContext& e, int ch, CArc* archive, const SoundNames& names, std::string& played) {
  for (const std::string* candidate : {&names.ogg, &names.wav}) {
    if (archive->Find(*candidate) < 0) continue;
    played = *candidate;
    SetStreamArchive(e, ch, archive);
    return PlayFile(e, *candidate, ch) ? Outcome::kStarted : Outcome::kFailed;
  }
  ShowSoundMessage(e, Caption::kWarning, "「 " + platform::Cp932ToUtf8(names.given) + " 」　サウンドファイルオープンに失敗しました。");
  return Outcome::kFailed;
}

// Effect slots share one name, so the latest effect wins whatever its slot. Voices are not
// recorded.
void RecordPlayed(MediaContext& e, int ch, const std::string& name) {
  if (ch == kChannelMusic) e.sound.record.bgm_name = name;
  if (ch == kChannelAmbient) e.sound.record.env_name = name;
  if (ch >= kChannelFirstEffect) e.sound.record.se_name = name;
}

bool HasFile(MediaContext& e, int ch) { return !ChannelFileName(e, ch).empty(); }

}  // namespace

int SoundDisplayMode(MediaContext& e) { return e.text.display_mode; }

bool SoundSkipping(MediaContext& e) {
  int mode = SoundDisplayMode(e);
  return mode == 4 || mode == 8;
}

uint32_t SoundWaitState(MediaContext& e) { return e.text.wait_state; }

void SetSoundWaitState(MediaContext& e, uint32_t state) { HoldWait(e, state); }

// Keeps the recorded mode and the channel's repeat flag in step; kSoundLoop alone turns repeating
// on.
void SetBgmMode(MediaContext& e, int mode) {
  e.sound.record.bgm_mode = mode;
  SetChannelRepeat(e, kChannelMusic, mode == kSoundLoop);
}

void SetEnvMode(MediaContext& e, int mode) {
  e.sound.record.env_mode = mode;
  SetChannelRepeat(e, kChannelAmbient, mode == kSoundLoop);
}

// The effect mode is shared by all slots; only slot 0 ever repeats.
void SetSeMode(MediaContext& e, int mode) {
  e.sound.record.se_mode = mode;
  SetChannelRepeat(e, kChannelFirstEffect, mode == kSoundLoop);
}

// Matches by prefix and without case, so "BGM01.ogg" finds "bgm01". A listed track gets start 0
// and an open end; an unlisted one gets kNoLoopFrame for both.
LoopFrames BgmLoopFrames(std::string_view name) {
  struct Row {
    const char* name;
    uint32_t start, end;
  };
  static const std::array<Row, 14> kBgmLoopTable = {{
      {"bgm01", 0, 0}, {"bgm02", 0, 0}, {"bgm03", 0, 0}, {"bgm04", 0, 0}, {"bgm05", 0, 0},
      {"bgm06", 0, 0}, {"bgm07", 0, 0}, {"bgm08", 0, 0}, {"bgm09", 0, 0}, {"bgm10", 0, 0},
      {"bgm11", 0, 0}, {"bgm12", 0, 0}, {"bgm13", 0, 0}, {"bgm14", 0, 0},
  }};
  for (const Row& row : kBgmLoopTable) {
    if (!StartsWithNoCase(name, row.name)) continue;
    // An end of 0, or one not above the start, means the end of the stream.
    uint32_t end = (row.end == 0 || row.end <= row.start) ? kNoLoopFrame : row.end;
    return LoopFrames{row.start, end};
  }
  return LoopFrames{kNoLoopFrame, kNoLoopFrame};
}

// True does not mean that something plays: a switched-off kind, a refused voice, or a missing file
// with no archive to search also return true. The meaning of mode depends on kind: for "bgm" and
// "env" 0 loops and anything else plays once; for "se" 0 plays once, 1 plays once while the script
// waits, and 2 loops. Voices ignore it.
bool PlaySoundFile(MediaContext& e, int mode, std::string_view name, std::string_view kind, int slot) {
  SoundRecord& r = e.sound.record;
  const SystemSettings& s = e.settings;
  int ch;
  if (kind == "bgm") {
    // Comes before the settings test, so the old music ends even when music is switched off.
    if (HasFile(e, kChannelMusic)) StopChannel(e, kChannelMusic);
    SetBgmMode(e, mode != 0 ? kSoundOnce : kSoundLoop);
    if (s.bgm_enabled != 1) {
      r.bgm_name = CutName(name, kSoundNameMax);
      return true;
    }
    ch = kChannelMusic;
  } else if (kind == "env") {
    if (HasFile(e, kChannelAmbient)) StopChannel(e, kChannelAmbient);
    SetEnvMode(e, mode != 0 ? kSoundOnce : kSoundLoop);
    if (s.se_enabled != 1) {
      // Name and mode are kept although nothing sounds, so that SetEffectSwitch can start a
      // looping ambient sound when effects come back on.
      r.env_name = CutName(name, kSoundNameMax);
      return true;
    }
    ch = kChannelAmbient;
  } else if (kind == "cv") {
    if (s.voice_enabled != 1) return true;
    ch = kChannelVoice;
  } else if (kind == "se") {
    slot = std::clamp(slot, 0, kEffectSlots - 1);
    // Must precede SetSeMode: StopEffect looks at the old mode to decide whether a waiting script
    // has to be released.
    if (HasFile(e, slot + kChannelFirstEffect)) StopEffect(e, slot + kChannelFirstEffect);
    if (mode == 0) {
      SetSeMode(e, kSoundOnce);
    } else if (mode == 1) {
      // Waiting is tied to the first slot, so a waited effect clears all slots and moves there,
      // whatever slot was asked for.
      StopAllEffects(e);
      slot = 0;
      SetSeMode(e, kSoundOnceWait);
    } else if (mode == 2) {
      SetSeMode(e, kSoundLoop);
    }
    if (s.se_enabled != 1) return true;
    ch = slot + kChannelFirstEffect;
  } else {
    ShowSoundMessage(e, Caption::kSoundDebug, "サウンドのディレクトリ指定が間違っています。");
    return false;
  }

  SoundNames names = MakeNames(e, name);
  if (ch == kChannelVoice && !VoiceAllowed(e, names.ogg)) return true;
  if (ch == kChannelMusic) {
    LoopFrames loop = BgmLoopFrames(names.ogg);
    SetLoopFrames(e, ch, loop.start, loop.end);
  }
  // Ambient sounds have no folder or archive of their own; they share those of the effects.
  std::string_view folder = kind == "env" ? std::string_view("se") : kind;
  CArc* voice_archive = nullptr;
  if (ch == kChannelVoice) {
    voice_archive = e.archives.VoiceArchive();
    LoadLipSync(e, voice_archive, names);
  }

  std::string played;
  Outcome outcome = PlayLoose(e, ch, folder, names, played);
  if (outcome == Outcome::kMissing) {
    CArc* archive = ch == kChannelMusic ? e.archives.music
                    : ch == kChannelVoice ? voice_archive
                                          : e.archives.effect;
    if (archive) outcome = PlayFromArchive(e, ch, archive, names, played);
  }
  if (outcome == Outcome::kFailed) return false;
  // The recorded name has its extension: "rain" found as rain.ogg is stored as "rain.ogg", and a
  // replay looks for exactly that file.
  if (outcome != Outcome::kMissing) RecordPlayed(e, ch, played);
  // The channel must really hold a file. After a skipped or missing effect no end would ever
  // arrive to release the script.
  if (ch == kChannelFirstEffect && r.se_mode == kSoundOnceWait && HasFile(e, ch)) SetSoundWaitState(e, PND_FADE);
  return true;
}

// Looks in the places PlaySoundFile would, but starts nothing and ignores the settings. An
// overlong name still brings up the message from MakeNames.
bool SoundProvided(MediaContext& e, std::string_view kind, std::string_view name) {
  const SoundNames names = MakeNames(e, name);
  std::string_view folder = kind == "env" ? std::string_view("se") : kind;
  CArc* archive = kind == "bgm" ? e.archives.music : kind == "cv" ? e.archives.VoiceArchive() : e.archives.effect;
  for (const std::string* candidate : {&names.ogg, &names.wav}) {
    auto path = e.files.Find(std::string(folder) + "\\" + *candidate);
    std::error_code ec;
    if (path && std::filesystem::is_regular_file(*path, ec)) return true;
    if (archive && archive->Find(*candidate) >= 0) return true;
  }
  return false;
}

namespace {

bool RegularFileFound(MediaContext& e, const std::string& name) {
  auto path = e.files.Find(name);
  // With an error code the test does not throw; a file that cannot be examined counts as not
  // found.
  std::error_code ec;
  return path && std::filesystem::is_regular_file(*path, ec);
}

}  // namespace

bool MovieProvided(MediaContext& e, std::string_view name) {
  std::string file(name);
  if (file.find('.') == std::string::npos) file += ".mpg";
  return RegularFileFound(e, "movie\\" + file);
}

bool AviProvided(MediaContext& e, std::string_view name) { return RegularFileFound(e, std::string(name) + ".avi"); }

void ReleaseEffectWait(MediaContext& e) {
  ReleaseWait(e);
}

void StopEffect(MediaContext& e, int ch) {
  // A voice stopped early still resets its mouths, as one that played out does.
  if (ch == kChannelVoice && HasFile(e, ch)) SetChannelEndPosted(e, ch, 1);
  // Has to run before StopChannel, while the channel still shows that it holds a file.
  if (ch == kChannelFirstEffect && e.sound.record.se_mode == kSoundOnceWait && HasFile(e, ch)) ReleaseEffectWait(e);
  StopChannel(e, ch);
}

void StopAllEffects(MediaContext& e) {
  for (int ch = kChannelFirstEffect; ch < kChannelFirstEffect + kEffectSlots; ++ch) StopEffect(e, ch);
}

// Handles the end message of a channel: the wait is released for a waited effect, and a sound in
// loop mode is started again from its recorded name.
void OnSoundEnd(MediaContext& e, int ch) {
  ShowSoundReports(e);
  // A message that arrives after its sound was stopped or replaced is stale.
  if (!ChannelEndPosted(e, ch)) return;
  StopChannel(e, ch);
  const SoundRecord& r = e.sound.record;
  if (ch == kChannelFirstEffect && r.se_mode == kSoundOnceWait) {
    ReleaseEffectWait(e);
    return;
  }
  // PlaySoundFile takes a view and may assign the recorded name while it runs, so it is given a
  // copy.
  if (ch == kChannelMusic && r.bgm_mode == kSoundLoop) PlaySoundFile(e, 0, std::string(r.bgm_name), "bgm", 0);
  if (ch == kChannelAmbient && r.env_mode == kSoundLoop) PlaySoundFile(e, 0, std::string(r.env_name), "env", 0);
  if (ch == kChannelFirstEffect && r.se_mode == kSoundLoop) PlaySoundFile(e, 0, std::string(r.se_name), "se", 0);
}

namespace {

void ApplyAttenuation(MediaContext& e, int ch, int attenuation) {
  if (e.sound.available) SetChannelVolume(e, attenuation, ch);
}

void RunFade(MediaContext& e, int ch, SoundFade& fade) {
  // Elapsed time is unsigned, so a duration of 0 fails the next test and never reaches the
  // division.
  uint64_t elapsed = e.Now() - fade.start;
  // Fades switched off while one runs end it at once, so the script never waits for it forever.
  if (elapsed < fade.duration && e.settings.fade_enabled == 1) {
    // With channel attenuation 40, range 60 and duration 2000, 500 ms give 60 * 500 / 2000 = 15,
    // hence 55. The result is capped at 100, which is silence.
    int64_t a = int64_t{fade.range} * static_cast<int64_t>(elapsed) / static_cast<int64_t>(fade.duration) +
                ChannelAttenuation(e, ch);
    ApplyAttenuation(e, ch, static_cast<int>(std::min<int64_t>(a, 100)));
    return;
  }
  // Mode and name are cleared so that nothing restarts the faded sound later. As the mode is no
  // longer kSoundOnceWait, StopEffect does not release the script; setting PND_NONE at the end
  // does.
  SoundRecord& r = e.sound.record;
  if (ch == kChannelMusic) {
    SetBgmMode(e, kSoundNone);
    r.bgm_name.clear();
  } else if (ch == kChannelAmbient) {
    SetEnvMode(e, kSoundNone);
    r.env_name.clear();
  } else if (ch == kChannelFirstEffect) {
    SetSeMode(e, kSoundNone);
    r.se_name.clear();
  }
  StopEffect(e, ch);
  fade.active = false;
  SetSoundWaitState(e, PND_NONE);
}

// While a voice speaks, music and ambient sound play at half their loudness.
void DuckForVoice(MediaContext& e) {
  const SystemSettings& s = e.settings;
  if (HasFile(e, kChannelVoice)) {
    // Halves the loudness, not the attenuation: a setting of 20 is loudness 80, halved to 40, so
    // attenuation 60.
    const std::array<std::pair<int, int>, 2> ducked = {{
        {kChannelMusic, 100 - (100 - s.bgm_attenuation) / 2},
        {kChannelAmbient, 100 - (100 - s.se_attenuation) / 2},
    }};
    for (auto [ch, d] : ducked) {
      if (d != CurrentAttenuation(e, ch)) ApplyAttenuation(e, ch, d);
    }
    return;
  }
  const std::array<std::pair<int, int>, 2> normal = {{
      {kChannelMusic, s.bgm_attenuation},
      {kChannelAmbient, s.se_attenuation},
  }};
  for (auto [ch, a] : normal) {
    // A channel with a running fade is left alone, since restoring the normal level would undo the
    // fade in every frame.
    if (!e.sound.fades[static_cast<size_t>(ch)].active && CurrentAttenuation(e, ch) != a) SetChannelVolume(e, a, ch);
  }
}

}  // namespace

void UpdateSoundFrame(MediaContext& e) {
  ShowSoundReports(e);
  for (int ch = 0; ch < kSoundChannels; ++ch) {
    SoundFade& fade = e.sound.fades[static_cast<size_t>(ch)];
    if (fade.active) RunFade(e, ch, fade);
  }
  if (e.settings.voice_ducking == 1) DuckForVoice(e);
}

// True while a fade runs or, with ducking on, while a voice is present or music or ambient sound
// has not yet returned to its set level.
bool SoundFrameHasWork(MediaContext& e) {
  const SystemSettings& s = e.settings;
  if (std::any_of(e.sound.fades.begin(), e.sound.fades.end(), [](const SoundFade& f) { return f.active; })) return true;
  return s.voice_ducking == 1 &&
         (HasFile(e, kChannelVoice) || CurrentAttenuation(e, kChannelMusic) != s.bgm_attenuation ||
          CurrentAttenuation(e, kChannelAmbient) != s.se_attenuation);
}

// The clock starts for every voice, but the mouths are started only for names beginning with "mwd"
// in either case.
void StartLipSync(MediaContext& e, std::string_view cog_name) {
  if (StartsWithNoCase(cog_name, "mwd")) e.sound.lip_sync_sprites->StartMouths();
  e.sound.lip_sync.started_at = e.Now();
}

void SetMusicSwitch(MediaContext& e, bool on) {
  // Written first, because PlaySoundFile tests this switch and would otherwise only note the name.
  e.settings.bgm_enabled = on ? 1 : 0;
  if (!on) {
    // The name goes into the "bgm" variable, which is where switching on again looks for it.
    SetSoundVariable(e, "bgm", SoundVariable{false, 0, e.sound.record.bgm_name});
    StopChannel(e, kChannelMusic);
    return;
  }
  std::optional<SoundVariable> bgm = GetSoundVariable(e, "bgm");
  // Only looping music resumes, and it starts from the beginning; a track meant to play once stays
  // silent.
  if (bgm && !bgm->is_number && !bgm->text.empty() && e.sound.record.bgm_mode == kSoundLoop) {
    PlaySoundFile(e, 0, bgm->text, "bgm", 0);
  }
}

void SetEffectSwitch(MediaContext& e, bool on) {
  e.settings.se_enabled = on ? 1 : 0;
  if (!on) {
    StopChannel(e, kChannelAmbient);
    // A script waiting for an effect must go on, as the sound it waits for is being cut off.
    ReleaseEffectWait(e);
    StopChannel(e, kChannelFirstEffect);
    return;
  }
  const SoundRecord& r = e.sound.record;
  // Only a looping ambient sound returns; effects cut off by the switch are not replayed.
  if (!r.env_name.empty() && r.env_mode == kSoundLoop) PlaySoundFile(e, 0, std::string(r.env_name), "env", 0);
}

}  // namespace tul
