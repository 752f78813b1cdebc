/*
 * Runs the '^' statements: jumps, calls, branches, switches and loops. No block structure is
 * stored; the end of a block is found by scanning the lines forward, and control moves by setting
 * the line and node of an execution context. Execution goes on with the line after the one set, so
 * jumps aim at a label or block word, not at the line behind it. Calls and open loops share one
 * call stack, told apart by entry names, and state.marker notes the latest jump or block position.
 * ReadControlForm reads the same syntax without jumping.
 */
#include "script/control_flow.h"

#include <charconv>
#include <optional>
#include <string>

#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/loader.h"
#include "script/messages.h"
#include "script/variables.h"
#include "script/script_context.h"

namespace tul {

// Indexed by the kCw constants, so the order must match them; the empty last entry ends searches.
const char* const CONTROL_WORDS[24] = {
    "jp",  "go",   "jsb", "gsb",  "ret", "if",   "elif", "else", "endi",  "sw",    "case", "df",
    "ends", "wh",  "cont", "brk", "endw", "for", "endf", "do",   "untl", "macro", "endm", "",
};

// Only the six words that open a block have a closing word. BlockSkip and ReportUnclosedBlock must
// be given one of these: with -1 as the closing word, the first ordinary line would count as the
// end of the block.
int ClosingWord(int opening) {
  switch (opening) {
    case kCwIf: return kCwEndi;
    case kCwSw: return kCwEnds;
    case kCwWh: return kCwEndw;
    case kCwFor: return kCwEndf;
    case kCwDo: return kCwUntl;
    case kCwMacro: return kCwEndm;
    default: return -1;
  }
}

namespace {

// An ordinary line gives -1, the same answer as an unknown word after '^', so scans pass over
// both.
int LineWord(const ScriptNode& node) {
  if (node.text.empty() || node.text[0] != '^') return -1;
  Cursor c{node.text};
  return ReadControlWord(c);
}

// The line number goes up even past the last node, so a caller tests the node to see whether a
// line exists.
LinePos NextLine(LinePos p) { return {p.node ? p.node->next : nullptr, p.line + 1}; }

// Numbered("^if", 12) gives "^if12", the form in which block positions are kept in the marker.
std::string Numbered(std::string_view prefix, int32_t line) { return std::string(prefix) + std::to_string(line); }

void ReportUnclosedBlock(ScriptContext& engine, int opening) {
  ShowScriptMessage(engine, Caption::kScriptError, "^%s に対応する ^%s が見つかりません。",
                    {CONTROL_WORDS[opening], CONTROL_WORDS[ClosingWord(opening)]});
}

void ReportMissingLabel(ScriptContext& engine, std::string_view label) {
  ShowScriptMessage(engine, Caption::kScriptError, "「 %s 」ラベルは存在しません。", {label});
}

// Skips the '(' after a control word.
void OpenParen(Cursor& c) {
  c.SkipBlanks();
  // The parenthesis is skipped when present, and its absence is not reported here.
  if (c.Peek() == '(') c.Skip();
  c.SkipBlanks();
}

LinePos Here(ExecContext& ctx) { return {ctx.node, ctx.line}; }

// A jump target: a name, a quoted name, or '$' and a string variable holding it.
std::string ReadTargetText(ScriptContext& engine, ExecContext& ctx, Cursor& c) {
  if (c.Peek() == '"') {
    c.Skip();
    return ReadStringLiteral(engine, c);
  }
  if (c.Peek() != '$') return ReadIdentifier(engine, c);
  c.Skip();
  std::string name = ReadIdentifier(engine, c);
  // The variable must exist and hold a string. Otherwise the message is shown and the target is
  // empty, which a section jump then rejects as malformed.
  ScriptNode* var = FindScoped(engine.script, ctx, name);
  if (!var || var->kind != kKindString) {
    ReportMissingVariable(engine, '$', name);
    return {};
  }
  return var->text;
}

// "A.B" is label B of file A, "A" alone means label START of A, and ".B" leaves the file empty,
// meaning the current one. "", "A." and a part longer than kPositionNameBytes give nothing.
std::optional<SectionTarget> SplitSectionTarget(std::string_view text) {
  SectionTarget t;
  size_t dot = text.find('.');
  t.file = text.substr(0, dot);
  t.label = dot == std::string_view::npos ? "START" : text.substr(dot + 1);
  if ((t.file.empty() && dot == std::string_view::npos) || t.label.empty()) return std::nullopt;
  if (t.file.size() > kPositionNameBytes || t.label.size() > kPositionNameBytes) return std::nullopt;
  return t;
}

// FILE, FILE.LABEL or .LABEL; nothing (after the message) when malformed.
std::optional<SectionTarget> ReadSectionTarget(ScriptContext& engine, ExecContext& ctx, Cursor& c, int word) {
  OpenParen(c);
  std::string text;
  // A quoted or variable target is taken as one text and split at its first dot afterwards; a bare
  // one is read name by name around the dot.
  if (c.Peek() == '$' || c.Peek() == '"') {
    text = ReadTargetText(engine, ctx, c);
  } else {
    if (c.Peek() != '.') text = ReadIdentifier(engine, c);
    if (c.Peek() == '.') {
      c.Skip();
      text += '.';
      text += ReadIdentifier(engine, c);
    }
    // Anything but ')' after a bare target clears the text, so the split below fails and the error
    // message appears.
    if (c.Peek() != ')') text.clear();
  }
  std::optional<SectionTarget> t = SplitSectionTarget(text);
  if (!t) {
    ShowScriptMessage(engine, Caption::kScriptError, "^%s のジャンプ先指定が間違っています。", {CONTROL_WORDS[word]});
  }
  return t;
}

// The line of a local label of the current section, after the message when absent.
std::optional<int32_t> LocalLabelLine(ScriptContext& engine, ExecContext& ctx, Cursor& c, std::string& label) {
  OpenParen(c);
  label = ReadTargetText(engine, ctx, c);
  // A label's node holds its line number as an integer; the line is checked too, so callers get a
  // number that can be jumped to. `label` is filled in even on failure.
  ScriptNode* node = engine.script.local_labels.Find(label);
  if (!node || !FindLine(engine.script, node->Int())) {
    ReportMissingLabel(engine, label);
    return std::nullopt;
  }
  return node->Int();
}

// Calls and jumps move the file position of the top-level context; a macro
// running them goes on with its body and returns at its end.
ExecContext& FileContext(ScriptState& state) { return state.top; }

// False (after the message) when the call stack is full; the statement is ignored.
bool RoomForCall(ScriptContext& engine, std::string_view word) {
  // Open loops sit on the same stack, so they count towards this limit as well.
  if (engine.script.call_stack.Size() < kMaxCallDepth) return true;
  ShowScriptMessage(engine, Caption::kDebug, "^%s の呼び出しが深すぎます。", {std::string(word)});
  return false;
}

void CutBackToInnermostCall(ScriptState& state) {
  // Everything above the nearest ^gsb is dropped, including loops and ^jsb calls; without a ^gsb
  // the stack goes back to its "top" entry. After a ^jp inside a ^jsb routine, ^ret therefore
  // returns from the enclosing ^gsb.
  if (!state.call_stack.CutBackTo("gsb")) CutCallStackToTop(state);
}

// Enters a section; false (after the message) when a label of the current file is missing.
bool EnterSection(ScriptContext& engine, const SectionTarget& t) {
  ScriptState& state = engine.script;
  if (!t.file.empty()) {
    EnterFile(engine, t.file, t.label);
    // Steps back one line from where EnterFile put the context, so that the normal advance lands
    // on that line instead of passing it.
    GoToLine(state.top, LineOf(state, state.top, state.top.line - 1));
    RecordReadMark(engine);
    return true;
  }
  ScriptNode* label = state.section_labels.Find(t.label);
  // Tested before anything is changed, so a missing label leaves the position, the local labels
  // and the marker as they were.
  if (!label || !FindLine(state, label->Int())) {
    ReportMissingLabel(engine, t.label);
    return false;
  }
  GoToLine(state.top, LineOf(state, state.top, label->Int()));
  // Local labels belong to a section, so they are rebuilt from the line after the new section's
  // label; ^jp and ^jsb look names up in this list.
  BuildLocalLabels(state, label->Int() + 1);
  state.section_label = t.label;
  state.marker.clear();
  return true;
}

void RunJp(ScriptContext& engine, ExecContext& ctx, Cursor& c) {
  std::string label;
  std::optional<int32_t> line = LocalLabelLine(engine, ctx, c, label);
  // The message has been shown by now, and execution simply goes on with the next line.
  if (!line) return;
  ScriptState& state = engine.script;
  ExecContext& top = FileContext(state);
  GoToLine(top, LineOf(state, top, *line));
  state.marker = BoundedField(label, kPositionNameBytes);
  CutBackToInnermostCall(state);
}

void RunJsb(ScriptContext& engine, ExecContext& ctx, Cursor& c) {
  std::string label;
  std::optional<int32_t> line = LocalLabelLine(engine, ctx, c, label);
  if (!line || !RoomForCall(engine, "jsb")) return;
  ScriptState& state = engine.script;
  ExecContext& top = FileContext(state);
  // A ^jsb frame has two parts, the section label and the calling line. RunRet tells frames apart
  // by name and checks the number of parts, so a change here must be made there too.
  NodeList& frame = state.call_stack.Append("jsb", kKindList).MakeList();
  frame.Append("jsb", kKindString).SetText(state.section_label);
  // This is the line of the call itself. It has to be read before GoToLine moves the context.
  frame.Append("jsb", kKindInt).SetInt(top.line);
  GoToLine(top, LineOf(state, top, *line));
  state.marker = BoundedField(label, kPositionNameBytes);
}

void RunGoOrGsb(ScriptContext& engine, ExecContext& ctx, Cursor& c, int word) {
  std::optional<SectionTarget> t = ReadSectionTarget(engine, ctx, c, word);
  if (!t || (word == kCwGsb && !RoomForCall(engine, "gsb"))) return;
  ScriptState& state = engine.script;
  // Copied before EnterSection replaces them all; a ^gsb frame must describe the place of the
  // call.
  const int32_t line = FileContext(state).line;
  const std::string file = state.file_name, label = state.section_label, marker = state.marker;
  // The frame is pushed after the section has been entered, so a failed ^gsb leaves nothing on the
  // stack for a later ^ret to find.
  if (!EnterSection(engine, *t)) return;
  if (word == kCwGo) {
    // ^go does not come back, so all pending calls and loops are dropped.
    CutCallStackToTop(state);
    return;
  }
  // RunRet reads these four parts by position: file, section label, line, marker.
  NodeList& frame = state.call_stack.Append("gsb", kKindList).MakeList();
  frame.Append("gsb", kKindString).SetText(file);
  frame.Append("gsb", kKindString).SetText(label);
  frame.Append("gsb", kKindInt).SetInt(line);
  frame.Append("gsb", kKindString).SetText(marker);
}

// The call frame nearest to the tail, or null.
ScriptNode* InnermostCall(NodeList& stack) {
  // Searches from the newest entry and passes over loop entries, since ^ret may be issued inside a
  // ^wh.
  for (ScriptNode* n = stack.Tail(); n; n = n->previous) {
    if (n->name == "gsb" || n->name == "jsb") return n;
  }
  return nullptr;
}

void ReturnToLine(ScriptContext& engine, int32_t line) {
  ScriptState& state = engine.script;
  // The target is the line of the call, already executed, so the script resumes on the line after
  // it. When the file no longer has that line there is nowhere to go on, and the script is halted.
  LinePos pos = LineOf(state, state.top, line);
  if (!pos.node) {
    ShowScriptMessage(engine, Caption::kScriptError, "^ret の戻り先 %d 行目が存在しません。\n        スクリプトの実行を終了します。",
                      {std::to_string(line)});
    HaltScript(engine);
    return;
  }
  GoToLine(state.top, pos);
}

void RunRet(ScriptContext& engine) {
  ScriptState& state = engine.script;
  ScriptNode* frame = InnermostCall(state.call_stack);
  if (!frame) {
    ShowScriptMessage(engine, Caption::kDebug,
                      "^gsb / ^jsb のない ^ret が発行されました。\n        スクリプトの実行を終了します。", {});
    HaltScript(engine);
    return;
  }
  FileContext(state);
  const bool is_gsb = frame->name == "gsb";
  // Drops the loops that the routine left open. The frame is the nearest entry of its name, so it
  // stays on the stack and can still be read.
  state.call_stack.CutBackTo(frame->name);
  std::vector<const ScriptNode*> parts;
  if (frame->children) {
    for (ScriptNode* n = frame->children->Head(); n; n = n->next) parts.push_back(n);
  }
  if (is_gsb && parts.size() == 4) {
    // The parts live in the frame's nodes, so they are copied out before Remove.
    std::string file = parts[0]->text, label = parts[1]->text, marker = parts[3]->text;
    int32_t line = parts[2]->Int();
    state.call_stack.Remove(frame);
    // The caller's file and section are entered first, because the line number has a meaning only
    // within that file. The saved marker is put back afterwards.
    EnterFile(engine, file, label);
    state.marker = marker;
    RecordReadMark(engine);
    ReturnToLine(engine, line);
  } else if (!is_gsb && parts.size() == 2) {
    int32_t line = parts[1]->Int();
    // A ^jsb stays within its section, so there is no file to enter again and only the line is
    // needed.
    state.call_stack.Remove(frame);
    state.marker.clear();
    ReturnToLine(engine, line);
  } else {
    state.call_stack.Remove(frame);  // a frame of another shape (a damaged save): dropped
  }
}

// Scans for the branch of a false ^if; `from` is the line after the ^if or ^elif.
void SkipToBranch(ScriptContext& engine, ExecContext& ctx, LinePos from) {
  ScriptState& state = engine.script;
  for (;;) {
    int word = -1;
    // Stops at this block's own ^elif, ^else or ^endi; those of nested ^if blocks are stepped
    // over.
    LinePos stop = BlockSkip(from, kCwIf, true, &word);
    if (!stop.node) {
      ReportUnclosedBlock(engine, kCwIf);
      return;
    }
    state.marker = Numbered("^if", stop.line);
    if (word == kCwElif) {
      Cursor c{stop.node->text};
      ReadControlWord(c);
      OpenParen(c);
      if (!EvalCondition(engine, c)) {
        from = NextLine(stop);
        continue;
      }
    }
    // The context is put on the branch word without running it. If it were run, LeaveBranch would
    // jump over the branch just chosen.
    GoToLine(ctx, stop);
    return;
  }
}

// ^elif, ^else, ^case, ^df at the end of a taken branch: on to the block's end.
void LeaveBranch(ScriptContext& engine, ExecContext& ctx, ControlWord opening, std::string_view marker) {
  // Meeting one of these words in normal flow means the branch above it has finished. The scan
  // does not stop at further branches, so it goes straight to the closing word.
  LinePos end = BlockSkip(NextLine(Here(ctx)), opening, false);
  if (!end.node) {
    ReportUnclosedBlock(engine, opening);
    return;
  }
  GoToLine(ctx, end);
  engine.script.marker = Numbered(marker, end.line);
}

// The switched variable's value, copied once; `text` tells which of the two fields the cases are
// compared with.
struct SwitchSubject {
  bool text = false;
  std::string value;
  int32_t number = 0;
};

bool CaseMatches(ScriptContext& engine, const ScriptNode& line, const SwitchSubject& s) {
  Cursor c{line.text};
  ReadControlWord(c);
  OpenParen(c);
  if (s.text) {
    // A string is compared with quoted cases only, so an unquoted case is passed over.
    if (c.Peek() != '"') return false;
    c.Skip();
    return ReadStringLiteral(engine, c) == s.value;
  }
  return NumberValue(ReadNumber(c)) == s.number;
}

void RunSw(ScriptContext& engine, ExecContext& ctx, Cursor& c) {
  ScriptState& state = engine.script;
  OpenParen(c);
  char sigil = c.Peek();
  if (sigil != '$' && sigil != '%') return;
  c.Skip();
  std::string name = ReadIdentifier(engine, c);
  ScriptNode* var = FindScoped(state, ctx, name);
  SwitchSubject s;
  s.text = sigil == '$';
  // A variable of the wrong kind is treated like a missing one: '$' needs a string and '%' an
  // integer.
  if (!var || var->kind != (s.text ? kKindString : kKindInt)) {
    ReportMissingVariable(engine, sigil, name);
    return;
  }
  s.value = var->text;
  s.number = var->Int();
  state.marker = Numbered("^sw", ctx.line);
  for (LinePos p = NextLine(Here(ctx)); p.node; p = NextLine(p)) {
    int word = LineWord(*p.node);
    if (word == kCwSw) {
      // A nested ^sw is jumped over as a whole so that its cases are not tested against this
      // subject. `p` then rests on the inner ^ends, and the loop moves past it.
      p = BlockSkip(NextLine(p), kCwSw, false);
      if (!p.node) break;
      continue;
    }
    // Lines are tried from top to bottom and the first hit wins. ^df is taken as soon as it is
    // met, so cases written below it are not tested, and ^ends means that nothing matched.
    if (word == kCwEnds || word == kCwDf || (word == kCwCase && CaseMatches(engine, *p.node, s))) {
      GoToLine(ctx, p);
      state.marker = Numbered("^sw", p.line);
      return;
    }
  }
  ReportUnclosedBlock(engine, kCwSw);
}

bool EvalLoopCondition(ScriptContext& engine, const ScriptNode& wh_line) {
  Cursor c{wh_line.text};
  c.Skip(4);  // "^wh("
  return EvalCondition(engine, c) != 0;
}

// Leaves a loop: on to the line of its matching ^endw.
void ExitLoop(ScriptContext& engine, ExecContext& ctx, LinePos from) {
  // `from` must lie after the loop's own ^wh line; starting on that line would count it as a
  // nested loop. The context ends on the ^endw, which is passed without being run.
  LinePos end = BlockSkip(from, kCwWh, false);
  if (!end.node) {
    ReportUnclosedBlock(engine, kCwWh);
    return;
  }
  GoToLine(ctx, end);
}

void RunWh(ScriptContext& engine, ExecContext& ctx, Cursor& c) {
  OpenParen(c);
  if (EvalCondition(engine, c)) {
    // The entry holds the line of the ^wh, where the loop end finds the condition again. A loop
    // whose condition is false at the start pushes nothing.
    engine.script.call_stack.Append("wh", kKindInt).SetInt(ctx.line);
  } else {
    ExitLoop(engine, ctx, NextLine(Here(ctx)));
  }
}

// The innermost loop frame after cutting back to it, or null after the message.
ScriptNode* InnermostLoop(ScriptContext& engine, int word) {
  // Cutting back discards whatever was stacked above the loop; the loop's own entry stays, and the
  // caller decides whether to remove it.
  ScriptNode* frame = engine.script.call_stack.CutBackTo("wh");
  if (!frame) ShowScriptMessage(engine, Caption::kScriptError, "^wh のない ^%s が発行されました。", {CONTROL_WORDS[word]});
  return frame;
}

void RunLoopEnd(ScriptContext& engine, ExecContext& ctx, int word) {
  ScriptState& state = engine.script;
  ScriptNode* frame = InnermostLoop(engine, word);
  if (!frame) return;
  LinePos here = Here(ctx);
  LinePos wh = LineOf(state, ctx, frame->Int());
  if (!wh.node) {
    state.call_stack.Remove(frame);
    ReportUnclosedBlock(engine, kCwWh);
    return;
  }
  if (word == kCwBrk) {
    // ^brk leaves without testing the condition, so the entry goes first and the scan then looks
    // for the end of the loop.
    state.call_stack.Remove(frame);
    ExitLoop(engine, ctx, NextLine(here));
    return;
  }
  if (EvalLoopCondition(engine, *wh.node)) {
    // The entry stays, and the context goes to the ^wh line without running it; running it would
    // push a second entry for the same loop.
    GoToLine(ctx, wh);
    return;
  }
  state.call_stack.Remove(frame);
  if (word == kCwCont) ExitLoop(engine, ctx, NextLine(wh));
}

}  // namespace

// Leaves the cursor right after the word, where OpenParen expects it.
int ReadControlWord(Cursor& c) {
  if (c.Peek() == '^') c.Skip();
  size_t start = c.pos;
  while (IsAsciiAlnum(c.Byte()) || c.Peek() == '_') c.Skip();
  return FindKeyword(CONTROL_WORDS, c.text.substr(start, c.pos - start));
}

LinePos BlockSkip(LinePos from, ControlWord opening, bool stop_at_else, int* word) {
  const int closing = ClosingWord(opening);
  int depth = 0;
  for (LinePos p = from; p.node; p = NextLine(p)) {
    int w = LineWord(*p.node);
    if (w == opening) {
      ++depth;
    } else if (w == closing) {
      if (depth == 0) {
        if (word) *word = w;
        return p;
      }
      --depth;
    } else if (depth == 0 && stop_at_else && opening == kCwIf && (w == kCwElse || w == kCwElif)) {
      if (word) *word = w;
      return p;
    }
  }
  return {nullptr, 0};
}

// Gives an empty position when a macro body lacks the line; at top level the number is kept and
// the node tells whether the line exists.
LinePos LineOf(ScriptState& state, ExecContext& ctx, int32_t n) {
  if (ctx.top_level) return {FindLine(state, n), n};
  // A macro body is walked from the current line; its lines are numbered in order.
  LinePos p{ctx.node, ctx.line};
  while (p.node && p.line < n) p = NextLine(p);
  while (p.node && p.line > n) p = {p.node->previous, p.line - 1};
  return p.line == n ? p : LinePos{};
}

void GoToLine(ExecContext& ctx, LinePos pos) {
  ctx.line = pos.line;
  ctx.node = pos.node;
  // The next line has to be read from its start, not from the column where the jump was written.
  ctx.cursor = 0;
}

void CutCallStackToTop(ScriptState& state) {
  // Adds the "top" entry when there is none, so the stack holds one afterwards in either case.
  if (!state.call_stack.CutBackTo("top")) state.call_stack.Append("top", kKindInt);
}

// Reads a statement's arguments without jumping or touching the call stack. Conditions are still
// evaluated and variables looked up, so that their messages appear.
ControlForm ReadControlForm(ScriptContext& engine, ExecContext& ctx, Cursor& c) {
  ControlForm f;
  f.word = ReadControlWord(c);
  switch (f.word) {
    case kCwJp:
    case kCwJsb:
      OpenParen(c);
      f.from_variable = c.Peek() == '$';
      f.local = ReadTargetText(engine, ctx, c);
      break;
    case kCwGo:
    case kCwGsb:
      OpenParen(c);
      f.from_variable = c.Peek() == '$';
      // A variable's text is only known in play: its declaration is what can be checked.
      if (f.from_variable) {
        ReadTargetText(engine, ctx, c);
      } else {
        f.section = ReadSectionTarget(engine, ctx, c, f.word);
      }
      return f;  // the reader has taken the ')'
    case kCwIf:
    case kCwElif:
    case kCwWh:
      OpenParen(c);
      EvalCondition(engine, c);
      break;
    case kCwSw: {
      OpenParen(c);
      const char sigil = c.Peek();
      if (sigil != '$' && sigil != '%') {
        NoteForAuthor(engine, "^sw takes a '$' or '%' variable");
        // Without a sigil there is no variable to read, so the checks on the closing ')' are
        // skipped as well.
        return f;
      }
      c.Skip();
      std::string name = ReadIdentifier(engine, c);
      ScriptNode* var = FindScoped(engine.script, ctx, name);
      // "reg" takes each result's kind: only play knows which it holds.
      if (!var || (var->kind != sigil && name != "reg")) ReportMissingVariable(engine, sigil, name);
      break;
    }
    case kCwCase:
      OpenParen(c);
      if (c.Peek() == '"') {
        c.Skip();
        ReadStringLiteral(engine, c);
      } else {
        ReadNumber(c);
      }
      break;
    default:
      return f;
  }
  // Shared end of the words that leave the switch by break: they must be closed by ')', and
  // whatever follows is passed to NoteRest.
  c.SkipBlanks();
  if (c.Peek() == ')') {
    c.Skip();
  } else {
    NoteForAuthor(engine, std::string("^") + CONTROL_WORDS[f.word] + " is not closed by ')'");
  }
  NoteRest(engine, c, std::string("^") + CONTROL_WORDS[f.word] + "(...)");
  return f;
}

void RunControlStatement(ScriptContext& engine, ExecContext& ctx, Cursor& c) {
  ScriptState& state = engine.script;
  int word = ReadControlWord(c);
  switch (word) {
    case kCwJp: RunJp(engine, ctx, c); break;
    case kCwGo:
    case kCwGsb: RunGoOrGsb(engine, ctx, c, word); break;
    case kCwJsb: RunJsb(engine, ctx, c); break;
    case kCwRet: RunRet(engine); break;
    case kCwIf:
      state.marker = Numbered("^if", ctx.line);
      OpenParen(c);
      // A true condition needs no jump: the branch is simply the next line, and its end is handled
      // when ^elif, ^else or ^endi is met.
      if (!EvalCondition(engine, c)) SkipToBranch(engine, ctx, NextLine(Here(ctx)));
      break;
    case kCwElif:
    case kCwElse: LeaveBranch(engine, ctx, kCwIf, "^if"); break;
    // The closing words ^endi and ^ends just note the position; there is no stack entry to remove,
    // unlike for a loop.
    case kCwEndi: state.marker = Numbered("^if", ctx.line); break;
    case kCwSw: RunSw(engine, ctx, c); break;
    case kCwCase:
    case kCwDf: LeaveBranch(engine, ctx, kCwSw, "^sw"); break;
    case kCwEnds: state.marker = Numbered("^sw", ctx.line); break;
    case kCwWh: RunWh(engine, ctx, c); break;
    case kCwCont:
    case kCwBrk:
    case kCwEndw: RunLoopEnd(engine, ctx, word); break;
    case kCwEndm:
      // Only a macro's own context is ended; at top level the word has no effect.
      if (!ctx.top_level) EndMacro(state, ctx);
      break;
    default: break;  // unknown words and the matching-only ones
  }
}

}  // namespace tul
