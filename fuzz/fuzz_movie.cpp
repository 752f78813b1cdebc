// The movie decoder over arbitrary bytes fed through our own reader: open,
// decode pictures with their sound up to a bound, start over once. Every read
// and decode call is bounded in time by the decoder itself.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/movie_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using tul::platform::MovieDecoder;
  MovieDecoder d;
  auto input = std::make_unique<tul::platform::MemoryMovieInput>(std::span<const uint8_t>(data, size));
  if (d.Open(std::move(input), 44100) != tul::platform::MovieOpenResult::kOk) return 0;
  tul::platform::MovieFrame frame;
  std::vector<int16_t> sound;
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = 0; i < 32 && d.NextVideo(frame) == MovieDecoder::Result::kOk; ++i) {
      d.FillAudio(4096);
      d.TakeAudio(sound);
      sound.clear();
    }
    d.Seek(0);
  }
  return 0;
}
