#include "script/command_table.h"

#include "script/command_dispatch.h"

#include "script/variable_commands.h"

namespace tul {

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

bool InstallVariableCommands(ScriptState& state) {
  static constexpr CommandRow kRows[] = {
      {"debug", kCmdDebug, CmdDebug}, {"def", kCmdDef, CmdDef},       {"var", kCmdVar, CmdVar},
      {"array", kCmdArray, CmdArray}, {"que", kCmdQue, CmdQue},       {"stack", kCmdStack, CmdStack},
      {"pool", kCmdPool, CmdPool},    {"enque", kCmdEnque, CmdEnque}, {"deque", kCmdDeque, CmdDeque},
      {"push", kCmdPush, CmdPush},    {"pop", kCmdPop, CmdPop},       {"global", kCmdGlobal, CmdGlobal},
  };
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
