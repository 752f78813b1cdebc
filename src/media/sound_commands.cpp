/*
 * Turns script sound commands into variable updates and calls that start, fade or stop channels.
 * Starting goes through PlaySoundFile; stopping music or ambient sound either begins a fade or, at
 * once, resets the mode, clears the recorded name and stops the channel. The recorded names decide
 * whether music must be started and whether music or ambient sound is there to stop, so they have
 * to agree with what the channels play.
 */
#include "media/sound_commands.h"

#include "media/sound_channels.h"
#include "media/sound_output.h"
#include "media/media_context.h"
#include "media/sound_script.h"
#include "script/interpreter.h"

namespace tul {
namespace {

constexpr int kFastTextSpeed = 4;  // from this text speed on, voices play only on unread lines
constexpr uint64_t kDefaultFadeMs = 1200;

void SetVariable(MediaContext& e, std::string_view name, const SoundVariable& value) { SetSoundVariable(e, name, value); }

std::optional<SoundVariable> GetVariable(MediaContext& e, std::string_view name) { return GetSoundVariable(e, name); }

// The music's name without its extension (a name too short for one is never the same).
bool IsCurrentMusic(const SoundRecord& r, std::string_view name) {
  return r.bgm_name.size() >= 4 && std::string_view(r.bgm_name).substr(0, r.bgm_name.size() - 4) == name;
}

// No time, or a negative one, fades over the default.
uint64_t FadeDuration(int ms) { return ms > 0 ? static_cast<uint64_t>(ms) : kDefaultFadeMs; }

// The range is the attenuation still left until silence: with a setting of 30 the callers pass 100
// - 30 = 70.
void StartFade(MediaContext& e, int ch, int range, int ms) {
  e.sound.fades[static_cast<size_t>(ch)] = SoundFade{true, e.Now(), FadeDuration(ms), range};
  SetSoundWaitState(e, PND_SOUNDFADE);
}

}  // namespace

int CmdBgmOn(MediaContext& e, const SoundVariable& name_or_number, int once) {
  if (name_or_number.is_number) {
    SetVariable(e, "bgm", name_or_number);
    return 1;
  }
  if (IsCurrentMusic(e.sound.record, name_or_number.text)) return 1;
  // Written before the attempt to play and not rolled back here, so "bgm" takes the new name even
  // if PlaySoundFile fails.
  SetVariable(e, "bgm", name_or_number);
  return PlaySoundFile(e, once, name_or_number.text, "bgm", 0) ? 1 : 0;
}

int CmdBgmOff(MediaContext& e, int immediate, int ms) {
  std::optional<SoundVariable> bgm = GetVariable(e, "bgm");
  // A numeric "bgm" goes back to the number 0; a text or missing one gets the default value. This
  // happens even when the music is held and plays on.
  SetVariable(e, "bgm", bgm && bgm->is_number ? SoundVariable{true, 0, {}} : SoundVariable{});
  SoundRecord& r = e.sound.record;
  if (r.bgm_hold != 0 || r.bgm_name.empty()) return 1;
  const SystemSettings& s = e.settings;
  // The fade path leaves the recorded name in place; only the immediate path below clears it.
  if (s.bgm_enabled == 1 && s.fade_enabled == 1 && immediate == 0 && !SoundSkipping(e)) {
    StartFade(e, kChannelMusic, 100 - s.bgm_attenuation, ms);
    return 1;
  }
  SetBgmMode(e, kSoundNone);
  r.bgm_name.clear();
  StopChannel(e, kChannelMusic);
  return 1;
}

int CmdEnvOn(MediaContext& e, std::string_view name, int once) {
  return PlaySoundFile(e, once, name, "env", 0) ? 1 : 0;
}

int CmdEnvOff(MediaContext& e, int immediate, int ms) {
  SoundRecord& r = e.sound.record;
  if (r.env_name.empty()) return 1;
  const SystemSettings& s = e.settings;
  // Ambient sound follows the effect settings, not the music's.
  if (s.se_enabled == 1 && s.fade_enabled == 1 && immediate == 0 && !SoundSkipping(e)) {
    StartFade(e, kChannelAmbient, 100 - s.se_attenuation, ms);
    return 1;
  }
  SetEnvMode(e, kSoundNone);
  r.env_name.clear();
  StopChannel(e, kChannelAmbient);
  return 1;
}

int CmdSeOn(MediaContext& e, std::string_view name, int mode, int slot) {
  return PlaySoundFile(e, mode, name, "se", slot) ? 1 : 0;
}

int CmdSeOff(MediaContext& e, int slot) {
  if (slot == -1) {
    StopAllEffects(e);
  } else if (slot >= 0 && slot < kEffectSlots) {
    // Slot 0 is channel 3 and slot 15 is channel 18; numbers outside that range, except -1, are
    // ignored.
    StopEffect(e, slot + kChannelFirstEffect);
  }
  return 1;
}

int CmdCvOn(MediaContext& e, std::string_view name) {
  RecordReadMark(e);
  e.sound.pending_voice_name = std::string(name.substr(0, kSoundNameMax));
  int mode = SoundDisplayMode(e);
  bool play;
  if ((mode == 1 || mode == 2) && e.settings[kSetTextSpeed] < kFastTextSpeed) {
    play = true;
  } else {
    // Unread: the read mark of the position does not exceed the current line + 1.
    play = e.settings.skip_read_only == 1 && RecordReadMark(e).Int() <= e.script.top.line + 1;
  }
  if (play) PlaySoundFile(e, 1, name, "cv", 0);
  return 1;
}

int CmdCvOff(MediaContext& e) {
  StopEffect(e, kChannelVoice);
  return 1;
}

int CmdCv(MediaContext& e, std::string_view prefix) {
  SetVariable(e, "cv", SoundVariable{false, 0, std::string(prefix)});
  return 1;
}

}  // namespace tul
