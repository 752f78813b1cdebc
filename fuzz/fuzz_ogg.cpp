// Ogg Vorbis through the engine's stream on arbitrary bytes: the first byte
// picks a loose file (the library's own file reading) or an archive entry
// (the engine's read, seek and tell callbacks over positioned reads); the
// stream is opened and up to three seconds decoded, with a seek back.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "media/ogg_stream.h"
#include "resources/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::filesystem::path& dir = tul::fuzz::ScratchDir("ogg");
  const bool from_archive = data[0] & 1;
  std::vector<uint8_t> stream(data + 1, data + size);
  // One stream for every input, as a sound channel keeps its stream from one
  // file to the next (a new one per input spends most of the run clearing its
  // half-megabyte sample buffer).
  static tul::COggStream ogg([](tul::Caption, std::string_view) {});
  ogg.SetArchive(nullptr);
  tul::CArc arc;
  std::string name = (dir / "in.ogg").string();
  if (from_archive) {
    // Written plainly: the engine's atomic write syncs to disk, which would take most of the run.
    std::string error;
    const std::vector<uint8_t> archive = tul::ArchiveBytes({{"IN.OGG", stream}}, error);
    tul::fuzz::WriteBytes(dir / "BGM.AOS", archive.data(), archive.size());
    if (arc.Open(dir / "BGM.AOS") != 1) return 0;
    ogg.SetArchive(&arc);
    name = "IN.OGG";
  } else {
    tul::fuzz::WriteBytes(name, stream.data(), stream.size());
  }
  if (ogg.Open(name) != 0) return 0;
  size_t total = 0;
  for (int second = 0; second < 3; ++second) {
    size_t got = ogg.Read(0, second == 1, 1000);
    if (got == 0) break;
    total += got;
    if (second == 0) ogg.SeekFrame(0);
  }
  ogg.Close();
  return total > 0 ? 0 : 0;
}
