// An audio sink whose play position advances with the virtual clock: each
// millisecond of engine sleep pulls that many frames through the mixer.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio_device.h"

namespace tul::platform {

class HeadlessAudio : public AudioDevice {
 public:
  bool Open(const AudioFormat& wanted, MixCallback mix) override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  AudioFormat Format() const override { return format_; }
  void Lock() override { lock_.lock(); }
  void Unlock() override { lock_.unlock(); }
  bool VirtualClock() const override { return true; }

  // Runs the mixer for the frames that fall into the clock's advance to now_ms.
  void AdvanceTo(uint64_t now_ms);
  // Makes Open fail, as on a machine without a sound device.
  void SetAvailable(bool available) { available_ = available; }
  uint64_t FramesPlayed() const { return frames_played_; }
  // The most recent mixed samples (interleaved), for tests that listen.
  const std::vector<int16_t>& LastMix() const { return last_mix_; }

 private:
  std::recursive_mutex lock_;
  bool open_ = false;
  bool available_ = true;
  AudioFormat format_;
  MixCallback mix_;
  uint64_t clock_ms_ = 0;  // the host clock last seen, open or not
  uint64_t frames_played_ = 0;
  std::vector<int16_t> last_mix_;
};

}  // namespace tul::platform
