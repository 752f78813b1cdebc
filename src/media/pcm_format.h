// The sample format of a channel's buffer and of the files played into it.
#pragma once

#include "base/diagnostics.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace tul {

struct PcmFormat {
  int rate = 22050;
  int channels = 2;
  int bits = 16;

  int BlockAlign() const { return channels * bits / 8; }
  int BytesPerSecond() const { return BlockAlign() * rate; }
  bool operator==(const PcmFormat&) const = default;
};

// Formats the mixer can convert: PCM, mono or stereo, 8 or 16 bits, 8 to 96 kHz.
constexpr int kMinSampleRate = 8000;
constexpr int kMaxSampleRate = 96000;
inline bool IsPlayableFormat(const PcmFormat& f) {
  return (f.channels == 1 || f.channels == 2) && (f.bits == 8 || f.bits == 16) &&
         f.rate >= kMinSampleRate && f.rate <= kMaxSampleRate;
}

// Where the sound code reports a failure to the player: caption and text in UTF-8.
using SoundReport = std::function<void(Caption caption, std::string_view text_utf8)>;

}  // namespace tul
