/*
 * Builds the script's starting state and answers lookups by line number. The constructor turns on
 * the name indexes, fills the variables through ResetVariables, lays the bottom frame of the call
 * stack and installs commands. The shared do-nothing presenter and sound give a ScriptContext
 * valid targets until start-up binds real ones.
 */
#include "script/script_state.h"

#include "script/script_context.h"

#include "script/command_table.h"

namespace tul {

namespace {

struct NamedConstant {
  const char* name;
  int32_t value;
};

constexpr NamedConstant kConstants[] = {
    {"ALL", -1},       {"NUM", 0},        {"SIZE", 1},       {"POS", 2},        {"TRANS", 3},
    {"MEMBER", 3},     {"SYS", 4},        {"TXT", 4},        {"MAX", 4},        {"ADD", 5},
    {"CEL", 5},        {"DIR", 5},        {"PNT", 6},        {"FRM", 6},        {"COLOR", 6},
    {"FP", 7},         {"VALUE", 7},      {"PP", 8},         {"PER", 8},        {"BTN", 9},
    {"MOD", 10},       {"BL_BCK", 0},     {"BL_FWD", 1},     {"BL_TOP", 2},     {"BL_BTM", 3},
    {"BL_EXT", 4},     {"OL_CUTIN", 0},   {"OL_RGB", 1},     {"OL_MASK", 2},    {"OL_BL", 10},
    {"OL_BR", 11},     {"OL_BT", 12},     {"OL_BB", 13},     {"OL_WL", 15},     {"OL_WR", 16},
    {"OL_WT", 17},     {"OL_WB", 18},     {"EF_L2R", 1},     {"EF_R2L", 2},     {"EF_T2B", 3},
    {"EF_B2T", 4},     {"EF_SLR", 11},    {"EF_STB", 12},    {"EF_RLR", 16},    {"EF_RRL", 17},
    {"LEFT", 65520},   {"CENTER", 65521}, {"RIGHT", 65522},  {"NON", 65523},
};

}  // namespace

void ResetVariables(ScriptState& state) {
  // Persistent values and the call stack are left alone; "reg" is appended first because the list
  // of globals keeps it at the head.
  state.globals.Clear();
  state.globals.Append("reg", kKindString);
  state.globals.Append("dbg", kKindInt);
  state.globals.Append("bgm", kKindString);
  state.constants.Clear();
  for (const NamedConstant& c : kConstants) state.constants.Append(c.name, kKindInt).SetInt(c.value);
}

ScriptState::ScriptState() {
  // Searched at every statement and grown by the script (200,000 declarations
  // took minutes with a walk per declaration).
  globals.IndexByName();
  constants.IndexByName();
  persistent.IndexByName();
  ResetVariables(*this);
  call_stack.Append("top", kKindInt);
  InstallNotBuiltCommands(commands);
  InstallVariableCommands(*this);
}

ScriptNode* FindLine(ScriptState& state, int32_t n) {
  // The sign is tested before the cast, which would turn -1 into a huge index. Slot 0 is unused:
  // with four slots, 1 to 3 are valid.
  if (n <= 0 || static_cast<size_t>(n) >= state.line_index.size()) return nullptr;
  return state.line_index[static_cast<size_t>(n)];
}

int32_t PhysicalLine(const ScriptState& state, int32_t n) {
  // 0 is also what ShowScriptMessage takes for an unknown line.
  if (n <= 0 || static_cast<size_t>(n) >= state.physical_lines.size()) return 0;
  return state.physical_lines[static_cast<size_t>(n)];
}

ScriptPresenter& NoScriptPresenter() {
  static ScriptPresenter none;
  return none;
}

ScriptSound& NoScriptSound() {
  static ScriptSound none;
  return none;
}

}  // namespace tul
