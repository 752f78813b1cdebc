/*
 * Evaluates the script's integer expressions and comparisons, carries out '%' and '$' assignments,
 * and fills the argument slots. The integer side is a recursive descent over one shared Cursor:
 * EvalIntExpr asks EvalTerm, which asks EvalFactor, which calls EvalIntExpr again for a
 * parenthesis. Faulty input is mostly reported through the engine and replaced by a fallback such
 * as 0 or empty text. With engine.script.checking set, assignments are read but no variable is
 * changed.
 */
#include "script/expressions.h"

#include <limits>

#include "script/messages.h"
#include "script/variables.h"
#include "script/script_context.h"

namespace tul {

namespace {

constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

// Keeps the low 32 bits, so results wrap instead of overflowing a signed int: 2147483647 + 1 is
// computed as 2147483648 in 64 bits and becomes -2147483648. Callers must widen an operand to
// int64_t before the operation; the product of two 32-bit values still fits.
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

void ReportZeroDivision(ScriptContext& engine) {
  ShowScriptMessage(engine, Caption::kDivisionByZero, "式の記述に誤りがあります。正しい値は返りません。", {});
}

// '/' and '%' with the fallbacks 1 and 0 for a zero divisor; the one quotient
// that does not fit (INT_MIN / -1) wraps instead of trapping.
int32_t Divide(ScriptContext& engine, int32_t a, int32_t b, bool remainder) {
  if (b == 0) {
    // While checking, a divisor read from a variable has no value yet.
    if (!engine.script.checking) ReportZeroDivision(engine);
    return remainder ? 0 : 1;
  }
  if (a == kIntMin && b == -1) return remainder ? 0 : kIntMin;
  // Division truncates toward zero and the remainder takes the dividend's sign: -7 / 2 is -3 and
  // -7 % 2 is -1.
  return remainder ? a % b : a / b;
}

bool IsNumberStart(char ch) { return (ch >= '0' && ch <= '9') || ch == '-' || ch == '~'; }

// A '%' or '!' variable in an expression, as an integer.
int32_t VariableAsInt(ScriptContext& engine, char sigil, const std::string& name) {
  ScriptNode* node = FindGlobal(engine.script, name);
  if (!node) {
    ReportMissingVariable(engine, sigil, name);
    return 0;
  }
  if (node->kind == kKindInt) return node->Int();
  // The node's own kind decides, not the sigil: %x naming a float variable of 2.7 yields 2.
  if (node->kind == kKindFloat) return TruncToInt32(node->Float());
  ReportBadVariableKind(engine, sigil, name);
  return 0;
}

// Takes the blanks on both sides of the factor as well, which lets EvalTerm and EvalIntExpr peek
// at the next operator directly. A missing value counts as 0 and leaves the cursor in place.
int32_t EvalFactor(ScriptContext& engine, Cursor& c) {
  c.SkipBlanks();
  int32_t v = 0;
  char ch = c.Peek();
  if (ch == '(') {
    c.Skip();
    v = EvalIntExpr(engine, c);
    c.SkipBlanks();
    if (c.Peek() != ')') ShowScriptMessage(engine, Caption::kSyntaxError, "閉じカッコが見つかりません。", {});
    c.Skip();
  } else if (ch == '%' || ch == '!') {
    c.Skip();
    v = VariableAsInt(engine, ch, ReadIdentifier(engine, c));
    // While checking, a variable's value is unknown: never a zero divisor.
    if (engine.script.checking) v = 1;
  } else if (IsNumberStart(ch)) {
    v = NumberValue(ReadNumber(c));
  } else {
    NoteForAuthor(engine, "a value is missing in the expression");
  }
  c.SkipBlanks();
  return v;
}

// The four operators share one precedence and group from the left: 2*3`2 is (2*3)`2 = 36, not 18.
// A '%' met here is the remainder operator, while in EvalFactor it opens a variable, so %a%%b
// reads as %a modulo %b.
int32_t EvalTerm(ScriptContext& engine, Cursor& c) {
  int32_t v = EvalFactor(engine, c);
  for (;;) {
    char op = c.Peek();
    if (op != '*' && op != '/' && op != '%' && op != '`') return v;
    c.Skip();
    int32_t r = EvalFactor(engine, c);
    switch (op) {
      case '*': v = Wrap(int64_t{v} * r); break;
      case '/': v = Divide(engine, v, r, false); break;
      case '%': v = Divide(engine, v, r, true); break;
      default: v = IntPower(v, r); break;
    }
  }
}

}  // namespace

// Works in double and walks the exponent's bits from the lowest: for 3 to the 5th (binary 101)
// result becomes 3, base goes to 9 and 81, and result ends as 243. A zero exponent leaves 1; 2 to
// the -1 is 0.5 and truncates to 0.
int32_t IntPower(int32_t x, int32_t y) {
  double base = x;
  double result = 1.0;
  // Negated in 64 bits, since the negative of INT_MIN does not fit an int32_t.
  uint64_t e = y < 0 ? static_cast<uint64_t>(-int64_t{y}) : static_cast<uint64_t>(y);
  while (e) {
    if (e & 1) result *= base;
    base *= base;
    e >>= 1;
  }
  if (y < 0) result = 1.0 / result;
  return TruncToInt32(result);
}

// '&', '|' and '^' stand on the same level as '+' and '-' and group from the left: 6|1+1 is
// (6|1)+1 = 8, not 6.
int32_t EvalIntExpr(ScriptContext& engine, Cursor& c) {
  int32_t v = EvalTerm(engine, c);
  for (;;) {
    char op = c.Peek();
    if (op != '+' && op != '-' && op != '&' && op != '|' && op != '^') return v;
    c.Skip();
    int32_t r = EvalTerm(engine, c);
    switch (op) {
      case '+': v = Wrap(int64_t{v} + r); break;
      case '-': v = Wrap(int64_t{v} - r); break;
      case '&': v &= r; break;
      case '|': v |= r; break;
      default: v ^= r; break;
    }
  }
}

namespace {

std::string TextOperand(ScriptContext& engine, Cursor& c) {
  c.SkipBlanks();
  if (c.Peek() == '"') {
    c.Skip();
    return ReadStringLiteral(engine, c);
  }
  if (c.Peek() != '$') return {};
  c.Skip();
  std::string name = ReadIdentifier(engine, c);
  ScriptNode* node = FindGlobal(engine.script, name);
  if (!node) {
    ReportMissingVariable(engine, '$', name);
    return {};
  }
  if (node->kind != kKindString) {
    ReportBadVariableKind(engine, '$', name);
    return {};
  }
  return node->text;
}

struct NumericOperand {
  bool is_float = false;
  int32_t i = 0;
  float f = 0;
};

// Unlike VariableAsInt this keeps a float as a float, so a '!' variable of 0.5 compares greater
// than 0 rather than equal to it. It reads a single variable or number, no arithmetic: in a
// condition starting %a + 1 the '+' stands where the comparison belongs, and EvalCondition refuses
// it.
NumericOperand NumberOperand(ScriptContext& engine, Cursor& c) {
  c.SkipBlanks();
  NumericOperand v;
  char ch = c.Peek();
  if (ch == '%' || ch == '!') {
    c.Skip();
    std::string name = ReadIdentifier(engine, c);
    ScriptNode* node = FindGlobal(engine.script, name);
    if (!node) {
      ReportMissingVariable(engine, ch, name);
    } else if (node->kind == kKindInt) {
      v.i = node->Int();
    } else if (node->kind == kKindFloat) {
      v.is_float = true;
      v.f = node->Float();
    } else {
      ReportBadVariableKind(engine, ch, name);
    }
  } else if (IsNumberStart(ch)) {
    v.i = NumberValue(ReadNumber(c));
  } else {
    NoteForAuthor(engine, "a value is missing in the condition");
  }
  c.SkipBlanks();
  return v;
}

// The default branch stands for "greater than", so callers must rule out non-relational operators
// first.
template <typename T>
int Compare(int op, const T& a, const T& b) {
  switch (op) {
    case kOpEq: return a == b;
    case kOpNe: return a != b;
    case kOpLe: return a <= b;
    case kOpGe: return a >= b;
    case kOpLt: return a < b;
    default: return a > b;
  }
}

bool IsRelational(int op) { return op >= kOpEq && op <= kOpGt; }

}  // namespace

void NoteRest(ScriptContext& engine, const Cursor& c, std::string_view what) {
  if (!c.AtEnd()) NoteForAuthor(engine, "unexpected text after " + std::string(what) + ": " + std::string(c.Rest()));
}

namespace {

}  // namespace

// The first character picks the comparison for both sides: '"' or '$' means text, anything else
// numbers. Both operands are read before the operator is judged; an unusable one gives a message
// and 0. Text has no kOpLe or kOpGe.
int EvalCondition(ScriptContext& engine, Cursor& c) {
  c.SkipBlanks();
  if (c.Peek() == '"' || c.Peek() == '$') {
    std::string left = TextOperand(engine, c);
    c.SkipBlanks();
    Operator op = ReadOperator(c);
    std::string right = TextOperand(engine, c);
    if (op.index != kOpEq && op.index != kOpNe && op.index != kOpLt && op.index != kOpGt) {
      ShowScriptMessage(engine, Caption::kDebug, "文字列の関係演算に使えない演算子が使用されています。", {});
      return 0;
    }
    // std::string compares bytes as unsigned values; a prefix orders first.
    return Compare(op.index, left, right);
  }
  NumericOperand left = NumberOperand(engine, c);
  Operator op = ReadOperator(c);
  NumericOperand right = NumberOperand(engine, c);
  if (!IsRelational(op.index)) {
    ShowScriptMessage(engine, Caption::kDebug, "数値の関係演算に使えない演算子が使用されています。", {});
    return 0;
  }
  if (!left.is_float && !right.is_float) return Compare(op.index, left.i, right.i);
  // One float operand makes the whole comparison float, where integers beyond 2^24 lose precision:
  // 16777217 becomes 16777216 and equals a float of that value.
  float a = left.is_float ? left.f : static_cast<float>(left.i);
  float b = right.is_float ? right.f : static_cast<float>(right.i);
  return Compare(op.index, a, b);
}

// The target is looked up through the context, while variables inside the expression go through
// FindGlobal. The expression is evaluated before the operator and kind are judged, so its messages
// appear even when the assignment is then refused or only checked. With 4 stored, '+=' and 2*3
// store 10.
void RunIntAssignment(ScriptContext& engine, ExecContext& ctx, Cursor& c) {
  c.Skip();  // '%'
  std::string name = ReadIdentifier(engine, c);
  ScriptNode* node = FindScoped(engine.script, ctx, name);
  if (!node) {
    ReportMissingVariable(engine, '%', name);
    return;
  }
  c.SkipBlanks();
  Operator op = ReadOperator(c);
  int32_t value = EvalIntExpr(engine, c);
  NoteRest(engine, c, "the expression");
  if (IsRelational(op.index)) {
    engine.host.ShowAndFocus();
    ShowScriptMessage(engine, Caption::kStartUp, FillTemplate(Sjis("不正なオペレータ【%s】が指定されています。"), {op.text}));
    return;
  }
  if (node->kind != kKindInt) {
    ReportBadVariableKind(engine, '%', name);
    return;
  }
  if (op.index < 0) NoteForAuthor(engine, "the assignment has no operator");
  if (engine.script.checking) return;
  int32_t v = node->Int();
  switch (op.index) {
    case kOpAddAssign: v = Wrap(int64_t{v} + value); break;
    case kOpSubAssign: v = Wrap(int64_t{v} - value); break;
    case kOpMulAssign: v = Wrap(int64_t{v} * value); break;
    case kOpDivAssign: v = Divide(engine, v, value, false); break;
    case kOpModAssign: v = Divide(engine, v, value, true); break;
    case kOpPowAssign: v = IntPower(v, value); break;
    case kOpAndAssign: v &= value; break;
    case kOpOrAssign: v |= value; break;
    case kOpXorAssign: v ^= value; break;
    // Complements the right side alone; the old value plays no part, so 0 gives -1.
    case kOpNotAssign: v = ~value; break;
    case kOpAssign: v = value; break;
    default: return;  // plain operators and unknown ones do nothing
  }
  node->SetInt(v);
}

namespace {

// The text a named constant contributes to a string value.
std::string ConstantText(const ScriptNode& node) {
  switch (node.kind) {
    case kKindString: return node.text;
    case kKindInt: return std::to_string(node.Int());
    case kKindFloat: return std::to_string(node.Float());
    default: return {};
  }
}

// pieces joined by '+': $variable, "literal" or a named constant.
std::string StringValue(ScriptContext& engine, ExecContext& ctx, Cursor& c) {
  // A missing or wrong piece is reported and left out, and the next '+' is still followed, so
  // "a"+$missing+"b" gives ab.
  std::string value;
  for (;;) {
    c.SkipBlanks();
    char ch = c.Peek();
    if (ch == '$') {
      c.Skip();
      std::string name = ReadIdentifier(engine, c);
      ScriptNode* node = FindScoped(engine.script, ctx, name);
      if (!node) {
        ReportMissingVariable(engine, '$', name);
      } else if (node->kind != kKindString) {
        ReportBadVariableKind(engine, '$', name);
      } else {
        AppendBounded(value, node->text, kMaxAssignedText);
      }
    } else if (ch == '"') {
      c.Skip();
      AppendBounded(value, ReadStringLiteral(engine, c), kMaxAssignedText);
    } else if (CharLength(c) == 2 || IsAsciiAlnum(c.Byte()) || ch == '_') {
      // Digits land here too: an unquoted 5 is looked up as a constant's name, not taken as a
      // number.
      std::string name = ReadIdentifier(engine, c);
      ScriptNode* node = engine.script.constants.Find(name);
      if (!node) {
        ShowScriptMessage(engine, Caption::kDebug, "名前付き定数 %s は定義されていません。", {name});
      } else {
        AppendBounded(value, ConstantText(*node), kMaxAssignedText);
      }
    } else {
      return value;
    }
    c.SkipBlanks();
    if (c.Peek() != '+') return value;
    c.Skip();
  }
}

}  // namespace

void RunStringAssignment(ScriptContext& engine, ExecContext& ctx, Cursor& c) {
  c.Skip();  // '$'
  std::string name = ReadIdentifier(engine, c);
  ScriptNode* node = FindScoped(engine.script, ctx, name);
  if (!node) {
    ReportMissingVariable(engine, '$', name);
    return;
  }
  c.SkipBlanks();
  Operator op = ReadOperator(c);
  // The value is built in a separate string before the target is touched, so the target may appear
  // on its own right side: with x in $a, assigning $a+"y" to it stores xy.
  std::string value = StringValue(engine, ctx, c);
  NoteRest(engine, c, "the text value");
  if (op.index != kOpAddAssign && op.index != kOpAssign) {
    NoteForAuthor(engine, "a text is assigned with '=' or '+=' only");
    return;
  }
  if (engine.script.checking) return;
  if (node->kind != kKindString) {
    ReportBadVariableKind(engine, '$', name);
    return;
  }
  if (op.index == kOpAssign) {
    node->SetText(value);
  } else {
    AppendBounded(node->text, value, kMaxAssignedText);
  }
}

// Shows no message about a missing or bad item itself; status tells the caller. Blanks must be
// skipped beforehand, since the first character decides the kind of item.
ArgItem ReadArgItem(ScriptContext& engine, Cursor& c) {
  ArgItem item;
  char ch = c.Peek();
  if (ch == '%' || ch == '!' || ch == '$') {
    c.Skip();
    item.sigil = ch;
    item.name = ReadIdentifier(engine, c);
    ScriptNode* node = FindGlobal(engine.script, item.name);
    if (!node) {
      item.status = ArgItem::kMissingVariable;
    } else if (!node->IsValue()) {
      item.status = ArgItem::kBadVariable;
    } else {
      item.value = ValueOf(*node, kArgTextMax);
      item.value.kind = ch;
    }
  } else if (ch == '"' || ch == '\'') {
    c.Skip();
    item.value.kind = kKindString;
    item.value.text = ReadStringLiteral(engine, c);
  } else if (IsNumberStart(ch)) {
    item.value.kind = kKindInt;
    item.value.cell = static_cast<uint32_t>(NumberValue(ReadNumber(c)));
  } else {
    item.name = ReadIdentifier(engine, c);
    ScriptNode* node = engine.script.constants.Find(item.name);
    if (!node) {
      item.status = ArgItem::kMissingConstant;
    } else if (!node->IsValue()) {
      item.status = ArgItem::kBadConstant;
    } else {
      item.value = ValueOf(*node, kArgTextMax);
    }
  }
  return item;
}

void ReadArgList(ScriptContext& engine, Cursor& c) {
  ArgSlots& slots = engine.script.args;
  // Cleared before the '(' test, so a statement without a list does not see the arguments of an
  // earlier one.
  for (ScriptValue& slot : slots) slot.Clear();
  engine.script.arg_count = 0;
  c.SkipBlanks();
  if (c.Peek() != '(') return;
  c.Skip();
  // Moves the cursor to the end of the line, so nothing after the failed item is read.
  auto abandon = [&c] { c.pos = c.text.size(); };
  int& i = engine.script.arg_count;
  for (i = 0;;) {
    c.SkipBlanks();
    if (c.AtEnd()) return NoteForAuthor(engine, "the argument list is not closed by ')'");
    if (c.Peek() == ')') {
      c.Skip();
      return;
    }
    ArgItem item = ReadArgItem(engine, c);
    std::string_view sigil(&item.sigil, 1);
    switch (item.status) {
      case ArgItem::kOk:
        slots[static_cast<size_t>(i)] = std::move(item.value);
        break;
      // The slot stays empty but is still counted, which keeps later items in place: (1, %missing,
      // 3) gives 1, empty, 3 and a count of 3. A missing or bad constant instead ends the list
      // uncounted: (1, MISSING, 3) leaves a count of 1.
      case ArgItem::kMissingVariable:
        ShowScriptMessage(engine, Caption::kDebug, "引数リスト中の変数%c%sは宣言されていません。", {sigil, item.name});
        break;
      case ArgItem::kBadVariable:
        ShowScriptMessage(engine, Caption::kDebug, "引数リスト中の変数%c%sの型が不正です。", {sigil, item.name});
        break;
      case ArgItem::kMissingConstant:
        ShowScriptMessage(engine, Caption::kDebug, "名前付き定数 %s は定義されていません。", {item.name});
        return abandon();
      case ArgItem::kBadConstant:
        ShowScriptMessage(engine, Caption::kDebug, "名前付き定数 %s の値が不正です。", {item.name});
        return abandon();
    }
    if (++i >= kArgSlotCount) {
      ShowScriptMessage(engine, Caption::kDebug, "パラメータが多すぎます。以降のパラメータは捨てられます。", {});
      return abandon();
    }
    c.SkipBlanks();
    // After a comma the loop tests for ')' before reading an item, so (1,) counts one argument.
    if (c.Peek() == ',') {
      c.Skip();
      continue;
    }
    if (c.Peek() == ')') {
      c.Skip();
    } else {
      NoteForAuthor(engine, c.AtEnd() ? "the argument list is not closed by ')'" : "',' or ')' is missing in the argument list");
    }
    return;
  }
}

}  // namespace tul
