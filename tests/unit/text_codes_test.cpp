#include "script/text_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_codec.h"

namespace tul {
namespace {

// The pieces of a text as "code:operand" (or "code:length").
std::vector<std::string> Pieces(const std::string& sjis) {
  static const char* kNames[] = {"end", "char", "speaker", "newline", "page", "full", "immediate", "voice", "variable", "unknown"};
  std::vector<std::string> out;
  for (size_t pos = 0;;) {
    const TextPiece p = ReadTextPiece(sjis, pos);
    if (p.code == TextCode::kEnd) break;
    std::string name = kNames[static_cast<int>(p.code)];
    out.push_back(name + ":" + (p.operand.empty() ? std::to_string(p.length) : platform::Cp932ToUtf8(p.operand)));
    pos += p.length;
  }
  return out;
}

TEST(TextCodesTest, PiecesOfALine) {
  const std::string text = platform::Utf8ToCp932("[ミナ]あ\\cA01い@Nう\\p\\3\\sname\\x\\f");
  EXPECT_EQ(Pieces(text), (std::vector<std::string>{"speaker:ミナ", "char:2", "voice:A01", "char:2", "newline:2", "char:2",
                                                    "page:2", "char:2", "variable:name", "unknown:2", "full:2"}));
  // A voice name ends at a name label and after 16 bytes; a lone code byte is a character.
  EXPECT_EQ(Pieces("\\cv01[x]"), (std::vector<std::string>{"voice:v01", "speaker:x"}));
  EXPECT_EQ(Pieces("\\c0123456789abcdefgh"), (std::vector<std::string>{"voice:0123456789abcdef", "char:1", "char:1"}));
  EXPECT_EQ(Pieces("a\\"), (std::vector<std::string>{"char:1", "char:1"}));
  EXPECT_EQ(Pieces("[open"), (std::vector<std::string>{"speaker:open"}));
}

}  // namespace
}  // namespace tul
