// The sound output on SDL: one callback-driven stream of interleaved 16-bit samples.
#pragma once

#include <cstdint>

#include "platform/audio_device.h"

namespace tul::platform {

class SdlAudio : public AudioDevice {
 public:
  SdlAudio() = default;
  ~SdlAudio() override { Close(); }
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  // Initialises SDL's audio subsystem itself, so it works before and without a window.
  bool Open(const AudioFormat& wanted, MixCallback mix) override;
  void Close() override;
  bool IsOpen() const override { return device_ != 0; }
  AudioFormat Format() const override { return format_; }
  void Lock() override;
  void Unlock() override;

 private:
  static void Callback(void* self, uint8_t* stream, int len);

  uint32_t device_ = 0;
  AudioFormat format_;
  MixCallback mix_;
};

}  // namespace tul::platform
