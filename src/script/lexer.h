// Readers of script text: identifiers, string literals, numbers, operators.
// Statements are parsed straight from their text each time they run.
#pragma once

#include "base/shift_jis.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tul {

struct ScriptContext;

// A position in script text. A NUL byte or the end of the view ends the text.
struct Cursor {
  std::string_view text;
  size_t pos = 0;
  int line = 1;        // physical line, counted by the line reader
  int line_start = 1;  // physical line where the last logical line began

  char Peek(size_t ahead = 0) const {
    size_t at = pos + ahead;
    return at < text.size() ? text[at] : '\0';
  }
  unsigned char Byte(size_t ahead = 0) const { return static_cast<unsigned char>(Peek(ahead)); }
  bool AtEnd() const { return Peek() == '\0'; }
  void Skip(size_t n = 1) { pos = pos + n < text.size() ? pos + n : text.size(); }
  void SkipBlanks() {
    while (Peek() == ' ' || Peek() == '\t') Skip();
  }
  std::string_view Rest() const { return pos < text.size() ? text.substr(pos) : std::string_view(); }
};

// Bytes taken by the character at the cursor: 2 for a lead byte with a trail
// byte after it, else 1 (0 at the end of the text).
size_t CharLength(const Cursor& c);

constexpr size_t kMaxToken = 255;  // identifiers and string literals

// Letters, digits, '_' and double-byte characters. Longer than 255 bytes: cut
// to 255 with a message; the rest of the identifier is consumed.
std::string ReadIdentifier(ScriptContext& engine, Cursor& c);
// The cursor stands after the opening quote; reads through the closing double
// quote. A backslash takes the next character as it stands.
std::string ReadStringLiteral(ScriptContext& engine, Cursor& c);
// An optional '-' or '~', an optional "0x", then hexadecimal digit characters
// (at most 32 characters in all).
std::string ReadNumber(Cursor& c);
int32_t NumberValue(std::string_view text);

// The 27 operators in search order, ended by an empty entry.
extern const char* const OPERATOR_TABLE[28];
enum OperatorIndex : int {
  kOpAddAssign = 0, kOpSubAssign, kOpMulAssign, kOpDivAssign, kOpModAssign, kOpPowAssign,
  kOpAdd, kOpSub, kOpMul, kOpDiv, kOpMod, kOpPow,
  kOpAndAssign, kOpOrAssign, kOpXorAssign, kOpNotAssign,
  kOpAnd, kOpOr, kOpXor, kOpNot,
  kOpEq, kOpNe, kOpLe, kOpGe, kOpLt, kOpGt, kOpAssign,
};

struct Operator {
  std::string text;
  int index = -1;
};
// One operator of up to two characters; empty text and -1 when none stands here.
Operator ReadOperator(Cursor& c);

}  // namespace tul
