// What the readers and writers of the system, global and read-mark files use:
// the host (messages), the folders of the run and the settings record.
#pragma once

#include <cstdint>

#include "base/engine_config.h"
#include "base/settings.h"
#include "persistence/atomic_file.h"
#include "platform/host.h"

namespace tul {

struct PersistenceContext {
  PersistenceContext(platform::Host& h, EngineConfig c) : host(h), config(std::move(c)) { LoadDefaults(settings); }

  platform::Host& host;
  EngineConfig config;
  SystemSettings settings;
  persistence::UnreadFiles unread_save_files;  // never overwritten in this run

  uint64_t Now() { return host.NowMs(); }
};

}  // namespace tul
