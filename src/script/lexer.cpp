/*
 * Each reader takes one token at the cursor, moves the cursor past it and returns the token.
 * Nothing is kept between calls, so the caller picks the reader by what stands at the cursor.
 * CharLength gives the step through names and strings, which keeps a trail byte from being read as
 * a character of its own. A number takes two calls: ReadNumber collects its characters and
 * NumberValue converts them.
 */
#include "script/lexer.h"

#include "script/messages.h"

namespace tul {

// Kept in the order of OperatorIndex, because the position found here becomes Operator::index. The
// empty string ends the search loop.
const char* const OPERATOR_TABLE[28] = {
    "+=", "-=", "*=", "/=", "%=", "`=", "+",  "-",  "*",  "/",  "%",  "`",  "&=", "|=",
    "^=", "~=", "&",  "|",  "^",  "~",  "==", "!=", "<=", ">=", "<",  ">",  "=",  "",
};

size_t CharLength(const Cursor& c) {
  if (c.AtEnd()) return 0;
  // Past the end this is 0, so a lone lead byte at the end of the text counts as one byte.
  unsigned char trail = c.Byte(1);
  if (IsLeadByte(c.Byte()) && trail >= 0x40 && trail != 0x7F && trail <= 0xFC) return 2;
  return 1;
}

namespace {

// Cuts an over-long token to 255 bytes and says so.
void CutToken(ScriptContext& engine, std::string& token, Caption caption) {
  if (token.size() <= kMaxToken) return;
  token.resize(CharBoundaryAtMost(token, kMaxToken));
  ShowScriptMessage(engine, caption, token);
}

}  // namespace

std::string ReadIdentifier(ScriptContext& engine, Cursor& c) {
  std::string out;
  for (;;) {
    unsigned char b = c.Byte();
    size_t len = CharLength(c);
    if (len == 2) {
      out.append(c.text.substr(c.pos, 2));
    } else if (IsAsciiAlnum(b) || b == '_') {
      out.push_back(static_cast<char>(b));
    } else {
      break;
    }
    c.Skip(len);
  }
  CutToken(engine, out, Caption::kTokenCut);
  return out;
}

std::string ReadStringLiteral(ScriptContext& engine, Cursor& c) {
  std::string out;
  bool closed = false;
  while (!c.AtEnd()) {
    if (c.Peek() == '"') {
      c.Skip();
      closed = true;
      break;
    }
    // The escaped character is copied below without a test, so a\"b reads as a"b and the quote
    // does not close the string.
    if (c.Peek() == '\\') {
      c.Skip();
      if (c.AtEnd()) break;
    }
    // Both bytes are taken at once; a trail byte 0x5C would otherwise pass for a backslash in the
    // next round.
    size_t len = CharLength(c);
    out.append(c.text.substr(c.pos, len));
    c.Skip(len);
  }
  if (!closed) NoteForAuthor(engine, "the string is not closed by '\"'");
  CutToken(engine, out, Caption::kStringCut);
  return out;
}

namespace {
bool IsHexDigit(char ch) {
  return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F') || (ch >= 'a' && ch <= 'f');
}
}  // namespace

std::string ReadNumber(Cursor& c) {
  constexpr size_t kMaxNumber = 32;
  std::string out;
  if (c.Peek() == '-' || c.Peek() == '~') {
    out.push_back(c.Peek());
    c.Skip();
  }
  if (c.Peek() == '0' && (c.Peek(1) == 'x' || c.Peek(1) == 'X')) {
    out.push_back('0');
    out.push_back(c.Peek(1));
    c.Skip(2);
  }
  // Hexadecimal digits are taken even without "0x": "12AB" is consumed whole, and NumberValue then
  // stops at the 'A' and answers 12.
  while (out.size() < kMaxNumber && IsHexDigit(c.Peek())) {
    out.push_back(c.Peek());
    c.Skip();
  }
  return out;
}

int32_t NumberValue(std::string_view text) {
  char sign = 0;
  if (!text.empty() && (text[0] == '-' || text[0] == '~')) {
    sign = text[0];
    text.remove_prefix(1);
  }
  // Digits accumulate modulo 2^32, as the 32-bit value they end up in.
  uint32_t value = 0;
  if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    for (char ch : text.substr(2)) {
      uint32_t d = ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10;
      if (!IsHexDigit(ch)) break;
      value = value * 16 + d;
    }
  } else {
    for (char ch : text) {
      if (ch < '0' || ch > '9') break;
      value = value * 10 + static_cast<uint32_t>(ch - '0');
    }
  }
  // Done on the unsigned value, where wrapping is defined: "-1" becomes 0xFFFFFFFF and so does
  // "~0", both -1 in the result.
  if (sign == '-') value = 0u - value;
  if (sign == '~') value = ~value;
  return static_cast<int32_t>(value);
}

Operator ReadOperator(Cursor& c) {
  static constexpr std::string_view kOperatorChars = "!%&*+-/<=>^|~`";
  Operator op;
  char ch = c.Peek();
  if (ch == '\0' || kOperatorChars.find(ch) == std::string_view::npos) return op;
  op.text.push_back(ch);
  c.Skip();
  if (c.Peek() == '=') {
    op.text.push_back('=');
    c.Skip();
  }
  // The table holds every one- and two-character form, so the index is found
  // by its characters alone.
  char second = op.text.size() > 1 ? '=' : '\0';
  // For a single character `second` equals the terminator of the entry, so "+" passes over "+=" at
  // 0 and stops at 6.
  for (int i = 0; OPERATOR_TABLE[i][0] != '\0'; ++i) {
    if (OPERATOR_TABLE[i][0] == ch && OPERATOR_TABLE[i][1] == second) {
      op.index = i;
      break;
    }
  }
  return op;
}

}  // namespace tul
