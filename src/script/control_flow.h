// Statements beginning with '^': jumps, calls and returns, conditional
// blocks, switches and loops. Blocks are matched at run time by scanning the
// lines forward; calls and loops are frames of the call stack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/lexer.h"
#include "script/script_state.h"

namespace tul {

struct ScriptContext;

// Caption of the messages about jump targets and blocks.

// The control words, looked up by index after the '^'; an empty entry ends the
// table. Words from index 17 on take part in block matching only.
extern const char* const CONTROL_WORDS[24];
enum ControlWord : int {
  kCwJp = 0, kCwGo, kCwJsb, kCwGsb, kCwRet, kCwIf, kCwElif, kCwElse, kCwEndi, kCwSw, kCwCase, kCwDf,
  kCwEnds, kCwWh, kCwCont, kCwBrk, kCwEndw, kCwFor, kCwEndf, kCwDo, kCwUntl, kCwMacro, kCwEndm,
  kCwExecutable = kCwFor,  // words below this index act when executed
};

// The closing word of a block's opening word (if/endi, sw/ends, wh/endw,
// for/endf, do/untl, macro/endm), or -1.
int ClosingWord(int opening);

// The control word of a line beginning with '^' (the cursor is left after
// it), or -1.
int ReadControlWord(Cursor& c);

// A line of the context's own list, found by walking from a node of known number.
struct LinePos {
  ScriptNode* node = nullptr;
  int32_t line = 0;
};

// Searches from `from` (inclusive) for the closing word of the block that
// `opening` opens, passing over nested blocks of the same pair. With
// stop_at_else an if block also ends at a same-level "else" or "elif".
// `word` receives the word found; the answer has no node when the lines ran out.
LinePos BlockSkip(LinePos from, ControlWord opening, bool stop_at_else, int* word = nullptr);

// Sets the context's position: the next statement is line n + 1.
void GoToLine(ExecContext& ctx, LinePos pos);
// Line n of the context's own list (the loaded file, or the macro body).
LinePos LineOf(ScriptState& state, ExecContext& ctx, int32_t n);

// A ^jsb or ^gsb that would make the call stack deeper than this is refused
// with a message: a call that calls itself without a wait would otherwise grow
// it without end within one frame.
inline constexpr size_t kMaxCallDepth = 1024;

// Frees the call frames above "top".
void CutCallStackToTop(ScriptState& state);

struct SectionTarget {
  std::string file;  // empty: the current file
  std::string label;
};

// A '^' statement as its readers take it, without acting on it: the word (-1
// when unknown), the target of a jump or call, and the messages of its
// condition or target. The authors' checker reads statements this way.
struct ControlForm {
  int word = -1;
  std::optional<SectionTarget> section;  // ^go, ^gsb (nothing when malformed)
  std::string local;                     // ^jp, ^jsb: the local label
  bool from_variable = false;            // the target is a '$' variable's text
};
ControlForm ReadControlForm(ScriptContext& engine, ExecContext& ctx, Cursor& c);

// Runs a statement line beginning with '^' (the cursor stands on the '^').
void RunControlStatement(ScriptContext& engine, ExecContext& ctx, Cursor& c);

}  // namespace tul
