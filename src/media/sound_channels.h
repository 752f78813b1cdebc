// The roles of the sound channels: music, ambient sound, voice and sixteen
// effect slots; where their files are found, their modes, switches, speakers,
// fades and voice ducking. Everything here runs on the engine thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace tul {

struct MediaContext;

// The one entry for starting sounds. kind: "bgm", "env", "cv" or "se"; mode is the
// once flag for music and ambient sound (0 loops) and the effect mode for "se"
// (0 once, 1 once with the script waiting, 2 loop). 1 when the sound started or
// is switched off, 0 on failure.
bool PlaySoundFile(MediaContext& e, int mode, std::string_view name, std::string_view kind, int slot);
// Whether a loose file or an archive entry provides the sound `name` of a
// kind ("bgm", "env", "se", "cv"), found as PlaySoundFile finds it; nothing is
// read or played.
bool SoundProvided(MediaContext& e, std::string_view kind, std::string_view name);
// Whether the movie folder holds the movie `name` (".mpg" when it has no extension).
bool MovieProvided(MediaContext& e, std::string_view name);
// Whether the game folder holds the movie "NAME.avi" of "avi".
bool AviProvided(MediaContext& e, std::string_view name);

// Stops a channel, releasing a script wait that belongs to it.
void StopEffect(MediaContext& e, int ch);
void StopAllEffects(MediaContext& e);

// The end-of-sound message of a channel.
void OnSoundEnd(MediaContext& e, int ch);
// Fades and voice ducking; once per composed frame.
void UpdateSoundFrame(MediaContext& e);
// Whether UpdateSoundFrame has anything to change: a fade runs, or ducking
// follows a voice (or has yet to restore the volumes after one).
bool SoundFrameHasWork(MediaContext& e);

// A voice's lip-sync begins: mouths of "mwd" voices start, the time stamp is taken.
void StartLipSync(MediaContext& e, std::string_view cog_name);

// The modes of music, ambient sound and effects (kSoundNone ... kSoundOnceWait);
// a channel in loop mode starts over when its data runs out.
void SetBgmMode(MediaContext& e, int mode);
void SetEnvMode(MediaContext& e, int mode);
void SetSeMode(MediaContext& e, int mode);

// Script and scene state read through the sound links (unbound: normal display, no wait).
int SoundDisplayMode(MediaContext& e);
bool SoundSkipping(MediaContext& e);
uint32_t SoundWaitState(MediaContext& e);
void SetSoundWaitState(MediaContext& e, uint32_t state);

// Releases the script's wait for an effect (the backlog's wait stays).
void ReleaseEffectWait(MediaContext& e);

// The configuration screen's music and effect switches.
void SetMusicSwitch(MediaContext& e, bool on);
void SetEffectSwitch(MediaContext& e, bool on);

// Loop frames of a music file; both kNoLoopFrame when it has none.
struct LoopFrames {
  uint32_t start;
  uint32_t end;
};
LoopFrames BgmLoopFrames(std::string_view name);

}  // namespace tul
