// Writing sound files (Ogg Vorbis, RIFF WAVE), for the demo game's build and for tests
// that need real streams.
#pragma once

#include <cstdint>
#include <vector>

#include "media/pcm_format.h"

namespace tul {

// Interleaved 16-bit samples of `format` as an Ogg Vorbis file (quality 0.0 to 1.0).
// Empty on failure.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, const PcmFormat& format,
                                     float quality = 0.4f);

// A RIFF WAVE file of PCM samples (16-bit interleaved, or 8-bit when format.bits is 8).
std::vector<uint8_t> EncodeWave(const std::vector<uint8_t>& pcm, const PcmFormat& format);

}  // namespace tul
