/*
 * Runs the script one statement at a time. RunScriptPhase picks the work by engine.phase:
 * InitEngineData enters the START file and leaves the scene reset pending, SceneReset hands over
 * to the running phase, and there ScriptStep deals with waits and passes the deepest context to
 * RunStatement. That advances one line, updates the read mark and dispatches on the line's first
 * byte. text.wait_state is the gate: ScriptStep starts a statement just when it is PND_NONE. Macro
 * bodies form a chain of contexts hanging from state.top, each owned by the one before.
 */
#include "script/interpreter.h"

#include <algorithm>

#include "persistence/read_marks_file.h"
#include "persistence/system_file.h"
#include "script/command_dispatch.h"
#include "script/control_flow.h"
#include "script/expressions.h"
#include "script/lexer.h"
#include "script/loader.h"
#include "script/messages.h"
#include "script/script_files.h"
#include "script/system_commands.h"
#include "script/text_line.h"
#include "script/variables.h"
#include "script/script_context.h"

namespace tul {
namespace {

// The break is stored as two characters, a backslash and an n, hence the 2 in the size test. When
// pending_log is full only that log misses it; the backlog entry and the window's new line still
// happen.
void RunEmptyLine(ScriptContext& engine) {
  TextHandover& t = engine.text;
  if (engine.script.mode != 2 || t.pending_log.empty() || t.window_redraw_requested) return;
  engine.presenter->AddBacklogEntry("\\n");
  if (t.pending_log.size() + 2 < kTextBufferBytes) t.pending_log += "\\n";
  if (MessageWindow* w = t.CurrentWindow()) NewTextLine(*w, t.font);
}

void RunLabelLine(ScriptState& state, std::string_view text) {
  if (text.size() >= 2 && text[1] == ':') return;  // a section label
  // The new marker counts for read marks from the next statement on; RunStatement has already
  // recorded the label line itself under the old one.
  state.marker = BoundedField(text.substr(1), kPositionNameBytes);
}

// Runs the line at the context's current node.
void ExecuteLine(ScriptContext& engine, ExecContext& ctx) {
  Cursor c{ctx.node->text};
  switch (KindOfLine(ctx.node->text)) {
    case LineKind::kEmpty: RunEmptyLine(engine); break;
    case LineKind::kText: RunTextLine(engine, ctx); break;
    case LineKind::kStringAssignment: RunStringAssignment(engine, ctx, c); break;
    case LineKind::kIntAssignment: RunIntAssignment(engine, ctx, c); break;
    case LineKind::kChoice: RunChoiceLine(engine, ctx); break;
    case LineKind::kLabel: RunLabelLine(engine.script, ctx.node->text); break;
    case LineKind::kControl: RunControlStatement(engine, ctx, c); break;
    case LineKind::kKeyword: RunKeywordStatement(engine, ctx, c); break;
    case LineKind::kNoEffect: break;
  }
}

// Whether a key is "file,section,marker" of the current position, without building it.
bool IsKeyOf(std::string_view key, const ScriptState& s) {
  // The 2 is for the commas. With a, b and c the size is 5 and the commas must stand at 1 and 3.
  // Testing the size first keeps the later indexes within the key.
  const size_t size = s.file_name.size() + s.section_label.size() + s.marker.size() + 2;
  return key.size() == size && key.substr(0, s.file_name.size()) == s.file_name &&
         key[s.file_name.size()] == ',' && key.substr(s.file_name.size() + 1, s.section_label.size()) == s.section_label &&
         key[size - s.marker.size() - 1] == ',' && key.substr(size - s.marker.size()) == s.marker;
}


// Carries out a pending clear-text task at once while skipping.
void ClearTextNow(ScriptContext& engine) {
  TextHandover& t = engine.text;
  if (MessageWindow* w = t.CurrentWindow()) w->CursorToOrigin();
  t.effects.PopHead();
  t.pending_log.clear();
  ResetTextCursors(t);
  if (t.wait_state != PND_BACKLOG) t.wait_state = PND_NONE;
  t.full_redraw = true;
}

}  // namespace

// Only the first byte counts, so a line indented with a space has no effect. It is read as
// unsigned because double-byte lead bytes lie above 0x7F and could be negative in a plain char.
LineKind KindOfLine(std::string_view text) {
  const unsigned char first = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
  if (first == 0) return LineKind::kEmpty;
  if (first == '\\' || first == '[' || first == '@' || IsLeadByte(first)) return LineKind::kText;
  if (first == '$') return LineKind::kStringAssignment;
  if (first == '%') return LineKind::kIntAssignment;
  if (first == '/') return LineKind::kChoice;
  if (first == ':') return LineKind::kLabel;
  if (first == '^') return LineKind::kControl;
  if (IsAsciiAlnum(first) || first == '_') return LineKind::kKeyword;
  return LineKind::kNoEffect;  // '!' lines and any other first byte
}

std::string BoundedField(std::string_view text, size_t max_bytes) {
  return std::string(text.substr(0, CharBoundaryAtMost(text, max_bytes)));
}

// The index holds pointers into read_marks and is keyed by the stored node name, so a look-up must
// put its key through NodeName first.
ScriptNode& InterpreterState::ReadMark(std::string_view key) {
  auto found = read_mark_index.find(std::string(NodeName(key)));
  if (found != read_mark_index.end()) return *found->second;
  ScriptNode& mark = read_marks.Append(key, kKindInt);
  read_mark_index.emplace(mark.name, &mark);
  return mark;
}

// The index and the cache point into the list, so all three must go together; a cache left behind
// would have RecordReadMark read a node that is gone.
void InterpreterState::ClearReadMarks() {
  read_marks.Clear();
  read_mark_index.clear();
  read_mark_cache = nullptr;
}

void HoldWait(ScriptContext& engine, uint32_t reason) { engine.text.wait_state = reason; }

void ReleaseWait(ScriptContext& engine) {
  // A backlog wait outlives this call; ReleaseWaitFor with PND_BACKLOG ends it.
  if (engine.text.wait_state != PND_BACKLOG) engine.text.wait_state = PND_NONE;
}

void ReleaseWaitFor(ScriptContext& engine, uint32_t reason) {
  if (engine.text.wait_state == reason) engine.text.wait_state = PND_NONE;
}

ScriptNode& RecordReadMark(ScriptContext& engine) {
  InterpreterState& interp = engine.interp;
  ScriptNode* node = interp.read_mark_cache;
  if (!node || !IsKeyOf(node->name, engine.script)) {
    const ScriptState& st = engine.script;
    std::string key = persistence::ReadMarkKey(st.file_name, st.section_label, st.marker);
    node = &interp.ReadMark(key);
    interp.read_mark_cache = node;
  }
  if (node->Int() < engine.script.top.line) node->SetInt(engine.script.top.line);
  return *node;
}

ExecContext& DeepestContext(ScriptState& state) {
  ExecContext* c = &state.top;
  while (c->next) c = c->next.get();
  return *c;
}

void EndMacroContexts(ScriptState& state) { state.top.next.reset(); }

// Destroys ctx and the contexts below it, so the caller must not touch ctx afterwards. The top
// context is never matched, since the search starts at its child.
void EndMacro(ScriptState& state, ExecContext& ctx) {
  for (ExecContext* p = &state.top; p->next; p = p->next.get()) {
    if (p->next.get() == &ctx) {
      p->next.reset();
      return;
    }
  }
}

void HaltScript(ScriptContext& engine) {
  engine.flags.continue_flag = false;
  engine.phase = ScriptPhase::kEnded;
}

bool ScriptHasEnded(const ScriptContext& engine) { return engine.phase == ScriptPhase::kEnded; }

void RunScriptPhase(ScriptContext& engine) {
  switch (engine.phase) {
    case ScriptPhase::kSceneReset: return SceneReset(engine);
    case ScriptPhase::kRunning: return ScriptStep(engine);
    case ScriptPhase::kEnded: return;  // nothing runs until a restart
  }
}

void EnterFile(ScriptContext& engine, std::string_view file, std::string_view label) {
  ScriptState& state = engine.script;
  state.file_name = BoundedField(file, kPositionNameBytes);
  state.section_label = BoundedField(label, kPositionNameBytes);
  state.marker.clear();
  LoadScript(engine, file, label);
}

void RunStatement(ScriptContext& engine, ExecContext& ctx) {
  ScriptState& state = engine.script;
  engine.flags.continue_flag = true;
  ScriptNode* next = ctx.node ? ctx.node->next : (ctx.top_level ? FindLine(state, ctx.line + 1) : nullptr);
  ++ctx.line;
  ctx.node = next;
  ctx.cursor = 0;
  if (engine.text.pending_log.empty()) ctx.page_start = ctx.cursor;
  if (!next) {
    if (!ctx.top_level) {
      EndMacro(state, ctx);  // a macro body without its closing line returns at its end
      return;
    }
    ShowScriptMessage(engine, Caption::kScriptError,
                      "スクリプトの終端を越えて実行しようとしました。\n        スクリプトの実行を終了します。", {});
    HaltScript(engine);
    return;
  }
  // Recorded before execution, because the line itself may change the position from which the key
  // is built.
  RecordReadMark(engine);
  ExecuteLine(engine, ctx);
}

void StartMacro(ScriptContext& engine, ExecContext& ctx, const ScriptNode& macro) {
  if (!macro.children || macro.children->Empty()) return;
  int depth = 0;
  for (const ExecContext* c = engine.script.top.next.get(); c; c = c->next.get()) ++depth;
  if (depth >= kMaxMacroDepth) {  // a macro that calls itself without end
    ShowScriptMessage(engine, Caption::kDebug, "マクロ %s の呼び出しが深すぎます。", {macro.name});
    return;
  }
  auto body = std::make_unique<ExecContext>();
  body->top_level = false;
  body->line = 1;
  body->node = macro.children->Head();
  // ctx must be the deepest context; otherwise this assignment would destroy the macro contexts
  // below it.
  ctx.next = std::move(body);
  // The body's first line runs now, as part of the call.
  ExecuteLine(engine, *ctx.next);
}

// Starts at most one statement through RunStatement per call. The wait checks come first, so a
// wait they end lets that statement run in the same call.
void ScriptStep(ScriptContext& engine) {
  TextHandover& t = engine.text;
  SystemSettings& s = engine.settings;
  InterpreterState& interp = engine.interp;
  const uint64_t now = engine.Now();
  const bool skipping = IsSkipping(t.display_mode);

  if (t.wait_state == PND_TIMER) {
    // Started at 1000 with a duration of 500, the wait ends once now reaches 1500; skipping ends
    // it at once.
    if (now - interp.timer_start >= interp.timer_duration || skipping) {
      t.wait_state = PND_NONE;
      interp.timer_start = interp.timer_duration = 0;
    } else {
      engine.script_phase_toggle = 0;
    }
  }

  if (s[kSetAutoAdvance] == 1 && (t.wait_state == PND_PPROMPT || t.wait_state == PND_FPROMPT) &&
      !engine.sound_control->VoicePending() &&
      (s[kSetAutoNoWait] == 1 || static_cast<uint32_t>(now) >= static_cast<uint32_t>(s[kSetAutoDeadline]))) {
    s[kSetAutoDeadline] = 0;
    if (!skipping) engine.presenter->AdvanceRequest(0);
  }

  int head = t.effects.HeadKind();
  if (skipping && (head == TASK_CLEAR_TEXT || head == TASK_CLEAR_TEXT_QUIET)) {
    ClearTextNow(engine);
    engine.script_phase_toggle = 0;
  }

  if (t.wait_state == PND_NONE) {
    engine.script_phase_toggle = 1;
    RunStatement(engine, DeepestContext(engine.script));
  }
}

void InitEngineData(ScriptContext& engine) {
  ScriptState& state = engine.script;
  InterpreterState& interp = engine.interp;
  state.lines.Clear();
  state.line_index.clear();
  state.section_labels.Clear();
  state.local_labels.Clear();
  state.macros.Clear();
  // The read marks and the persistent store were read from their files just before.

  engine.archives.OpenAll(engine.config.game_dir);
  state.mode = 0;

  // The fresh object replaces the earlier buffers, so the reserves must come after it.
  engine.text = TextHandover{};
  engine.text.text_buffer.reserve(kTextBufferBytes);
  engine.text.pending_log.reserve(kTextBufferBytes);
  ResetBacklogWindow(engine.text);
  for (ScriptValue& slot : state.args) slot.Clear();

  ResetVariables(state);
  state.call_stack.Clear();
  // The base frame must be put back after the clear; calls and loops stack their frames above it.
  state.call_stack.Append("top", kKindInt);
  EndMacroContexts(state);
  state.top.locals.Clear();
  state.top.line = 0;
  state.top.node = nullptr;
  state.top.page_start = state.top.cursor = 0;

  interp.title = interp.caption = engine.config.title_sjis;
  interp.memo.clear();
  // Script mode 0 (set above): saving and loading wait for the scene reset.
  engine.flags.save_enabled = engine.flags.load_enabled = false;

  EnterFile(engine, "START", "START");
  RecordReadMark(engine);
  engine.phase = ScriptPhase::kSceneReset;
}

void SceneReset(ScriptContext& engine) {
  TextHandover& t = engine.text;
  for (MessageWindow& w : t.windows) {
    w.CursorToOrigin();
    w.state = kWindowHiddenByScript;
  }
  engine.presenter->ResetScene();
  t.display_mode = DISP_NORMAL;
  t.wait_state = PND_NONE;
  t.char_count = 0;
  t.backlog_voice.clear();
  // RunScriptPhase handles one phase per call, so the first statement waits for the call after
  // this one.
  engine.phase = ScriptPhase::kRunning;
  if (engine.script.mode == 0) engine.flags.save_enabled = engine.flags.load_enabled = true;
}

void TeardownEngineData(ScriptContext& engine) {
  engine.presenter->StopMovie();
  engine.sound_control->Release();
  // Must come before ClearReadMarks below, which drops the marks to be saved.
  SaveReadMarkList(engine);
  persistence::SaveSystemFile(engine);

  engine.text = TextHandover{};
  ScriptState& state = engine.script;
  state.constants.Clear();
  state.globals.Clear();
  state.call_stack.Clear();
  state.section_labels.Clear();
  state.local_labels.Clear();
  engine.interp.ClearReadMarks();
  state.macros.Clear();
  EndMacroContexts(state);
  // The context points at a line node, so it lets go before the list of lines is cleared.
  state.top.node = nullptr;
  state.line_index.clear();
  state.lines.Clear();
  for (ScriptValue& slot : state.args) slot.Clear();
  engine.phase = ScriptPhase::kEnded;
  engine.flags.quit_requested = true;
}

}  // namespace tul
