/*
 * Feeds an SDL output device from a mix callback that runs on SDL's audio thread. Open and Close
 * pair the start and stop of the audio subsystem, and a nonzero device_ marks the span between
 * them. Lock keeps the callback out while other code changes what it reads.
 */
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <cstdio>

namespace tul::platform {

bool SdlAudio::Open(const AudioFormat& wanted, MixCallback mix) {
  if (device_ != 0) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "tul: no audio: %s\n", SDL_GetError());
    return false;
  }
  mix_ = std::move(mix);
  SDL_AudioSpec want{};
  want.freq = wanted.rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(wanted.channels);
  want.samples = 1024;
  want.callback = &SdlAudio::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // The mixer converts to whatever rate the device takes; format and channels stay ours.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    std::fprintf(stderr, "tul: no audio device: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mix_ = nullptr;
    return false;
  }
  device_ = id;
  // Stored before unpausing, because the callback divides by the channel count; SDL opens a device
  // paused.
  format_ = AudioFormat{have.freq, have.channels};
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SdlAudio::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // waits for a running callback
  device_ = 0;
  mix_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::Lock() {
  if (device_ != 0) SDL_LockAudioDevice(device_);
}

void SdlAudio::Unlock() {
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void SdlAudio::Callback(void* self, uint8_t* stream, int len) {
  auto* audio = static_cast<SdlAudio*>(self);
  // len counts bytes: with two bytes a sample, 4096 bytes of stereo make 1024 frames.
  int frames = len / (2 * audio->format_.channels);
  audio->mix_(reinterpret_cast<int16_t*>(stream), frames);
}

}  // namespace tul::platform
