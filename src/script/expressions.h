// Integer expressions, conditions, the two assignment statements and
// argument lists.
#pragma once

#include <cstdint>
#include <string>

#include "script/lexer.h"
#include "script/script_state.h"

namespace tul {

struct ScriptContext;

// expression = term {(+ - & | ^) term}; term = factor {(* / % `) factor};
// factor = '(' expression ')' | %name | !name | number. The cursor ends on
// the first character that is not part of the expression.
int32_t EvalIntExpr(ScriptContext& engine, Cursor& c);

// One comparison, textual or numeric: 1 or 0.
int EvalCondition(ScriptContext& engine, Cursor& c);

// Statement lines beginning with '%' and '$' (the cursor stands on the sigil).
void RunIntAssignment(ScriptContext& engine, ExecContext& ctx, Cursor& c);
void RunStringAssignment(ScriptContext& engine, ExecContext& ctx, Cursor& c);
constexpr size_t kMaxAssignedText = 65535;

// Tells the authors' tools of text left over after `what` was read.
void NoteRest(ScriptContext& engine, const Cursor& c, std::string_view what);

// One item of an argument list: a variable, a literal or a named constant.
struct ArgItem {
  enum Status { kOk, kMissingVariable, kBadVariable, kMissingConstant, kBadConstant };
  Status status = kOk;
  char sigil = 0;    // of a variable item
  std::string name;  // of a variable or constant item
  ScriptValue value;
};
ArgItem ReadArgItem(ScriptContext& engine, Cursor& c);

// Fills ArgSlots from "(item, item, ...)"; without '(' the slots stay empty.
void ReadArgList(ScriptContext& engine, Cursor& c);

// x raised to y by repeated squaring (a negative y gives the reciprocal),
// truncated toward zero.
int32_t IntPower(int32_t x, int32_t y);

}  // namespace tul
