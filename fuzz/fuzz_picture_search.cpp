// The picture loaders' candidate search on arbitrary input: the bytes up to
// the first NUL are the name asked for, the rest the contents of a loose file
// GRP/f.abm, GRP/f.bmp or GRP/f.cmp (picked by the first byte). The graphics
// archive of the demo game answers when no loose file does. Every loader runs:
// the scene loader (with the mask slot and the indexed expansion), the file
// reads, the start-up pictures' buffer conversion and the export into the
// save folder.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "resources/picture_loader.h"

namespace {

namespace fs = std::filesystem;

struct Game : tul::fuzz::ScratchGame {
  Game() : ScratchGame("picsearch", "save") {
    fs::create_directories(dir / "GRP");
    fs::create_directories(dir / "save");
    fs::create_symlink(fs::path(TUL_DEMO_GAME_DIR) / "GRP.AOS", dir / "GRP.AOS");
    engine.archives.OpenAll(dir);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Game game;
  const char* exts[] = {".abm", ".bmp", ".cmp"};
  const auto* end = data + size;
  const auto* nul = std::find(data + 1, end, uint8_t{0});
  const std::string name(reinterpret_cast<const char*>(data + 1), static_cast<size_t>(nul - data - 1));
  std::error_code ec;
  for (const char* ext : exts) fs::remove(game.dir / "GRP" / (std::string("f") + ext), ec);
  if (nul != end) tul::fuzz::WriteBytes(game.dir / "GRP" / (std::string("f") + exts[data[0] % 3]), nul + 1,
                                        static_cast<size_t>(end - nul - 1));

  tul::Engine& e = game.engine;
  tul::PictureRecord record;
  tul::PictureBounds small;
  small.max_width = small.max_height = 2048;
  small.max_bytes = size_t{16} << 20;
  tul::LoadPicture(e, record, name, data[0] & 8 ? tul::kSlotMask : 0, e.archives.graphics, data[0] & 16, small);
  (void)tul::ReadPictureFile(e, name);
  (void)tul::ReadAbmFile(e, name);
  if (data[0] & 32) {
    tul::CBuffer buffer;
    if (buffer.Create(tul::kBufferHeap, 64, 64, nullptr) == 0) tul::LoadPictureToBuffer(e, name, buffer);
  }
  if (data[0] & 64) {
    tul::ExportPicture(e, name);
    fs::remove_all(game.dir / "save" / "bmp", ec);
  }
  return 0;
}
