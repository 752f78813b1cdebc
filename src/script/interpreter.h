// The interpreter: the per-frame script step, one statement at a time, text
// and choice lines handed to the message window, keyword statements to their
// commands, macro calls, read marks, and the engine's script-side start,
// reset and teardown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "script/script_state.h"

namespace tul {

struct ScriptContext;

// What a logical line is, by its first character.
enum class LineKind { kEmpty, kText, kStringAssignment, kIntAssignment, kChoice, kLabel, kControl, kKeyword, kNoEffect };
LineKind KindOfLine(std::string_view text);

// The frame's script phase: the scene reset, the step or nothing, by `phase`.
void RunScriptPhase(ScriptContext& engine);
// The interpreter's per-frame step.
void ScriptStep(ScriptContext& engine);
// Executes the next statement of a context.
void RunStatement(ScriptContext& engine, ExecContext& ctx);

// The wait state is the interpreter's single word (saved and restored with a
// game); the text display, the windows and the sound hold it for their reason
// through these calls and give it back.
void HoldWait(ScriptContext& engine, uint32_t reason);
// Given back: the script runs on, unless the backlog is being viewed.
void ReleaseWait(ScriptContext& engine);
// Given back only when `reason` holds it.
void ReleaseWaitFor(ScriptContext& engine, uint32_t reason);

// Updates the read mark of the current position with the top-level line and
// answers its cell (the highest line executed there).
ScriptNode& RecordReadMark(ScriptContext& engine);

// The innermost running context.
ExecContext& DeepestContext(ScriptState& state);
// Ends the running macros: the top level continues.
void EndMacroContexts(ScriptState& state);
// Ends one running macro (and those it called): its caller continues.
void EndMacro(ScriptState& state, ExecContext& ctx);
// No statement runs until the script is restarted (back-to-title, loading a save).
void HaltScript(ScriptContext& engine);
bool ScriptHasEnded(const ScriptContext& engine);

// Runs a macro body in a new context below `ctx`, starting with its first line.
// Calls nested deeper than kMaxMacroDepth are refused with a message.
constexpr int kMaxMacroDepth = 64;
void StartMacro(ScriptContext& engine, ExecContext& ctx, const ScriptNode& macro);

// Loads a file at a section label as the current position (file name,
// section, marker cleared); the next statement is the second line after the label.
void EnterFile(ScriptContext& engine, std::string_view file, std::string_view label);

// The engine's script-side start: lists, archives, buffers, variables, the
// first script "START"; the next script phase is the scene reset.
void InitEngineData(ScriptContext& engine);
// Run once after start-up and back-to-title: clears the scene state; the
// phases after it run the step.
void SceneReset(ScriptContext& engine);
// The script-side part of the engine's exit, in its fixed order.
void TeardownEngineData(ScriptContext& engine);

// Bounded copy of a name field (whole double-byte characters only).
std::string BoundedField(std::string_view text, size_t max_bytes);

}  // namespace tul
