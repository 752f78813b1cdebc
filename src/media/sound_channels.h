// The roles of the sound channels: music, ambient sound, voice and sixteen
// effect slots; where their files are found, their modes, switches, speakers,
// fades and voice ducking. Everything here runs on the engine thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace tul {

struct Engine;

// The one entry for starting sounds. kind: "bgm", "env", "cv" or "se"; mode is the
// once flag for music and ambient sound (0 loops) and the effect mode for "se"
// (0 once, 1 once with the script waiting, 2 loop). 1 when the sound started or
// is switched off, 0 on failure.
bool PlaySoundFile(Engine& e, int mode, std::string_view name, std::string_view kind, int slot);

// Stops a channel, releasing a script wait that belongs to it.
void StopEffect(Engine& e, int ch);
void StopAllEffects(Engine& e);

// The end-of-sound message of a channel.
void OnSoundEnd(Engine& e, int ch);
// Fades and voice ducking; once per composed frame.
void UpdateSoundFrame(Engine& e);

// A voice's lip-sync begins: mouths of "mwd" voices start, the time stamp is taken.
void StartLipSync(Engine& e, std::string_view cog_name);

// The modes of music, ambient sound and effects (kSoundNone ... kSoundOnceWait);
// a channel in loop mode starts over when its data runs out.
void SetBgmMode(Engine& e, int mode);
void SetEnvMode(Engine& e, int mode);
void SetSeMode(Engine& e, int mode);

// Script and scene state read through the sound links (unbound: normal display, no wait).
int SoundDisplayMode(Engine& e);
bool SoundSkipping(Engine& e);
uint32_t SoundWaitState(Engine& e);
void SetSoundWaitState(Engine& e, uint32_t state);

// Releases the script's wait for an effect (the backlog's wait stays).
void ReleaseEffectWait(Engine& e);

// The configuration screen's music and effect switches.
void SetMusicSwitch(Engine& e, bool on);
void SetEffectSwitch(Engine& e, bool on);

// Loop frames of a music file; both kNoLoopFrame when it has none.
struct LoopFrames {
  uint32_t start;
  uint32_t end;
};
LoopFrames BgmLoopFrames(std::string_view name);

}  // namespace tul
