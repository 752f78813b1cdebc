/*
 * Finds script variables and moves values between their nodes and free-standing script values.
 * Look-ups return the node itself, so callers change variables in place, and null means
 * undeclared. The message helpers only report; they change no variable.
 */
#include "script/variables.h"

#include <cmath>
#include <limits>

#include "script/lexer.h"
#include "script/messages.h"
#include "script/script_context.h"

namespace tul {

ScriptNode* FindGlobal(ScriptState& state, std::string_view name) { return state.globals.Find(name); }

ScriptNode* FindScoped(ScriptState& state, ExecContext& ctx, std::string_view name) {
  // At top level the context's locals are not searched. Elsewhere a local hides a global of the
  // same name.
  if (!ctx.top_level) {
    if (ScriptNode* local = ctx.locals.Find(name)) return local;
  }
  return state.globals.Find(name);
}

ScriptNode& Reg(ScriptState& state) {
  // Whatever node heads the globals serves as the register, so this must run before any other
  // global is added to an empty list.
  if (!state.globals.Head()) state.globals.Append("reg", kKindString);
  return *state.globals.Head();
}

ScriptValue ValueOf(const ScriptNode& node, size_t max_text) {
  ScriptValue v;
  v.kind = node.kind;
  v.cell = node.cell;
  if (node.kind == kKindString) {
    std::string_view text = node.text;
    v.text.assign(text.substr(0, text.size() > max_text ? CharBoundaryAtMost(text, max_text) : text.size()));
  }
  return v;
}

void StoreValue(ScriptNode& node, const ScriptValue& value) {
  switch (value.kind) {
    case kKindFloat:
      node.SetFloat(value.Float());
      break;
    case kKindString:
      node.SetText(value.text);
      break;
    // Every kind other than float and string is stored as an integer.
    default:
      node.SetInt(value.Int());
      break;
  }
}

int32_t TruncToInt32(double v) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it and for
  // values out of range. So -3.7 gives -3 and 3e9 gives 2147483647.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

void ReportMissingVariable(ScriptContext& engine, char sigil, std::string_view name) {
  ShowScriptMessage(engine, Caption::kDebug, "変数%c%sは宣言されていません。", {std::string_view(&sigil, 1), name});
}

void ReportBadVariableKind(ScriptContext& engine, char sigil, std::string_view name) {
  // "reg" takes the kind of each result; only play knows which it holds.
  if (engine.script.checking && name == "reg") return;
  ShowScriptMessage(engine, Caption::kDebug, "変数%c%sの型が不正です。", {std::string_view(&sigil, 1), name});
}

}  // namespace tul

namespace tul {

void CheckNameLength(ScriptContext& engine, std::string_view name, int line) {
  if (name.size() <= kMaxNodeName) return;
  ShowScriptMessage(engine, Caption::kDebug, "名前 %s は長すぎます。242バイトまでに切り詰められます。", {name}, line);
}

}  // namespace tul
