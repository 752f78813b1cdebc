// Splits script text into logical lines: statements lose their single-byte
// spaces, comments vanish, text lines are joined across physical lines, choice
// lists span lines.
#pragma once

#include <string>

#include "script/lexer.h"

namespace tul {

struct ScriptContext;

constexpr size_t kMaxLogicalLine = 65535;

// Reads one logical line at the cursor into `out` and moves the cursor past
// its last line end. False when the text had ended (out is then empty).
// Longer lines are cut at 65,535 bytes with a message.
bool ReadLogicalLine(ScriptContext& engine, Cursor& c, std::string& out);

}  // namespace tul
