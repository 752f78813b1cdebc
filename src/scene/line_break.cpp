/*
 * Decides where window text wraps, working on two-byte Shift-JIS codes. The caller asks after each
 * character, and the answer depends on the column reached and on the one or two codes that follow.
 */
#include "scene/line_break.h"

namespace tul {
namespace {

constexpr uint16_t kNewLineLower = 0x5C6E;  // "\n"
constexpr uint16_t kNewLineUpper = 0x5C4E;  // "\N"

bool InRange(uint16_t c, uint16_t lo, uint16_t hi) { return c >= lo && c <= hi; }
bool Odd(uint16_t c) { return (c & 1) != 0; }

}  // namespace

uint16_t CodeAt(std::string_view text, size_t pos) {
  auto byte = [&](size_t i) -> uint16_t { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
  return static_cast<uint16_t>(byte(pos) << 8 | byte(pos + 1));
}

bool IsHangingCode(uint16_t c) {
  // Up to 0x814F every code hangs; above that only even ones do, since brackets alternate: 0x8175
  // opens and 0x8176 closes.
  return InRange(c, 0x8101, 0x81FF) && (c <= 0x814F || (c <= 0x817B && !Odd(c)));
}

bool IsOpeningBracket(uint16_t c) { return InRange(c, 0x8165, 0x817B) && Odd(c); }

bool IsClingingCode(uint16_t c) {
  switch (c) {
    case 0x8158: case 0x815B: case 0x8163:                            // 々 ー …
    case 0x82E1: case 0x82E3: case 0x82C1: case 0x82E5: case 0x82EC:  // ゃ ゅ っ ょ ゎ
    case 0x8362: case 0x838E: case 0x8395: case 0x8396:               // ッ ヮ ヵ ヶ
      return true;
    default:
      break;
  }
  if (InRange(c, 0x829F, 0x82A7) && Odd(c)) return true;   // ぁ ぃ ぅ ぇ ぉ
  if (InRange(c, 0x8340, 0x8348) && !Odd(c)) return true;  // ァ ィ ゥ ェ ォ
  return InRange(c, 0x8383, 0x8387) && Odd(c);             // ャ ュ ョ
}

bool BreaksAfter(int column, int chars_per_line, std::string_view rest) {
  const uint16_t next = CodeAt(rest, 0);
  // With 20 characters a line, an opening bracket due as the 20th breaks the line at 19.
  if (column < chars_per_line) return column == chars_per_line - 1 && IsOpeningBracket(next);
  const unsigned char first = rest.empty() ? 0 : static_cast<unsigned char>(rest[0]);
  if (next == kNewLineLower || next == kNewLineUpper || first == 0) return false;
  if (first == '@' && column == chars_per_line) return false;
  if (column != chars_per_line) return true;
  if (IsHangingCode(next)) return false;
  const uint16_t after = CodeAt(rest, 2);
  // A clinging code stays on the line unless hanging punctuation follows it, which would need a
  // second place past the end.
  return !(IsClingingCode(next) && after != kNewLineLower && !IsHangingCode(after));
}

}  // namespace tul
