// Opening a document or address with the desktop's default action.
#pragma once

#include <string_view>

namespace tul::platform {

// Starts the desktop's opener on the target, without a shell: the target is one
// argument and cannot change what runs. False when nothing could be started.
bool SpawnOpener(std::string_view target_utf8);

}  // namespace tul::platform
