// The command table: 256 keyword slots, the opcode is the slot number. Slots
// without a command hold "dummy"; the last slot is empty and ends searches.
#pragma once

#include <array>
#include <string_view>

#include "script/script_state.h"

namespace tul {

extern const char* const COMMAND_KEYWORDS[kCommandSlots];

// Opcodes of the variable commands.
enum VariableOpcode : int {
  kCmdNop = 0, kCmdDebug, kCmdDef, kCmdVar, kCmdArray, kCmdQue, kCmdStack, kCmdPool, kCmdEnque,
  kCmdDeque, kCmdPush, kCmdPop, kCmdPick, kCmdInsp, kCmdDelp, kCmdSwap, kCmdGlobal,
};

// Commands from this opcode on take an argument list read into ArgSlots.
constexpr int kFirstArgListOpcode = 128;

// Opcode of a keyword, or -1.
int FindCommand(std::string_view keyword);

// Gives every command that has an effect a handler that says, once per run in
// a debug message, that the effect is not built yet; the installers of the
// built commands replace them. Keywords that do nothing by definition stay empty.
void InstallNotBuiltCommands(std::array<CommandHandler, kCommandSlots>& table);

// Installs the handlers of the variable commands; false when a row is wrong.
bool InstallVariableCommands(ScriptState& state);

}  // namespace tul
