#include "shell/engine.h"

namespace tul {

Engine::Engine(platform::Host& h, EngineConfig c) : ModeContext(h, std::move(c)) {}

}  // namespace tul
