// The host of a real desktop session, made without its window system's
// headers (they stay inside the platform layer).
#pragma once

#include <memory>
#include <string>

#include "platform/host.h"

namespace tul::platform {

std::unique_ptr<Host> CreateDesktopHost();

// Why no window can be shown: empty when a display is named ($DISPLAY,
// $WAYLAND_DISPLAY) or a video driver is chosen explicitly ($SDL_VIDEODRIVER).
std::string NoDisplayReason();

}  // namespace tul::platform
