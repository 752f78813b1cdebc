/*
 * Holds the keyword table and fills the handler slots that belong to it. A word's position in the
 * table is its opcode, so the table, the opcode constants and the handler array must stay in step.
 * InstallNotBuiltCommands writes its placeholders over whatever a slot holds, so it has to run
 * before the installers of real commands, such as InstallVariableCommands, which then replace the
 * placeholders one by one.
 */
#include "script/command_table.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "script/command_dispatch.h"
#include "script/messages.h"
#include "script/variable_commands.h"
#include "script/script_context.h"

namespace tul {

// Adding or removing an entry shifts the opcode of every word behind it; a new command should take
// the place of a "dummy". "title" stands at 128, kFirstArgListOpcode, so the words before it parse
// their own text and those from it on get an argument list.
const char* const COMMAND_KEYWORDS[kCommandSlots] = {
    "nop", "debug", "def", "var", "array", "que", "stack", "pool", "enque", "deque", "push", "pop",
    "pick", "insp", "delp", "swap", "global", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "title", "memo", "menu", "snap", "mode", "set",
    "layer", "msg", "exit", "pause", "wait", "call", "ret", "backtitle", "float", "fnt", "save",
    "load", "saveenable", "savedisable", "loadenable", "loaddisable", "skipenable", "skipdisable",
    "max", "min", "num", "str", "rand", "clrbacklog", "dummy", "wbl", "wnd", "btn", "spr", "ch",
    "bg", "anm", "ss", "gg", "bgm", "env", "se", "cv", "dummy", "dummy", "dummy", "dummy", "bgmon",
    "bgmoff", "envon", "envoff", "seon", "seoff", "cvon", "cvoff", "avi", "movie", "dummy", "dummy",
    "dummy", "dummy", "dummy", "dummy", "cls", "print", "slct", "fill", "mono", "ofs", "scroll",
    "move", "ef", "efex", "bout", "bin", "wout", "win", "dummy", "ud", "udwait", "readal", "dummy",
    "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy", "dummy",
    "dummy", "dummy", "dummy", "wndon", "wndoff", "chon", "choff", "bgon", "bgoff", "cgon", "cgoff",
    "ssset", "ssreset", "sson", "ssoff", "anmon", "anmoff", "anmenable", "anmdisable", "anmnum",
    "btnset", "btnreset", "btnon", "btnoff", "btnenable", "btndisable", "rbtn", "ggon", "ggoff",
    "raster", "bmp", "fall", "filter", "dummy", "",
};

int FindCommand(std::string_view keyword) { return FindKeyword(COMMAND_KEYWORDS, keyword); }

namespace {

// Keywords that are accepted and do nothing, by definition.
constexpr std::string_view kDoNothing[] = {
    "nop",    "pick",   "insp",   "delp",    "swap",   "menu",      "snap",       "set",    "layer",
    "msg",    "call",   "ret",    "save",    "load",   "anm",       "ss",         "bgm",    "env",
    "se",     "print",  "slct",   "ofs",     "scroll", "move",      "udwait",     "ssset",  "ssreset",
    "sson",   "ssoff",  "anmon",  "anmoff",  "anmenable", "anmdisable",
};

void ReportNotBuilt(ScriptContext& engine, size_t op) {
  // One bit per opcode: the first call sets it and shows the message, so a command inside a loop
  // does not repeat the notice.
  if (engine.script.not_built_reported.test(op)) return;
  engine.script.not_built_reported.set(op);
  ShowScriptMessage(engine, Caption::kDebug, "コマンド %s の効果はまだ作られていません（何もせずに進みます）。",
                    {COMMAND_KEYWORDS[op]});
}

// A handler is not told which opcode called it, so the number is built into the function itself as
// a template argument, giving one function per slot.
template <size_t Op>
void NotBuiltYet(ScriptContext& engine, ExecContext&, Cursor&) {
  ReportNotBuilt(engine, Op);
}

template <size_t... Ops>
constexpr std::array<CommandHandler, kCommandSlots> NotBuiltHandlers(std::index_sequence<Ops...>) {
  // The pack expands in order, so element i is NotBuiltYet<i> and the array can be indexed by
  // opcode.
  return {&NotBuiltYet<Ops>...};
}

}  // namespace

void InstallNotBuiltCommands(std::array<CommandHandler, kCommandSlots>& table) {
  // The table is computed at compile time; installing just copies pointers out of it.
  static constexpr auto kNotBuilt = NotBuiltHandlers(std::make_index_sequence<kCommandSlots>());
  for (size_t op = 0; op < table.size() && COMMAND_KEYWORDS[op]; ++op) {
    const std::string_view word = COMMAND_KEYWORDS[op];
    if (word.empty() || word == "dummy" ||
        std::find(std::begin(kDoNothing), std::end(kDoNothing), word) != std::end(kDoNothing)) {
      // A skipped slot is left as it was, not cleared. When the array starts out empty, such a
      // command runs silently, whereas a placeholder would report it.
      continue;
    }
    table[op] = kNotBuilt[op];
  }
}

bool InstallVariableCommands(ScriptState& state) {
  // "nop", "pick", "insp", "delp" and "swap" have opcodes but no row, as they are listed in
  // kDoNothing. The "=" rows declare variables and the "-" rows just read their own text.
  static constexpr CommandRow kRows[] = {
      {"debug", kCmdDebug, CmdDebug, "-"}, {"def", kCmdDef, CmdDef, "="},       {"var", kCmdVar, CmdVar, "="},
      {"array", kCmdArray, CmdArray, "-"}, {"que", kCmdQue, CmdQue, "="},       {"stack", kCmdStack, CmdStack, "="},
      {"pool", kCmdPool, CmdPool, "="},    {"enque", kCmdEnque, CmdEnque, "-"}, {"deque", kCmdDeque, CmdDeque, "-"},
      {"push", kCmdPush, CmdPush, "-"},    {"pop", kCmdPop, CmdPop, "-"},       {"global", kCmdGlobal, CmdGlobal, "-"},
  };
  // Each keyword is checked against its opcode here, so a shifted table shows up as a false
  // result.
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
