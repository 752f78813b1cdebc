// Messages for the player and for tools: the one-line form in which message
// boxes and diagnostics are written to a stream.
#pragma once

#include <string>
#include <string_view>

namespace tul {

// One line for a stream: a line break is written "\n", a tab "\t" and a
// backslash "\\", so that a reader can tell one message from the next.
std::string EscapeForLine(std::string_view text);

}  // namespace tul
