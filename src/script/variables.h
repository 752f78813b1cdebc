// Look-up and update of script variables. Expressions, conditions, argument
// lists and commands see the global variables only; assignments look in the
// running context first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/script_state.h"

namespace tul {

ScriptNode* FindGlobal(ScriptState& state, std::string_view name);
// The running context's own variables first, then the globals.
ScriptNode* FindScoped(ScriptState& state, ExecContext& ctx, std::string_view name);

// The result register "reg", always the head of the globals.
ScriptNode& Reg(ScriptState& state);

// The value a node holds, its text cut to `max_text` bytes.
ScriptValue ValueOf(const ScriptNode& node, size_t max_text = std::string::npos);
// Stores a value (and its kind) in a node.
void StoreValue(ScriptNode& node, const ScriptValue& value);

// Floating point to integer, truncated toward zero and clamped to the range.
int32_t TruncToInt32(double v);

// Messages for a variable used where it is not declared or of the wrong kind.
void ReportMissingVariable(ScriptContext& engine, char sigil, std::string_view name);
void ReportBadVariableKind(ScriptContext& engine, char sigil, std::string_view name);

}  // namespace tul

namespace tul {

// Reports a name longer than a node keeps (it is stored cut).
void CheckNameLength(ScriptContext& engine, std::string_view name, int line = 0);

}  // namespace tul
