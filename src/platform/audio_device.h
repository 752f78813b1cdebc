// One sound output stream, fed by the engine's own mixer.
#pragma once

#include <cstdint>
#include <functional>

namespace tul::platform {

struct AudioFormat {
  int rate = 44100;
  int channels = 2;  // interleaved signed 16-bit samples
};

// Fills `frames` frames of interleaved samples. Runs on the device's thread.
using MixCallback = std::function<void(int16_t* out, int frames)>;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // Opens the output; false when no device is available (the game goes on silently).
  virtual bool Open(const AudioFormat& wanted, MixCallback mix) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // The format actually obtained (valid while open).
  virtual AudioFormat Format() const = 0;
  // Holds the mixer callback off while the engine changes what it reads.
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  // True when the device plays on a virtual clock (tests, headless runs): the
  // mixer then waits for every refill it asks for, which makes timing exact.
  virtual bool VirtualClock() const { return false; }
};

}  // namespace tul::platform
