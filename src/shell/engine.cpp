/*
 * Passes the host and the moved configuration on to SceneContext.
 */
#include "shell/engine.h"

namespace tul {

Engine::Engine(platform::Host& h, EngineConfig c) : SceneContext(h, std::move(c)) {}

}  // namespace tul
