// The file-level loaders of the save folder on arbitrary bytes: the first
// byte picks system.dat, global.dat, readal.dat or a save slot with its
// thumbnail, the rest is the file; the engine's start-up reader takes the
// first three through the folder's lock and limits, the save screen's header
// and thumbnail readers the slot (their texts and picture stay in bounds).
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "fuzz_support.h"
#include "persistence/global_file.h"
#include "persistence/read_marks_file.h"
#include "persistence/slot_file.h"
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
  constexpr int kSlot = 7;
  const std::string slot = *SlotFileName(kSlot), thumbnail = *SlotThumbnailFileName(kSlot);
  const std::string names[] = {kSystemFileName, kGlobalFileName, kReadMarksFileName, slot};
  const int which = data[0] % 4;
  tul::fuzz::WriteBytes(game.dir / "save" / names[which], data + 1, size - 1);
  switch (which) {
    case 3: {
      tul::fuzz::WriteBytes(game.dir / "save" / thumbnail, data + 1, size - 1);
      const SlotSummary summary = ReadSlotSummary(game.dir / "save", kSlot);
      if (!summary.exists || summary.memo.size() >= kMemoBytes || summary.comment.size() >= kName32Bytes) std::abort();
      if (ReadSlotThumbnail(game.dir / "save", kSlot).size() > kThumbnailBytes) std::abort();
      break;
    }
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
