// Script state: lines, labels, macros, variables, constants, the argument
// slots, the running contexts and the call stack.
#pragma once

#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/diagnostics.h"
#include "script/script_node.h"

namespace tul {

struct ScriptContext;
struct Cursor;

// A typed value as argument lists and containers carry it: kind '%', '!',
// '$' or 0 (empty).
struct ScriptValue {
  char kind = 0;
  uint32_t cell = 0;
  std::string text;

  int32_t Int() const { return static_cast<int32_t>(cell); }
  float Float() const { return std::bit_cast<float>(cell); }
  void Clear() {
    kind = 0;
    cell = 0;
    text.clear();
  }
};

constexpr int kArgSlotCount = 10;
constexpr size_t kArgTextMax = 255;  // a slot holds at most 255 text bytes

// The argument slots filled by ReadArgList for the commands of opcode 128 and
// above; every such command overwrites them.
using ArgSlots = std::array<ScriptValue, kArgSlotCount>;

// One running sequence of lines: the top-level script or a macro body.
struct ExecContext {
  bool top_level = true;
  NodeList locals;            // a macro's own variables; the top level uses the globals
  int32_t line = 0;           // number of the line executed last
  ScriptNode* node = nullptr; // that line's node in the list being executed
  size_t page_start = 0;      // offsets into the text buffer of the message display
  size_t cursor = 0;
  std::unique_ptr<ExecContext> next;  // a deeper context (a running macro)
};

// Command handlers: `args` is the rest of the statement line after the
// keyword. Commands below opcode 128 parse it themselves; the others find
// their arguments in ArgSlots.
using CommandHandler = void (*)(ScriptContext& engine, ExecContext& ctx, Cursor& args);
constexpr int kCommandSlots = 256;

struct ScriptState {
  ScriptState();

  int mode = 0;  // script mode (command "mode")

  // The loaded file.
  NodeList lines;           // '$' nodes named "1", "2", ...
  std::vector<ScriptNode*> line_index;  // line number -> node of `lines` (0 unused); rebuilt with it
  std::vector<int32_t> physical_lines;  // line number -> the file's line where it begins
  std::string origin;       // CP932: where the loaded file was read ("txt/START.TXT")
  NodeList section_labels;  // '%': label -> line number
  NodeList local_labels;    // '%': labels of the section being executed
  NodeList macros;          // '*': the macro's lines "1", "2", ...; lives until shutdown

  // Variables.
  NodeList globals;     // "reg" first, then "dbg", "bgm", then the script's own
  NodeList constants;   // the built-in named constants
  NodeList persistent;  // values kept across play-throughs
  ArgSlots args;
  int arg_count = 0;  // items the last argument list gave

  // Statements are read for the authors' checker: their readers report as
  // always, but nothing is stored and values that only play knows stay quiet.
  bool checking = false;

  // Position of the top-level script.
  ExecContext top;
  NodeList call_stack;  // "top" first, then call and loop frames
  std::string file_name;
  std::string section_label;
  std::string marker;

  std::array<CommandHandler, kCommandSlots> commands{};
  std::array<const char*, kCommandSlots> forms{};  // each installed row's argument form, or null
  std::bitset<kCommandSlots> not_built_reported;  // commands that said so this run

};

// Empties the variables and fills "reg", "dbg", "bgm" and the named constants.
void ResetVariables(ScriptState& state);

// The node of line n of the loaded file, or null.
ScriptNode* FindLine(ScriptState& state, int32_t n);
// The file's line where line n of the loaded file begins, or 0.
int32_t PhysicalLine(const ScriptState& state, int32_t n);

}  // namespace tul
