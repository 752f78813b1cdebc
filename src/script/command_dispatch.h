// Keyword statements: the word is looked up in the command table, the frame-
// ending and screen keywords are noted, the arguments prepared by opcode, and
// the handler called; a word that is no command may name a macro.
#pragma once

#include <span>

#include <string_view>

#include "script/lexer.h"
#include "script/script_state.h"

namespace tul {

struct ScriptContext;

constexpr size_t kMaxKeyword = 31;

// Attaches a handler to the slot of a keyword ("bgoff" serves "cgoff" too);
// false when the keyword has no slot of its own.
bool AttachCommand(ScriptState& state, std::string_view keyword, CommandHandler handler);

// One row of a subsystem's command table: the keyword, its opcode (its slot
// in the keyword table), its handler and the form of its arguments
// (script/command_form.h), which the author's checker reads.
struct CommandRow {
  std::string_view keyword;
  int opcode;
  CommandHandler handler;
  const char* form = nullptr;
};

// Installs a subsystem's rows; false when a row's keyword is not the keyword
// of its opcode (that row is left out).
bool InstallCommandRows(ScriptState& state, std::span<const CommandRow> rows);

// Keywords whose statements end the frame's run of statements.
bool EndsFrame(std::string_view keyword);
// Keywords that change the screen, and those that present it.
bool ChangesScreen(std::string_view keyword);
bool PresentsScreen(std::string_view keyword);

// The keyword at the cursor (up to 31 letters, digits and '_'), consumed.
std::string_view ReadKeyword(Cursor& c);

// Runs a statement line beginning with a letter, digit or '_'.
void RunKeywordStatement(ScriptContext& engine, ExecContext& ctx, Cursor& c);

}  // namespace tul
