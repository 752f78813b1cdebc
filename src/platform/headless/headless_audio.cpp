#include "platform/headless/headless_audio.h"

namespace tul::platform {

bool HeadlessAudio::Open(const AudioFormat& wanted, MixCallback mix) {
  if (!available_) return false;
  std::lock_guard guard(lock_);
  format_ = wanted;
  mix_ = std::move(mix);
  open_ = true;
  return true;
}

void HeadlessAudio::Close() {
  std::lock_guard guard(lock_);
  open_ = false;
  mix_ = nullptr;
}

void HeadlessAudio::AdvanceTo(uint64_t now_ms) {
  std::lock_guard guard(lock_);
  if (now_ms <= clock_ms_) return;
  if (!open_ || !mix_) {
    clock_ms_ = now_ms;  // playing starts from the clock at Open
    return;
  }
  // Frames due by now, counted from the device's start so that rounding never drifts.
  uint64_t due = now_ms * static_cast<uint64_t>(format_.rate) / 1000 -
                 clock_ms_ * static_cast<uint64_t>(format_.rate) / 1000;
  clock_ms_ = now_ms;
  last_mix_.assign(static_cast<size_t>(due) * static_cast<size_t>(format_.channels), 0);
  if (due > 0) mix_(last_mix_.data(), static_cast<int>(due));
  frames_played_ += due;
}

}  // namespace tul::platform
