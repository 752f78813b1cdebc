// The whole script loading path on arbitrary bytes: the first byte picks where
// the script "START" comes from (loose txt/START.TXT as it stands, a
// compressed SCR/START.scr, or the compressed entry START.SCR of SCR.AOS); the
// loader reads, decompresses and splits it and enters its first section.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "fuzz_support.h"
#include "resources/archive.h"
#include "script/loader.h"

namespace {

namespace fs = std::filesystem;

struct Game : tul::fuzz::ScratchGame {
  Game() : ScratchGame("scrload", "no-save-folder") {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Game game;
  const fs::path& dir = game.dir;
  std::error_code ec;
  fs::remove_all(dir / "txt", ec);
  fs::remove_all(dir / "SCR", ec);
  fs::remove(dir / "SCR.AOS", ec);
  game.engine.archives.script = nullptr;
  std::vector<uint8_t> body(data + 1, data + size);
  switch (data[0] % 3) {
    case 0:
      tul::fuzz::WriteBytes(dir / "txt" / "START.TXT", body.data(), body.size());
      break;
    case 1:
      tul::fuzz::WriteBytes(dir / "SCR" / "START.scr", body.data(), body.size());
      break;
    default: {
      // Written plainly: the engine's atomic write syncs to disk, which would take most of the run.
      std::string error;
      const std::vector<uint8_t> archive = tul::ArchiveBytes({{"START.SCR", body}}, error);
      tul::fuzz::WriteBytes(dir / "SCR.AOS", archive.data(), archive.size());
      if (game.engine.archives.scr.Open(dir / "SCR.AOS") == 1) game.engine.archives.script = &game.engine.archives.scr;
      break;
    }
  }
  tul::LoadScript(game.engine, "START", "START");
  return 0;
}
