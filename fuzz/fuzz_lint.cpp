// The authors' checker on a game whose script "START" is arbitrary bytes,
// placed as the script-loading target places it (loose, compressed or
// archived; its seeds serve here too): it finishes, writes nothing outside
// the scratch folder and never runs a statement.
#include <cstdint>

#include "fuzz_support.h"
#include "shell/game_lint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const std::filesystem::path& dir = tul::fuzz::ScratchDir("lint");
  tul::fuzz::PlaceStartScript(dir, data, size);
  tul::LintGame(dir);
  return 0;
}
