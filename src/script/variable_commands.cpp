/*
 * Runs the script commands that declare variables and constants, read or write persistent values,
 * and handle queues, stacks and pools. Each command parses its arguments from the cursor and then
 * works on the global node list. A container is a global of kind kKindList whose children are its
 * elements; Declare, AddElements and TakeElement do the work for all container commands, with a
 * ContainerWords record supplying the element name and messages. CmdGlobal, CmdDeque and CmdPop
 * leave their result in the register from Reg, so a script must use it before another command
 * overwrites it.
 */
#include "script/variable_commands.h"

#include <cstdio>
#include <vector>

#include "script/expressions.h"
#include "script/lexer.h"
#include "script/messages.h"
#include "script/persistent_store.h"
#include "script/variables.h"
#include "script/script_context.h"

namespace tul {

namespace {

bool IsSigil(char ch) { return ch == kKindInt || ch == kKindFloat || ch == kKindString; }

// Stops on the stop character without consuming it, or at the end of the text. Stepping by
// CharLength keeps the second byte of a two-byte character from being compared with it.
void SkipPast(Cursor& c, char stop) {
  while (!c.AtEnd() && c.Peek() != stop) c.Skip(CharLength(c));
}

}  // namespace

// Handles a comma-separated list in which each sigil doubles as the new node's kind. A bad item is
// reported and the loop goes on with the next one. A name already in use is reported too but,
// unlike in CmdDef, still appended.
void CmdVar(ScriptContext& engine, ExecContext&, Cursor& c) {
  ScriptState& state = engine.script;
  while (!c.AtEnd()) {
    size_t item_start = c.pos;
    char sigil = c.Peek();
    if (IsSigil(sigil)) {
      c.Skip();
      std::string name = ReadIdentifier(engine, c);
      CheckNameLength(engine, name);
      if (FindGlobal(state, name)) ShowScriptMessage(engine, Caption::kDebug, "変数 %s が再宣言されました。", {name});
      state.globals.Append(name, sigil);
      SkipPast(c, ',');
    } else {
      SkipPast(c, ',');
      std::string_view item = c.text.substr(item_start, c.pos - item_start);
      ShowScriptMessage(engine, Caption::kDebug, "変数%sの宣言に不正な識別子が使用されています。", {item});
    }
    // SkipPast leaves the cursor on the comma; stepping over it is what lets the loop move on to
    // the next item.
    if (c.Peek() == ',') c.Skip();
  }
}

void CmdDef(ScriptContext& engine, ExecContext&, Cursor& c) {
  ScriptState& state = engine.script;
  std::string name = ReadIdentifier(engine, c);
  // Any global of this name, variable or constant, ends the command here, so the earlier value
  // stays.
  if (FindGlobal(state, name)) {
    ShowScriptMessage(engine, Caption::kDebug, "定数 %s が再宣言されているか、同じ名前の変数が存在します。", {name});
    return;
  }
  CheckNameLength(engine, name);
  if (c.Peek() == '"') {
    c.Skip();
    std::string text = ReadStringLiteral(engine, c);
    state.globals.Append(name, kKindString).SetText(text);
  } else {
    // The constant is stored as an ordinary global; nothing in the node marks it as fixed.
    state.globals.Append(name, kKindInt).SetInt(NumberValue(ReadNumber(c)));
  }
}

void CmdArray(ScriptContext& engine, ExecContext&, Cursor& c) { ReadArgList(engine, c); }

namespace {

void ReportGlobalSourceMissing(ScriptContext& engine) {
  ShowScriptMessage(engine, Caption::kDebug, "globalコマンドの引数変数が存在しません。", {});
}

// The initial value after ',' in "global(SIGIL NAME, VALUE)".
ScriptValue GlobalInitialValue(ScriptContext& engine, Cursor& c, char sigil) {
  // The kind comes from the declared sigil, not from the source. If the source variable is missing
  // or of another kind, that is reported and v is returned with nothing copied into it.
  ScriptValue v;
  v.kind = sigil;
  c.SkipBlanks();
  char from = c.Peek();
  // A text value must come from a string variable or a quoted literal; anything else gives empty
  // text without a message.
  if (sigil == kKindString) {
    if (from == '$') {
      c.Skip();
      ScriptNode* node = FindGlobal(engine.script, ReadIdentifier(engine, c));
      if (node && node->kind == kKindString) {
        v.text = node->text;
      } else {
        ReportGlobalSourceMissing(engine);
      }
    } else if (from == '"') {
      c.Skip();
      v.text = ReadStringLiteral(engine, c);
    }
    return v;
  }
  if (from == '%') {
    c.Skip();
    ScriptNode* node = FindGlobal(engine.script, ReadIdentifier(engine, c));
    if (node && node->kind == kKindInt) {
      v.cell = node->cell;  // for '!' too: the 32 bits as they stand
    } else {
      ReportGlobalSourceMissing(engine);
    }
    return v;
  }
  int32_t n = NumberValue(ReadNumber(c));
  // A number written in the script is converted for a float, so 1 is kept as the bits 0x3F800000,
  // whereas a copied variable above keeps its bits unchanged.
  v.cell = sigil == kKindFloat ? std::bit_cast<uint32_t>(static_cast<float>(n)) : static_cast<uint32_t>(n);
  return v;
}

}  // namespace

void CmdGlobal(ScriptContext& engine, ExecContext&, Cursor& c) {
  ScriptState& state = engine.script;
  c.Skip();  // '('
  c.SkipBlanks();
  char sigil = c.Peek();
  if (!IsSigil(sigil)) {
    std::string name = ReadIdentifier(engine, c);
    ShowScriptMessage(engine, Caption::kDebug, "グローバル変数%sの宣言に型識別子がありません。", {name});
    return;
  }
  c.Skip();
  std::string name = ReadIdentifier(engine, c);
  c.SkipBlanks();
  ScriptValue value;
  value.kind = sigil;
  bool given = false;
  if (c.Peek() == ',') {
    c.Skip();
    value = GlobalInitialValue(engine, c, sigil);
    given = true;
  } else if (c.Peek() != ')') {
    // Any other character after the name ends the command without a message and with the register
    // unchanged.
    return;
  }
  CheckNameLength(engine, name);
  // -1 asks for the stored value; a text without a value asks too.
  bool query = sigil == kKindString ? !given : value.cell == 0xFFFFFFFFu;
  // An integer given as -1 has the cell 0xFFFFFFFF and reads the store, while 5 goes on to be
  // written. A text reads when no value follows its name and writes when one does, even an empty
  // one. An integer -1 can therefore not be stored by this command.
  if (query) {
    auto stored = QueryPersistent(state, name, sigil);
    if (stored) {
      StoreValue(Reg(state), *stored);
    } else {
      // With nothing stored the register becomes the integer -1, even when a text was asked for,
      // so a script can test for it.
      Reg(state).SetInt(-1);
    }
    return;
  }
  // The register gets what SetPersistent returns, so the script sees the outcome of a write as
  // well as of a read.
  StoreValue(Reg(state), SetPersistent(engine, name, value));
}

namespace {

// The messages are templates filled in order: the container's name comes first, and
// undefined_initial then takes the name of the failing item. Keep that order when changing a text.
struct ContainerWords {
  const char* element;  // name of each element node
  const char* redeclared;
  const char* undefined_initial;
  const char* undeclared;
  const char* empty;
};

constexpr ContainerWords kQueue{"que", "キュー変数 %s が再宣言されました。",
                                "キュー変数 %s の初期値を示す変数 %s は未定義です。",
                                "キュー変数 %s が宣言されていません。", "キュー変数 %s は空です。"};
constexpr ContainerWords kStack{"stack", "スタック変数 %s が再宣言されました。",
                                "スタック変数 %s の初期値を示す変数 %s は未定義です。",
                                "スタック変数 %s が宣言されていません。", "スタック変数 %s は空です。"};
constexpr ContainerWords kPool{"pool", "プール変数 %s が再宣言されました。",
                               "プール変数 %s の初期値を示す変数 %s は未定義です。",
                               "プール変数 %s が宣言されていません。", "プール変数 %s は空です。"};

struct ContainerArgs {
  std::string name;
  std::vector<ArgItem> items;
};

// Reads "(NAME, value, ...)" and stops at the first character that is not a comma, leaving a ')'
// unread. Without a '(' the name stays empty. Failed items are kept with their status instead of
// being reported, because Declare and AddElements treat them differently.
ContainerArgs ReadContainerArgs(ScriptContext& engine, Cursor& c) {
  ContainerArgs args;
  c.SkipBlanks();
  if (c.Peek() != '(') return args;
  c.Skip();
  c.SkipBlanks();
  if (c.Peek() == '"' || c.Peek() == '\'') {
    c.Skip();
    args.name = ReadStringLiteral(engine, c);
  } else {
    args.name = ReadIdentifier(engine, c);
  }
  for (;;) {
    c.SkipBlanks();
    if (c.Peek() != ',') break;
    c.Skip();
    c.SkipBlanks();
    args.items.push_back(ReadArgItem(engine, c));
  }
  return args;
}

// The text an item failure names: "%name" for variables, the bare name else.
std::string ItemName(const ArgItem& item) {
  return item.sigil ? std::string(1, item.sigil) + item.name : item.name;
}

// The container variable of that name, or null after the not-declared message.
NodeList* FindContainer(ScriptContext& engine, const std::string& name, const ContainerWords& words) {
  // Only the kind is checked, so words selects the message and not which containers are accepted.
  // The returned list belongs to the node and must not be kept beyond it.
  ScriptNode* node = FindGlobal(engine.script, name);
  if (node && node->kind == kKindList) return node->children.get();
  ShowScriptMessage(engine, Caption::kDebug, words.undeclared, {name});
  return nullptr;
}

void Declare(ScriptContext& engine, Cursor& c, const ContainerWords& words) {
  ContainerArgs args = ReadContainerArgs(engine, c);
  if (args.name.empty()) return;
  if (FindGlobal(engine.script, args.name)) {
    ShowScriptMessage(engine, Caption::kDebug, words.redeclared, {args.name});
    return;
  }
  // All items are checked before anything is appended, so a bad initial value leaves no partly
  // filled container behind.
  for (const ArgItem& item : args.items) {
    if (item.status != ArgItem::kOk) {
      ShowScriptMessage(engine, Caption::kDebug, words.undefined_initial, {args.name, ItemName(item)});
      return;
    }
  }
  CheckNameLength(engine, args.name);
  NodeList& elements = engine.script.globals.Append(args.name, kKindList).MakeList();
  for (const ArgItem& item : args.items) StoreValue(elements.Append(words.element, item.value.kind), item.value);
}

void AddElements(ScriptContext& engine, Cursor& c, const ContainerWords& words) {
  ContainerArgs args = ReadContainerArgs(engine, c);
  NodeList* elements = FindContainer(engine, args.name, words);
  if (!elements) return;
  // Items are added one by one: with the values 1, an undeclared variable and 3, the 1 is
  // appended, the variable is reported and the 3 is never reached.
  for (const ArgItem& item : args.items) {
    if (item.status != ArgItem::kOk) {
      ShowScriptMessage(engine, Caption::kDebug, "変数 %s が宣言されていません。", {ItemName(item)});
      return;
    }
    StoreValue(elements->Append(words.element, item.value.kind), item.value);
  }
}

// Moves the first or last element into "reg"; an empty container leaves it.
void TakeElement(ScriptContext& engine, Cursor& c, const ContainerWords& words, bool last) {
  ContainerArgs args = ReadContainerArgs(engine, c);
  NodeList* elements = FindContainer(engine, args.name, words);
  if (!elements) return;
  // AddElements appends at the tail, so taking the head gives first in, first out for queues and
  // taking the tail gives last in, first out for stacks.
  ScriptNode* element = last ? elements->Tail() : elements->Head();
  if (!element) {
    ShowScriptMessage(engine, Caption::kDebug, words.empty, {args.name});
    return;
  }
  // The value is copied out before Remove takes the element off the list; element must not be used
  // after that.
  StoreValue(Reg(engine.script), ValueOf(*element));
  elements->Remove(element);
}

}  // namespace

void CmdQue(ScriptContext& engine, ExecContext&, Cursor& c) { Declare(engine, c, kQueue); }
void CmdStack(ScriptContext& engine, ExecContext&, Cursor& c) { Declare(engine, c, kStack); }
void CmdPool(ScriptContext& engine, ExecContext&, Cursor& c) { Declare(engine, c, kPool); }
void CmdEnque(ScriptContext& engine, ExecContext&, Cursor& c) { AddElements(engine, c, kQueue); }
void CmdPush(ScriptContext& engine, ExecContext&, Cursor& c) { AddElements(engine, c, kStack); }
void CmdDeque(ScriptContext& engine, ExecContext&, Cursor& c) { TakeElement(engine, c, kQueue, false); }
void CmdPop(ScriptContext& engine, ExecContext&, Cursor& c) { TakeElement(engine, c, kStack, true); }

namespace {

std::string DebugText(ScriptContext& engine, Cursor& c) {
  char ch = c.Peek();
  if (ch == '"') {
    c.Skip();
    return ReadStringLiteral(engine, c);
  }
  // Text that starts with neither a quote nor a sigil is not parsed here: the number shown comes
  // from args[0], which must already be filled.
  if (!IsSigil(ch)) return std::to_string(engine.script.args[0].Int());
  c.Skip();
  std::string name = ReadIdentifier(engine, c);
  ScriptNode* node = FindGlobal(engine.script, name);
  // The failure is returned as the text to show, so it appears under the same caption as a normal
  // result.
  if (!node) return FillTemplate(Sjis("変数 %s は宣言されていません。"), {name});
  // The node's kind picks the text, not the sigil the script wrote.
  switch (node->kind) {
    case kKindInt:
      return FillTemplate(Sjis("整数変数 %s の値は %d です。"), {name, std::to_string(node->Int())});
    case kKindFloat: {
      // The largest float has 39 digits before the point; with a sign, the point, six decimals and
      // the terminator that makes 48 bytes, which fits in 64.
      char number[64];
      std::snprintf(number, sizeof number, "%f", static_cast<double>(node->Float()));
      return FillTemplate(Sjis("整数変数 %s の値は %f です。"), {name, number});
    }
    case kKindString:
      return FillTemplate(Sjis("文字列変数 %s の値は %s です。"), {name, node->text});
    default:
      return FillTemplate(Sjis("%s は表示できません。"), {name});
  }
}

}  // namespace

void CmdDebug(ScriptContext& engine, ExecContext&, Cursor& c) {
  ScriptNode* dbg = FindGlobal(engine.script, "dbg");
  // Nothing is shown unless a global named dbg exists, is not a string and has a non-zero cell, so
  // a script can switch its debug output on and off.
  if (!dbg || dbg->kind == kKindString || dbg->cell == 0 || c.Peek() != '(') return;
  c.Skip();
  c.SkipBlanks();
  ShowScriptMessage(engine, Caption::kDebugCommand, DebugText(engine, c));
}

}  // namespace tul
