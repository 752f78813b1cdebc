// The variable commands: declarations, the persistent store, containers and
// the debug display. Each parses its own argument text.
#pragma once

#include "script/script_state.h"

namespace tul {

void CmdDebug(Engine& engine, ExecContext& ctx, Cursor& args);
void CmdDef(Engine& engine, ExecContext& ctx, Cursor& args);
void CmdVar(Engine& engine, ExecContext& ctx, Cursor& args);
void CmdArray(Engine& engine, ExecContext& ctx, Cursor& args);
void CmdGlobal(Engine& engine, ExecContext& ctx, Cursor& args);

// Containers take "(NAME, value, ...)": NAME bare or quoted, each value a
// variable, a literal or a named constant. que/stack/pool(NAME, values...)
// declare one with its first elements; enque/push(NAME, values...) append;
// deque(NAME) takes the first element into "reg", pop(NAME) the last.
void CmdQue(Engine& engine, ExecContext& ctx, Cursor& args);
void CmdStack(Engine& engine, ExecContext& ctx, Cursor& args);
void CmdPool(Engine& engine, ExecContext& ctx, Cursor& args);
void CmdEnque(Engine& engine, ExecContext& ctx, Cursor& args);
void CmdPush(Engine& engine, ExecContext& ctx, Cursor& args);
void CmdDeque(Engine& engine, ExecContext& ctx, Cursor& args);
void CmdPop(Engine& engine, ExecContext& ctx, Cursor& args);

}  // namespace tul
