/*
 * Defines Engine's destructor where menu_view.h is included, for menu_painter's deletion.
 */
#include "shell/engine.h"

#include "shell/menu_view.h"

namespace tul {

Engine::Engine(platform::Host& h, EngineConfig c) : ModeContext(h, std::move(c)) {}

Engine::~Engine() = default;

}  // namespace tul
