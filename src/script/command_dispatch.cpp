#include "script/command_dispatch.h"

#include <algorithm>
#include <initializer_list>

#include "script/command_table.h"
#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/messages.h"
#include "shell/engine.h"

namespace tul {
namespace {

bool OneOf(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

}  // namespace

bool AttachCommand(ScriptState& state, std::string_view keyword, CommandHandler handler) {
  int op = FindCommand(keyword);
  if (op < 0 || keyword == "dummy") return false;
  state.commands[static_cast<size_t>(op)] = handler;
  if (keyword == "bgoff") state.commands[static_cast<size_t>(FindCommand("cgoff"))] = handler;
  return true;
}

bool EndsFrame(std::string_view keyword) {
  return OneOf(keyword, {"ef", "ud", "bout", "bin", "wout", "win", "pause", "wait", "wndon", "wndoff"});
}

bool ChangesScreen(std::string_view keyword) {
  return OneOf(keyword, {"chon", "choff", "bgon", "bgoff", "cgon", "cgoff", "mono", "fill"});
}

bool PresentsScreen(std::string_view keyword) { return OneOf(keyword, {"ef", "ud", "bout", "bin", "wout", "win"}); }

void RunKeywordStatement(Engine& engine, ExecContext& ctx, Cursor& c) {
  size_t start = c.pos;
  while (c.pos - start < kMaxKeyword && (IsAsciiAlnum(c.Byte()) || c.Peek() == '_')) c.Skip();
  std::string_view word = c.text.substr(start, c.pos - start);
  int op = FindCommand(word);
  if (op < 0) {
    if (const ScriptNode* macro = engine.script.macros.Find(word)) {
      StartMacro(engine, ctx, *macro);
    } else {
      ShowScriptMessage(engine, kCapDebug, "コマンド %s は定義されていません。", {word});
    }
    return;
  }
  TextHandover& t = engine.text;
  if (ChangesScreen(word)) t.screen_changed = true;
  if (PresentsScreen(word)) t.screen_changed = t.screen_covered = false;
  if (EndsFrame(word)) engine.flags.continue_flag = false;

  CommandHandler handler = engine.script.commands[static_cast<size_t>(op)];
  if (op < kFirstArgListOpcode) {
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
