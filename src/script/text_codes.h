// The text codes of a message line, read one piece at a time: characters,
// the '\' and '@' pairs with their letters and digits, voice names, '\s'
// variable names and the speaker name in brackets. The interpreter's line
// builder, the text display's reveal and its page redraw all read text here.
#pragma once

#include <cstddef>
#include <string_view>

namespace tul {

enum class TextCode {
  kEnd,          // the end of the text (or a zero byte)
  kCharacter,    // one or two bytes shown as a glyph (digit pairs too)
  kSpeaker,      // "[name]"; the operand is the name
  kNewLine,      // \n
  kPagePrompt,   // \p
  kFullPrompt,   // \f: the end of the page
  kImmediate,    // \i: the script goes on at once
  kVoice,        // \c and the voice name (the operand)
  kVariable,     // \s and a string variable's name (the operand)
  kUnknown,      // '\' or '@' and any other letter: the text ends there
};

struct TextPiece {
  TextCode code = TextCode::kEnd;
  size_t length = 0;          // bytes from the piece's start to the next piece
  std::string_view operand;   // the speaker, voice or variable name
};

// The piece of `text` at `pos`.
TextPiece ReadTextPiece(std::string_view text, size_t pos);

constexpr size_t kVoiceNameMax = 16;

// Bytes of a variable name from `from`: up to a double-byte character, a
// code, a name label or the end.
size_t VariableNameLength(std::string_view text, size_t from);

}  // namespace tul
