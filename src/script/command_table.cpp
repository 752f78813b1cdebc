#include "script/command_table.h"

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

void InstallVariableCommands(std::array<CommandHandler, kCommandSlots>& table) {
  table[kCmdDebug] = CmdDebug;
  table[kCmdDef] = CmdDef;
  table[kCmdVar] = CmdVar;
  table[kCmdArray] = CmdArray;
  table[kCmdQue] = CmdQue;
  table[kCmdStack] = CmdStack;
  table[kCmdPool] = CmdPool;
  table[kCmdEnque] = CmdEnque;
  table[kCmdDeque] = CmdDeque;
  table[kCmdPush] = CmdPush;
  table[kCmdPop] = CmdPop;
  table[kCmdGlobal] = CmdGlobal;
}

}  // namespace tul
