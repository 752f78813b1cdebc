#include "shell/engine.h"

namespace tul {

Engine::Engine(platform::Host& h, EngineConfig c)
    : host(h), config(std::move(c)), files(config.game_dir), keys(h), font(h) {
  LoadDefaults(settings);
}

}  // namespace tul
