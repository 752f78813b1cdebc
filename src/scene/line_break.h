// Where a line of window text breaks: hanging punctuation and small kana may
// stand one place past the line end, an opening bracket never ends a line.
#pragma once

#include <cstdint>
#include <string_view>

namespace tul {

// The two-byte code at text[pos] (first byte high); missing bytes count as 0.
uint16_t CodeAt(std::string_view text, size_t pos);

// Punctuation and closing brackets that may hang past the line end.
bool IsHangingCode(uint16_t code);
// Opening brackets, which never end a line.
bool IsOpeningBracket(uint16_t code);
// Iteration marks, the long vowel mark, the ellipsis and small kana.
bool IsClingingCode(uint16_t code);

// Whether the line breaks after a character that brought it to `column`
// characters, with `rest` the text after that character.
bool BreaksAfter(int column, int chars_per_line, std::string_view rest);

}  // namespace tul
