// Messages for the player and for tools: the one-line form in which message
// boxes and diagnostics are written to a stream.
#pragma once

#include <string>
#include <string_view>

namespace tul {

// Where a message about a script statement goes besides the player's box
// (CP932 caption and text, the physical line or 0): the lint tool prints it
// with its file and line. The default keeps nothing.
class Diagnostics {
 public:
  virtual ~Diagnostics() = default;
  virtual void Report(std::string_view /*caption_sjis*/, std::string_view /*text_sjis*/, int /*line*/) {}
};

Diagnostics& NoDiagnostics();

// One line for a stream: a line break is written "\n", a tab "\t" and a
// backslash "\\", so that a reader can tell one message from the next.
std::string EscapeForLine(std::string_view text);

}  // namespace tul
