// The host of a real desktop session, made without its window system's
// headers (they stay inside the platform layer).
#pragma once

#include <memory>

#include "platform/host.h"

namespace tul::platform {

std::unique_ptr<Host> CreateDesktopHost();

}  // namespace tul::platform
