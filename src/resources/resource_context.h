// What the archive and picture readers use beside the persistence layer's
// part: the game's loose files, its archives and the pixel paths' choice.
#pragma once

#include "base/diagnostics.h"
#include "persistence/persistence_context.h"
#include "platform/game_files.h"
#include "resources/archives.h"

namespace tul {

struct ResourceContext : PersistenceContext {
  ResourceContext(platform::Host& h, EngineConfig c) : PersistenceContext(h, std::move(c)), files(config.game_dir) {}

  platform::GameFiles files;
  Archives archives;
  int use_mmx = 0;  // 1: the paired (SIMD) pixel paths
  // Where every message about a script statement goes besides its box (the
  // pictures and sounds it names included): standard error in play, the
  // findings in `tul lint`. Set once, never null.
  Diagnostics* diagnostics = &NoDiagnostics();
};

}  // namespace tul
