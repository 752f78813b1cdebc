/*
 * Turns one script line into what the message window or the choice display shows. A text line goes
 * through a builder that copies it into the shared text buffer, puts in variable values, takes the
 * speaker's name and counts characters; the result goes to the backlog and is then handed over
 * with the text task and the wait state. A choice line is laid out in the fixed choice slots
 * instead, relative to the current window. Both paths read the context's current node, which must
 * not be null, and work on the shared TextHandover, whose current window may be missing.
 */
#include "script/text_line.h"

#include <algorithm>
#include <cctype>

#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/messages.h"
#include "script/text_codes.h"
#include "script/variables.h"
#include "script/script_context.h"

namespace tul {
namespace {

constexpr size_t kTextMax = kTextBufferBytes - 1;  // room for the terminator

// Looks in the running context first, then in the globals. An undeclared name or a numeric
// variable gives empty text, so nothing is inserted. The view points into the node and holds only
// while its text is unchanged.
std::string_view VariableText(ScriptContext& engine, ExecContext& ctx, std::string_view name) {
  ScriptNode* var = FindScoped(engine.script, ctx, name);
  return var && var->kind == kKindString ? std::string_view(var->text) : std::string_view();
}

void ReportNoWindowForName(ScriptContext& engine) {
  ShowScriptMessage(engine, Caption::kDebug, "名前ラベルを表示するカレントウィンドウが設定されていません。", {});
}

// Shows the current window when a name or a choice needs it.
void OpenWindow(TextHandover& t, MessageWindow& w) {
  if (w.state == kWindowShown) return;
  // Only a window hidden by the script asks for a redraw of the whole screen; one hidden by the
  // player just gets the window redraw.
  if (w.state == kWindowHiddenByScript) t.full_redraw = true;
  w.state = kWindowShown;
  t.window_redraw_requested = true;
}

// Serves a single line: the count and the end flag start at their initial values with the object,
// and Build does not reset them.
class TextLineBuilder {
 public:
  TextLineBuilder(ScriptContext& engine, ExecContext& ctx) : engine_(engine), ctx_(ctx), t_(engine.text) {}

  // Copies the line into the text buffer; answers whether it ended at a \f or \i code.
  bool Build(std::string_view line) {
    std::string& out = t_.text_buffer;
    out.clear();
    // Points into the windows vector, so that must not grow during the build. With no current
    // window it is null, and names and new lines then move no text position.
    w_ = t_.CurrentWindow();
    size_t i = 0;
    while (i < line.size() && out.size() < kTextMax) {
      unsigned char b = static_cast<unsigned char>(line[i]);
      // A double-byte character is taken whole, because in Shift-JIS its second byte can equal
      // '\', '@' or '['. Single bytes outside codes are copied but not counted.
      if (IsLeadByte(b) && i + 1 < line.size()) {
        AppendBounded(out, line.substr(i, 2), kTextMax);
        ++count_;
        i += 2;
      } else if (b == '\\' || b == '@') {
        // The answer is true after \f or \i, and false when an unknown or incomplete code cut the
        // line short.
        if (!Escape(line, i)) return ended_by_code_;
      } else if (b == '[') {
        i = NameLabel(line, i);
      } else {
        out.push_back(static_cast<char>(b));
        ++i;
      }
    }
    return false;
  }

  int count() const { return count_; }

 private:
  // False when the code ends the text.
  bool Escape(std::string_view line, size_t& i) {
    std::string& out = t_.text_buffer;
    const TextPiece piece = ReadTextPiece(line, i);
    switch (piece.code) {
      case TextCode::kVoice:
      case TextCode::kPagePrompt:  // the text display waits there
        AppendBounded(out, line.substr(i, piece.length), kTextMax);
        break;
      case TextCode::kFullPrompt:
      case TextCode::kImmediate:
        AppendBounded(out, line.substr(i, piece.length), kTextMax);
        ended_by_code_ = true;
        return false;
      case TextCode::kNewLine:
        AppendBounded(out, line.substr(i, piece.length), kTextMax);
        if (w_) {
          ++w_->line;
          w_->column = 0;
        }
        break;
      case TextCode::kVariable:
        // The value replaces the code here, so the text display never sees the variable's name.
        // The inserted text is not scanned again by this loop.
        AppendBounded(out, VariableText(engine_, ctx_, piece.operand), kTextMax);
        break;
      case TextCode::kCharacter:
        if (piece.length != 2) return false;  // a code letter is missing
        AppendBounded(out, line.substr(i, piece.length), kTextMax);  // a digit pair counts as a character
        ++count_;
        break;
      default:
        return false;  // an unknown code ends the text and is dropped
    }
    i += piece.length;
    return true;
  }

  // Copies "[name]" and takes the name as the speaker; answers the index after it.
  size_t NameLabel(std::string_view line, size_t i) {
    std::string& out = t_.text_buffer;
    if (!w_) {
      ReportNoWindowForName(engine_);
    } else {
      OpenWindow(t_, *w_);
    }
    t_.speaker_name.clear();
    AppendBounded(out, "[", kTextMax);
    ++i;
    while (i < line.size() && line[i] != ']') {
      unsigned char b = static_cast<unsigned char>(line[i]);
      if (b == '\\' && i + 1 < line.size()) {
        // The name stops at the closing bracket at the latest. For "[\sNAME]" the backslash is at
        // 1, the name starts at 3 and ']' is at 7, so n is at most 4 and reading goes on at 7.
        // Without a ']' the subtraction gives a huge number and the variable name length decides.
        size_t n = std::min(VariableNameLength(line, i + 2), line.find(']', i + 2) - (i + 2));
        std::string_view text = VariableText(engine_, ctx_, line.substr(i + 2, n));
        AppendBounded(out, text, kTextMax);
        AppendBounded(t_.speaker_name, text, kSpeakerNameBytes);
        i += 2 + n;
        continue;
      }
      // Stepping over both bytes keeps a second byte equal to ']' or '\' from ending the name or
      // starting a variable.
      size_t len = IsLeadByte(b) && i + 1 < line.size() ? 2 : 1;
      AppendBounded(out, line.substr(i, len), kTextMax);
      AppendBounded(t_.speaker_name, line.substr(i, len), kSpeakerNameBytes);
      i += len;
    }
    // An unclosed label runs to the end of the line; no bracket is added and Build then stops.
    if (i < line.size()) {
      AppendBounded(out, "]", kTextMax);
      ++i;
    }
    if (w_) {
      w_->line = 1;
      w_->column = 0;
      w_->cursor_x = w_->origin_x;
      w_->cursor_y = static_cast<int16_t>(w_->cursor_y + t_.font.size + w_->line_spacing);
    }
    return i;
  }

  ScriptContext& engine_;
  ExecContext& ctx_;
  TextHandover& t_;
  MessageWindow* w_ = nullptr;
  int count_ = 0;
  bool ended_by_code_ = false;
};

// False on the last line of the script, since there is no next node to look at.
bool NextLineIsEmpty(const ExecContext& ctx) { return ctx.node && ctx.node->next && ctx.node->next->text.empty(); }

}  // namespace

void NewTextLine(MessageWindow& w, const FontMetrics& font) {
  w.cursor_x = w.origin_x;
  w.column = 0;
  ++w.line;
  w.cursor_y = static_cast<int16_t>(w.cursor_y + font.size + w.line_spacing);
  if (w.line >= w.lines_per_page) {
    w.line = 0;
    w.cursor_y = w.origin_y;
  }
}

int PrepareTextLine(ScriptContext& engine, ExecContext& ctx) {
  TextLineBuilder builder(engine, ctx);
  bool ended_by_code = builder.Build(ctx.node->text);
  // A page ends where the script leaves an empty line (one code is enough).
  if (engine.script.mode != 2 && NextLineIsEmpty(ctx) && !ended_by_code) AppendBounded(engine.text.text_buffer, "\\f", kTextMax);
  return builder.count();
}

void RunTextLine(ScriptContext& engine, ExecContext& ctx) {
  TextHandover& t = engine.text;
  engine.flags.continue_flag = false;
  t.char_count = 0;
  const int chars = PrepareTextLine(engine, ctx);

  // Comes after the build, because the backlog takes the prepared text with its variables filled
  // in.
  engine.presenter->AddBacklogEntry(t.text_buffer);
  MessageWindow* w = t.CurrentWindow();
  if (!w) ShowScriptMessage(engine, Caption::kDebug, "テキストを表示するカレントウィンドウが設定されていません。", {});
  if (w && !t.window_redraw_requested) {
    w->column = 0;
    w->line = 0;
  }
  t.char_count = chars;
  HandOverLine(t);
  // Uses the character count, so it must come after char_count is set.
  engine.settings[kSetAutoDeadline] =
      static_cast<int>(static_cast<uint32_t>(AutoAdvanceDeadline(engine.settings, engine.Now(), t.char_count)));
  if (engine.script.mode == 0) engine.flags.save_enabled = engine.flags.load_enabled = false;
}

void RunChoiceLine(ScriptContext& engine, ExecContext& ctx) {
  TextHandover& t = engine.text;
  engine.flags.continue_flag = false;
  MessageWindow* w = t.CurrentWindow();
  if (!w) {
    ReportNoWindowForName(engine);
  } else {
    OpenWindow(t, *w);
  }
  const int cpl = w ? w->chars_per_line : 0;
  const int width = w ? (t.font.char_width + w->char_spacing) * cpl : 0;
  const int height = t.font.size + (w ? w->line_spacing : 0);
  for (int i = 0; i < kChoiceSlots; ++i) {
    ChoiceSlot& s = t.choices[static_cast<size_t>(i)];
    s = ChoiceSlot{};
    // As i stays below kChoiceSlots, the quotient is 0 and the remainder is i: the slots stand in
    // one column. With a height of 30 and the cursor at y 10, slot 2 starts at 70.
    s.x = static_cast<int16_t>((w ? w->cursor_x : 0) + width * (i / kChoiceSlots));
    s.y = static_cast<int16_t>((w ? w->cursor_y : 0) + height * (i % kChoiceSlots));
    s.width = static_cast<int16_t>(width);
    s.height = static_cast<int16_t>(height);
  }

  std::string_view line = ctx.node->text;
  // Two bytes per character, as choice texts hold double-byte characters only.
  const size_t line_bytes = cpl > 0 ? static_cast<size_t>(cpl) * 2 : 0;
  t.choice_count = 0;
  bool dropped = false;
  // A leading '/' is optional. Items are parted by '/', and "//" ends the list and makes the
  // script wait for a selection.
  size_t i = line.empty() || line[0] != '/' ? 0 : 1;
  while (i < line.size()) {
    if (line[i] == '/') {
      if (i + 1 < line.size() && line[i + 1] == '/') {
        t.wait_state = PND_SLCT;
        break;
      }
      ++i;
      continue;
    }
    // One item, up to the next '/'.
    int slot = t.choice_count;
    // Items past the last slot are still read and counted, but their text is not stored; the count
    // is brought back to kChoiceSlots below.
    if (slot >= kChoiceSlots) dropped = true;
    ++t.choice_count;
    while (i < line.size() && line[i] != '/') {
      unsigned char b = static_cast<unsigned char>(line[i]);
      if (!IsLeadByte(b) || i + 1 >= line.size()) {
        ++i;  // single-byte characters are outside the choice syntax
        continue;
      }
      if (slot < kChoiceSlots) {
        ChoiceSlot& s = t.choices[static_cast<size_t>(slot)];
        // Adds whole characters only, so a text stops at 254 bytes, not 255.
        if (s.text.size() + 2 <= kChoiceTextBytes) s.text.append(line.substr(i, 2));
      }
      i += 2;
    }
  }
  // A text longer than one line makes its slot taller and moves the later ones down.
  int moved = 0;
  // With 40 bytes a line and a height of 30, a text of 90 bytes takes three lines: its slot grows
  // by 60 and each later slot moves down by 60. Unused slots are empty and add nothing.
  for (ChoiceSlot& s : t.choices) {
    s.y = static_cast<int16_t>(s.y + moved);
    const int extra = (ChoiceTextLines(s.text.size(), line_bytes) - 1) * height;
    s.height = static_cast<int16_t>(s.height + extra);
    moved += extra;
  }
  if (dropped) {
    t.choice_count = kChoiceSlots;
    ShowScriptMessage(engine, Caption::kDebug, "選択肢が多すぎます。%s 個目以降の選択肢は捨てられます。",
                      {std::to_string(kChoiceSlots + 1)});
  }

  t.choice_selected = -1;
  engine.presenter->ShowChoices();
  // Needs the final slot heights, so it follows the layout.
  PointAtFirstChoice(engine);
  // A choice ends skip mode, but not skipping by a held key.
  if (t.display_mode == DISP_SKIP) t.display_mode = DISP_NORMAL;
}

int ChoiceTextLines(size_t bytes, size_t line_bytes) {
  // A line width of 0, as without a window, counts as one line and avoids a division by zero.
  // Otherwise the division rounds up: 80 bytes at 40 a line give 2, 81 give 3.
  if (line_bytes == 0 || bytes <= line_bytes) return 1;
  return static_cast<int>((bytes + line_bytes - 1) / line_bytes);
}

void PointAtFirstChoice(ScriptContext& engine) {
  TextHandover& t = engine.text;
  MessageWindow* w = t.CurrentWindow();
  if (!w || t.choice_count == 0) return;
  const ChoiceSlot& first = t.choices[0];
  // Slot positions are relative to the window, so its position is added. The pointer lands 4
  // pixels inside the left edge and 5 above the bottom: a slot at y 30 with height 30 in a window
  // at y 400 gives 455.
  engine.host.WarpCursor({w->x + first.x + 4, w->y + first.y + first.height - 5});
}

}  // namespace tul
