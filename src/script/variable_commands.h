// The variable commands: declarations, the persistent store, containers and
// the debug display. Each parses its own argument text.
#pragma once

#include "script/script_state.h"

namespace tul {

void CmdDebug(ScriptContext& engine, ExecContext& ctx, Cursor& args);
void CmdDef(ScriptContext& engine, ExecContext& ctx, Cursor& args);
void CmdVar(ScriptContext& engine, ExecContext& ctx, Cursor& args);
void CmdArray(ScriptContext& engine, ExecContext& ctx, Cursor& args);
void CmdGlobal(ScriptContext& engine, ExecContext& ctx, Cursor& args);

// Containers take "(NAME, value, ...)": NAME bare or quoted, each value a
// variable, a literal or a named constant. que/stack/pool(NAME, values...)
// declare one with its first elements; enque/push(NAME, values...) append;
// deque(NAME) takes the first element into "reg", pop(NAME) the last.
void CmdQue(ScriptContext& engine, ExecContext& ctx, Cursor& args);
void CmdStack(ScriptContext& engine, ExecContext& ctx, Cursor& args);
void CmdPool(ScriptContext& engine, ExecContext& ctx, Cursor& args);
void CmdEnque(ScriptContext& engine, ExecContext& ctx, Cursor& args);
void CmdPush(ScriptContext& engine, ExecContext& ctx, Cursor& args);
void CmdDeque(ScriptContext& engine, ExecContext& ctx, Cursor& args);
void CmdPop(ScriptContext& engine, ExecContext& ctx, Cursor& args);

}  // namespace tul
