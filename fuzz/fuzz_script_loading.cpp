// The whole script loading path on arbitrary bytes: the first byte picks where
// the script "START" comes from (loose txt/START.TXT as it stands, a
// compressed SCR/START.scr, or the compressed entry START.SCR of SCR.AOS); the
// loader reads, decompresses and splits it and enters its first section.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "fuzz_support.h"
#include "script/loader.h"

namespace {

struct Game : tul::fuzz::ScratchGame {
  Game() : ScratchGame("scrload", "no-save-folder") {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Game game;
  game.engine.archives.script = nullptr;
  tul::fuzz::PlaceStartScript(game.dir, data, size);
  if (game.engine.archives.scr.Open(game.dir / "SCR.AOS") == 1) game.engine.archives.script = &game.engine.archives.scr;
  tul::LoadScript(game.engine, "START", "START");
  return 0;
}
