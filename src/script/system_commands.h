// The system commands: window caption, script mode, waits, back-to-title,
// the system functions of "float", the font, save/load/skip switches, the
// result commands and the backlog window settings.
#pragma once

#include <string>
#include <string_view>

#include "script/script_state.h"

namespace tul {

struct ScriptContext;
struct InterpreterState;

// Attaches every system command to its slot.
bool InstallSystemCommands(ScriptState& state);

// Back to the title script (also the menu's back-to-title after its question).
void BackToTitle(ScriptContext& engine);

// The window caption: set only when it changes (letter case aside).
void SetCaption(ScriptContext& engine, std::string caption);
// The caption of the title and memo: "%s － %s", or the title alone.
std::string CaptionOf(const InterpreterState& interp);

// Double-byte forms: "-5" <-> "－５"; unconvertible characters become '?'.
std::string ToDoubleByte(std::string_view ascii);
std::string ToSingleByte(std::string_view sjis);

}  // namespace tul
