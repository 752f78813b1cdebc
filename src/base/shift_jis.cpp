/*
 * Cuts Shift-JIS text at a byte limit without splitting a double-byte character.
 */
#include "base/shift_jis.h"

namespace tul {

size_t CharBoundaryAtMost(std::string_view s, size_t limit) {
  size_t i = 0;
  while (i < s.size()) {
    size_t len = CharLengthAt(s, i);
    if (i + len > limit) break;
    i += len;
  }
  return i;
}

void AppendBounded(std::string& out, std::string_view piece, size_t limit) {
  // Keeps the unsigned subtraction below from wrapping when out already exceeds limit.
  if (out.size() >= limit) return;
  out.append(piece.substr(0, CharBoundaryAtMost(piece, limit - out.size())));
}

}  // namespace tul
