/*
 * Runs a statement that begins with a keyword. RunKeywordStatement turns the word into an opcode,
 * and that one number indexes the flag table, the handler slots in ScriptState and the choice
 * between raw text and a parsed argument list. The slots are filled beforehand through
 * AttachCommand and InstallCommandRows; a slot without a handler still has its flags applied and
 * its arguments prepared, then does nothing.
 */
#include "script/command_dispatch.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "script/command_table.h"
#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/messages.h"
#include "script/script_context.h"

namespace tul {
namespace {

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

enum KeywordFlag : uint8_t { kEndsFrame = 1, kChangesScreen = 2, kPresentsScreen = 4 };

// The flags of every opcode, classified once from the keyword lists below.
const std::array<uint8_t, kCommandSlots>& KeywordFlags() {
  // Built on the first call and kept from then on, so running a statement costs an array lookup
  // instead of string comparisons.
  static const std::array<uint8_t, kCommandSlots> flags = [] {
    std::array<uint8_t, kCommandSlots> f{};
    for (int op = 0; op < kCommandSlots && COMMAND_KEYWORDS[op]; ++op) {
      std::string_view word = COMMAND_KEYWORDS[op];
      // The bits combine: "ef" gives 1 + 4 = 5, "bgon" gives 2, "wait" gives 1, and a word in none
      // of the lists gives 0.
      f[static_cast<size_t>(op)] = static_cast<uint8_t>((EndsFrame(word) ? kEndsFrame : 0) |
                                                        (ChangesScreen(word) ? kChangesScreen : 0) |
                                                        (PresentsScreen(word) ? kPresentsScreen : 0));
    }
    return f;
  }();
  return flags;
}

}  // namespace

bool AttachCommand(ScriptState& state, std::string_view keyword, CommandHandler handler) {
  int op = FindCommand(keyword);
  // "dummy" fills many slots, so it names no single one to attach to.
  if (op < 0 || keyword == "dummy") return false;
  state.commands[static_cast<size_t>(op)] = handler;
  // Attaching "bgoff" overwrites the "cgoff" slot, so a separate handler for "cgoff" would have to
  // be attached afterwards.
  if (keyword == "bgoff") state.commands[static_cast<size_t>(FindCommand("cgoff"))] = handler;
  return true;
}

bool InstallCommandRows(ScriptState& state, std::span<const CommandRow> rows) {
  bool all = true;
  for (const CommandRow& row : rows) {
    // Comparing the opcode first catches a row that has drifted from the keyword table before any
    // slot is touched. AttachCommand then rejects -1, which keeps the index into forms below in
    // range. A rejected row does not stop the ones after it.
    if (FindCommand(row.keyword) != row.opcode || !AttachCommand(state, row.keyword, row.handler)) {
      all = false;
      continue;
    }
    state.forms[static_cast<size_t>(row.opcode)] = row.form;
    if (row.keyword == "bgoff") state.forms[static_cast<size_t>(FindCommand("cgoff"))] = row.form;
  }
  return all;
}

bool EndsFrame(std::string_view keyword) {
  return OneOf(keyword, {"ef", "ud", "bout", "bin", "wout", "win", "pause", "wait", "wndon", "wndoff"});
}

bool ChangesScreen(std::string_view keyword) {
  return OneOf(keyword, {"chon", "choff", "bgon", "bgoff", "cgon", "cgoff", "mono", "fill"});
}

// These six are also in the EndsFrame list; "pause", "wait", "wndon" and "wndoff" end the frame
// without presenting.
bool PresentsScreen(std::string_view keyword) { return OneOf(keyword, {"ef", "ud", "bout", "bin", "wout", "win"}); }

// The result is a view into the cursor's text, not a copy. A longer word is cut: of 40 letters the
// first 31 are returned and the cursor stays on the 32nd.
std::string_view ReadKeyword(Cursor& c) {
  size_t start = c.pos;
  while (c.pos - start < kMaxKeyword && (IsAsciiAlnum(c.Byte()) || c.Peek() == '_')) c.Skip();
  return c.text.substr(start, c.pos - start);
}

void RunKeywordStatement(ScriptContext& engine, ExecContext& ctx, Cursor& c) {
  std::string_view word = ReadKeyword(c);
  int op = FindCommand(word);
  if (op < 0) {
    // Macros are tried only after the command table, so a macro that shares a command's name is
    // not reached from here.
    if (const ScriptNode* macro = engine.script.macros.Find(word)) {
      StartMacro(engine, ctx, *macro);
    } else {
      ShowScriptMessage(engine, Caption::kDebug, "コマンド %s は定義されていません。", {word});
    }
    return;
  }
  TextHandover& t = engine.text;
  const uint8_t flags = KeywordFlags()[static_cast<size_t>(op)];
  // The marks are set before the handler is called, so the handler already finds them updated.
  if (flags & kChangesScreen) t.screen_changed = true;
  if (flags & kPresentsScreen) t.screen_changed = t.screen_covered = false;
  if (flags & kEndsFrame) engine.flags.continue_flag = false;

  CommandHandler handler = engine.script.commands[static_cast<size_t>(op)];
  if (op < kFirstArgListOpcode) {
    // These commands parse their own text, so they get a cursor over a copy of the rest of the
    // line. The copy is cut to kTextBufferBytes - 1 bytes at a character boundary, so a multibyte
    // character is not split.
    t.text_buffer.assign(c.Rest().substr(0, CharBoundaryAtMost(c.Rest(), kTextBufferBytes - 1)));
    ctx.cursor = 0;
    Cursor args{t.text_buffer};
    if (handler) handler(engine, ctx, args);
  } else {
    ReadArgList(engine, c);
    if (handler) handler(engine, ctx, c);
  }
}

}  // namespace tul
