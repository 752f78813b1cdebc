// The file-level loaders of the save folder on arbitrary bytes: the first
// byte picks system.dat, global.dat or readal.dat, the rest is the file; the
// engine's start-up reader takes it through the folder's lock and limits.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "fuzz_support.h"
#include "persistence/global_file.h"
#include "persistence/read_marks_file.h"
#include "persistence/system_file.h"

namespace {

struct Game : tul::fuzz::ScratchGame {
  Game() : ScratchGame("savefiles", "save") { std::filesystem::create_directories(dir / "save"); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static Game game;
  using namespace tul::persistence;
  game.engine.unread_save_files = UnreadFiles{};
  const char* names[] = {kSystemFileName, kGlobalFileName, kReadMarksFileName};
  const int which = data[0] % 3;
  tul::fuzz::WriteBytes(game.dir / "save" / names[which], data + 1, size - 1);
  switch (which) {
    case 0:
      LoadSystemFile(game.engine);
      break;
    case 1: {
      std::vector<GlobalRecord> store;
      LoadGlobalFile(game.engine, store);
      break;
    }
    default: {
      std::vector<ReadMarkRecord> marks;
      LoadReadMarks(game.engine, marks);
      break;
    }
  }
  return 0;
}
