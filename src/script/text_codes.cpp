/*
 * Splits a message line into pieces, each with its code, its length in bytes and, for names, a
 * view into the text. A caller walks the line by adding the length to its position and calling
 * ReadTextPiece again until it gets kEnd, whose length is 0. Operands point into the caller's text
 * and are valid only as long as it is.
 */
#include "script/text_codes.h"

#include <algorithm>
#include <cctype>

#include "base/shift_jis.h"

namespace tul {
namespace {

// A voice name: at most 16 bytes, up to a double-byte character, a code, a
// name label or the end.
size_t VoiceNameLength(std::string_view s, size_t from) {
  size_t i = from;
  while (i < s.size() && i - from < kVoiceNameMax) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (IsLeadByte(b) || b == 0 || b == '@' || b == '\\' || b == '[') break;
    ++i;
  }
  return i - from;
}

}  // namespace

// Stops at the same bytes as a voice name but has no length limit.
size_t VariableNameLength(std::string_view s, size_t from) {
  size_t i = from;
  while (i < s.size()) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (IsLeadByte(b) || b == 0 || b == '\\' || b == '@' || b == '[') break;
    ++i;
  }
  return i - from;
}

TextPiece ReadTextPiece(std::string_view text, size_t pos) {
  if (pos >= text.size() || text[pos] == '\0') return {};
  const char first = text[pos];
  if (first == '[') {
    // The search steps by whole characters because the trail byte of a Shift-JIS character can
    // equal ']'. "[Al]x" gives the operand "Al" and length 4, while an unclosed label runs to the
    // end of the text.
    size_t end = pos + 1;
    while (end < text.size() && text[end] != ']') end += CharLengthAt(text, end);
    // A two-byte step at a cut-off last character can pass the end, so the position is pulled
    // back.
    end = std::min(end, text.size());
    const std::string_view name = text.substr(pos + 1, end - (pos + 1));
    return {TextCode::kSpeaker, (end < text.size() ? end + 1 : end) - pos, name};
  }
  // A code sign as the last byte has no letter after it and is returned as an ordinary character
  // below.
  if ((first == '\\' || first == '@') && pos + 1 < text.size()) {
    const char letter = text[pos + 1];
    switch (std::tolower(static_cast<unsigned char>(letter))) {
      case 'n': return {TextCode::kNewLine, 2, {}};
      case 'p': return {TextCode::kPagePrompt, 2, {}};
      case 'f': return {TextCode::kFullPrompt, 2, {}};
      case 'i': return {TextCode::kImmediate, 2, {}};
      case 'c': {
        const size_t n = VoiceNameLength(text, pos + 2);
        return {TextCode::kVoice, 2 + n, text.substr(pos + 2, n)};
      }
      case 's': {
        const size_t n = VariableNameLength(text, pos + 2);
        return {TextCode::kVariable, 2 + n, text.substr(pos + 2, n)};
      }
      default:
        if (letter >= '0' && letter <= '9') return {TextCode::kCharacter, 2, {}};
        return {TextCode::kUnknown, 2, {}};
    }
  }
  return {TextCode::kCharacter, CharLengthAt(text, pos), {}};
}

}  // namespace tul
