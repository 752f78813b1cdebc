// A sound device that never opens: the game goes on silently.
#pragma once

#include "platform/audio_device.h"

namespace tul::platform {

class NullAudio : public AudioDevice {
 public:
  bool Open(const AudioFormat&, MixCallback) override { return false; }
  void Close() override {}
  bool IsOpen() const override { return false; }
  AudioFormat Format() const override { return {}; }
  void Lock() override {}
  void Unlock() override {}
};

}  // namespace tul::platform
