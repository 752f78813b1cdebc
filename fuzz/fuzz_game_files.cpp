// The name resolver on arbitrary names: a game folder with folders and files
// in mixed letter case (one name with a 0x5C trail byte) is searched; whatever
// the name, an answer lies inside the folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/game_files.h"

namespace {

namespace fs = std::filesystem;

const tul::platform::GameFiles& Files() {
  static const tul::platform::GameFiles files = [] {
    const fs::path& dir = tul::fuzz::ScratchDir("gamefiles");
    const uint8_t none = 0;
    for (const char* name : {"GRP/bg01.bmp", "grp/Sub/ev.ABM", "txt/START.TXT", "se/knock.wav", "Save/x"}) {
      tul::fuzz::WriteBytes(dir / name, &none, 0);
    }
    tul::fuzz::WriteBytes(dir / "cv" / "ソ.ogg", &none, 0);  // 0x83 0x5C in CP932
    fs::create_directories(dir / "movie");
    return tul::platform::GameFiles(dir);
  }();
  return files;
}

// Lexically: the answers are built from the folder's own listing.
bool Inside(const fs::path& path) {
  const fs::path rel = path.lexically_normal().lexically_relative(Files().Root().lexically_normal());
  return !rel.empty() && *rel.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  if (auto found = Files().Find(name); found && !Inside(*found)) std::abort();
  if (auto path = Files().PathFor(name); path && !Inside(*path)) std::abort();
  (void)tul::platform::GameFiles::SplitName(name);
  return 0;
}
