// Draws and synthesises the demo game's pictures and sounds.
// usage: tul_gamegen STAGE_DIR
// Writes STAGE_DIR/GRP, BGM, SE, CV (archive contents) and STAGE_DIR/loose (loose files).
#include <cstdio>
#include <filesystem>

#include "gen/assets.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tul_gamegen STAGE_DIR\n");
    return 1;
  }
  std::filesystem::path stage = argv[1];
  for (const char* dir : {"GRP", "BGM", "SE", "CV", "loose"}) std::filesystem::create_directories(stage / dir);
  return tul::gamegen::GenerateAll(stage) ? 0 : 1;
}
