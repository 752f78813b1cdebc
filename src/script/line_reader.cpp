#include "script/line_reader.h"

#include "script/messages.h"
#include "script/script_context.h"

namespace tul {

namespace {

bool AtLineEnd(const Cursor& c) { return c.Peek() == '\n' || (c.Peek() == '\r' && c.Peek(1) == '\n'); }

void ConsumeLineEnd(Cursor& c) {
  if (c.Peek() == '\r') c.Skip();
  if (c.Peek() == '\n') {
    c.Skip();
    ++c.line;
  }
}

void SkipToLineEnd(Cursor& c) {
  while (!c.AtEnd() && !AtLineEnd(c)) c.Skip();
}

void SkipPhysicalLine(Cursor& c) {
  SkipToLineEnd(c);
  ConsumeLineEnd(c);
}

bool IsStatementStart(unsigned char b) {
  return IsAsciiAlnum(b) || b == '_' || b == '^' || b == ':' || b == '$' || b == '%' || b == '!';
}

bool IsTextStart(unsigned char b) { return IsLeadByte(b) || b == '[' || b == '\\' || b == '@'; }

// The logical line being built, bounded at 65,535 bytes. Characters are put
// whole, so a cut never splits a double-byte character.
class LineWriter {
 public:
  explicit LineWriter(std::string& out) : out_(out) {}
  void Put(std::string_view s) {
    if (out_.size() + s.size() > kMaxLogicalLine) {
      overflow_ = true;
      return;
    }
    out_.append(s);
  }
  void Put(char ch) { Put(std::string_view(&ch, 1)); }
  void PutChar(const Cursor& c, size_t len) { Put(c.text.substr(c.pos, len)); }
  const std::string& Text() const { return out_; }
  bool Overflowed() const { return overflow_; }

 private:
  std::string& out_;
  bool overflow_ = false;
};

void ReadStatementLine(Cursor& c, LineWriter& w) {
  while (!c.AtEnd() && !AtLineEnd(c)) {
    char ch = c.Peek();
    if (ch == '#') {
      SkipToLineEnd(c);
      break;
    }
    size_t len = CharLength(c);
    if (ch != ' ' && ch != '\t') w.PutChar(c, len);
    c.Skip(len);
  }
  ConsumeLineEnd(c);
}

void ShowBadText(ScriptContext& engine, const LineWriter& w, Caption caption, int line) {
  ShowScriptMessage(engine, caption, w.Text(), line);
}

// A name label "[...]". Returns true when it ends its physical line, so that
// the next physical line is joined without a line-break code.
bool ReadNameLabel(ScriptContext& engine, Cursor& c, LineWriter& w) {
  w.Put('[');
  c.Skip();
  for (;;) {
    if (c.AtEnd() || AtLineEnd(c)) {
      ShowScriptMessage(engine, Caption::kDebug, "名前表示指定が不正です。", {}, c.line);
      return false;
    }
    if (c.Peek() == ']') break;
    size_t len = CharLength(c);
    w.PutChar(c, len);
    c.Skip(len);
  }
  w.Put(']');
  c.Skip();
  c.SkipBlanks();
  if (c.AtEnd() || AtLineEnd(c) || c.Peek() == '#') return true;
  if (CharLength(c) != 2) ShowScriptMessage(engine, Caption::kDebug, "名前表示指定が不正です。", {}, c.line);
  return false;
}

bool EndsEscapeParameter(const Cursor& c) {
  char ch = c.Peek();
  return c.AtEnd() || AtLineEnd(c) || CharLength(c) == 2 || ch == '\\' || ch == '@' || ch == '[' ||
         ch == '#';
}

// An escape at '\' or '@'. False for an unknown letter: the line ends there.
bool ReadEscape(ScriptContext& engine, Cursor& c, LineWriter& w) {
  char letter = c.Peek(1);
  char lower = static_cast<char>(letter | 0x20);
  bool simple = (letter >= '0' && letter <= '9') || lower == 'n' || lower == 'p' || lower == 'i' || lower == 'f';
  bool with_parameter = lower == 'c' || lower == 's';
  if (!simple && !with_parameter) {
    ShowBadText(engine, w, Caption::kBadText, c.line);
    return false;
  }
  w.PutChar(c, 1);
  w.Put(letter);
  c.Skip(2);
  if (with_parameter) {
    while (!EndsEscapeParameter(c)) {
      if (c.Peek() != ' ' && c.Peek() != '\t') w.PutChar(c, 1);
      c.Skip();
    }
  }
  return true;
}

void ReadTextLine(ScriptContext& engine, Cursor& c, LineWriter& w) {
  bool continuation = engine.script.mode != 2;
  bool after_name = false;
  for (;;) {
    if (c.AtEnd()) return;
    char ch = c.Peek();
    if (ch == '#' || AtLineEnd(c)) {
      SkipToLineEnd(c);
      if (c.AtEnd()) return;
      ConsumeLineEnd(c);
      // Joined: a following line that starts with a double-byte character or
      // '@', or after a name label alone on its line, with any code.
      const bool joins = IsLeadByte(c.Byte()) || c.Peek() == '@' || (after_name && c.Peek() == '\\');
      if (!continuation || !joins) return;
      if (!after_name) w.Put("\\n");
      after_name = false;
      continue;
    }
    if (ch == ' ' || ch == '\t') {
      c.Skip();
      continue;
    }
    size_t len = CharLength(c);
    if (len == 2) {
      w.PutChar(c, 2);
      c.Skip(2);
      continue;
    }
    if (ch == '[') {
      continuation = true;
      after_name = ReadNameLabel(engine, c, w);
      continue;
    }
    if (ch == '\\' || ch == '@') {
      if (ReadEscape(engine, c, w)) continue;
      SkipPhysicalLine(c);
      return;
    }
    // A single-byte character has no place in message text: the line ends
    // after it, and the rest of its physical line is not read as a statement.
    w.Put(ch);
    c.Skip();
    ShowBadText(engine, w, Caption::kBadTextByte, c.line);
    SkipPhysicalLine(c);
    return;
  }
}

void ReadChoiceLine(ScriptContext& engine, Cursor& c, LineWriter& w) {
  w.Put('/');
  c.Skip();
  for (;;) {
    if (c.AtEnd()) {
      ShowScriptMessage(engine, Caption::kDebug, "選択肢の終わりを示す // がありません。", {}, c.line_start);
      return;
    }
    if (AtLineEnd(c)) {
      ConsumeLineEnd(c);
      continue;
    }
    char ch = c.Peek();
    if (ch == '#') {
      SkipToLineEnd(c);
      continue;
    }
    if (ch == '/') {
      if (c.Peek(1) == '/') {
        w.Put("//");
        SkipPhysicalLine(c);
        return;
      }
      w.Put('/');
      c.Skip();
      continue;
    }
    // Item texts are double-byte characters only; other bytes are passed over.
    size_t len = CharLength(c);
    if (len == 2) w.PutChar(c, 2);
    c.Skip(len);
  }
}

}  // namespace

bool ReadLogicalLine(ScriptContext& engine, Cursor& c, std::string& out) {
  out.clear();
  LineWriter w(out);
  for (;;) {
    c.SkipBlanks();
    if (c.AtEnd()) return false;
    if (c.Peek() != '#') break;
    SkipPhysicalLine(c);
  }
  c.line_start = c.line;
  unsigned char b = c.Byte();
  if (AtLineEnd(c)) {
    ConsumeLineEnd(c);
  } else if (IsStatementStart(b)) {
    ReadStatementLine(c, w);
  } else if (IsTextStart(b)) {
    ReadTextLine(engine, c, w);
  } else if (b == '/') {
    ReadChoiceLine(engine, c, w);
  } else {
    SkipPhysicalLine(c);
  }
  if (w.Overflowed()) {
    ShowScriptMessage(engine, Caption::kDebug, "1行が65535バイトを超えています。超えた部分は捨てられます。", {},
                      c.line_start);
  }
  return true;
}

}  // namespace tul
