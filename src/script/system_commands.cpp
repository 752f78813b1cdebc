/*
 * Carries out the script commands for captions, waits, system screens, movies, fonts, small
 * calculations and the backlog window. The handlers take their arguments from the slots filled
 * beforehand, not from the cursor they are passed. Those that compute something answer in "reg";
 * the others change the text hand-over, the flags or the interpreter state, or call the presenter
 * and the host. InstallSystemCommands ties names and opcodes to the handlers, and BackToTitle
 * resets the running script for the title file.
 */
#include "script/system_commands.h"

#include "script/script_files.h"

#include <algorithm>
#include <cctype>

#include "platform/text_codec.h"
#include "script/command_args.h"
#include "script/command_dispatch.h"
#include "script/control_flow.h"
#include "script/interpreter.h"
#include "script/lexer.h"
#include "script/messages.h"
#include "script/persistent_store.h"
#include "script/text_line.h"
#include "script/variables.h"
#include "script/script_context.h"

namespace tul {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // The casts are needed because tolower is undefined for negative values, which bytes from 0x80
    // up give where char is signed.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

void CmdTitle(ScriptContext& engine, ExecContext&, Cursor&) {
  InterpreterState& interp = engine.interp;
  interp.title = BoundedField(ArgText(engine, 0), kTitleBytes);
  // Without this the next caption built by CaptionOf would join the old memo to the new title.
  interp.memo.clear();
  interp.caption = interp.title;
  engine.host.SetTitle(interp.caption);
}

void CmdMemo(ScriptContext& engine, ExecContext&, Cursor&) {
  engine.interp.memo = BoundedField(ArgText(engine, 0), kTitleBytes);
  // An empty memo brings the caption back to the title alone.
  SetCaption(engine, CaptionOf(engine.interp));
}

void CmdMode(ScriptContext& engine, ExecContext&, Cursor&) { engine.script.mode = ArgInt(engine, 0); }

// The close is posted, not done here, so the handler first returns to the interpreter.
void CmdExit(ScriptContext& engine, ExecContext&, Cursor&) { engine.host.PostMessage({platform::kMsgClose}); }

void CmdPause(ScriptContext& engine, ExecContext&, Cursor&) {
  TextHandover& t = engine.text;
  // In any other display mode the command has no effect and the wait state stays as it was.
  if (t.display_mode == DISP_NOSKIP || t.display_mode == DISP_NORMAL) t.wait_state = PND_PAUSE;
}

void CmdWait(ScriptContext& engine, ExecContext&, Cursor&) {
  engine.interp.timer_start = engine.Now();
  // Clamped before the unsigned conversion: -1 would otherwise become an almost endless wait.
  engine.interp.timer_duration = static_cast<uint64_t>(std::max(ArgInt(engine, 0), 0));
  engine.text.wait_state = PND_TIMER;
}

void CmdBackTitle(ScriptContext& engine, ExecContext&, Cursor&) { BackToTitle(engine); }

bool OpenScreen(ScriptContext& engine, int function, int arg) {
  return engine.presenter->OpenSystemScreen(function, arg);
}

bool IsWebAddress(std::string_view s) {
  for (std::string_view scheme : {"http://", "https://", "mailto:"}) {
    if (s.size() > scheme.size() && SameIgnoringCase(s.substr(0, scheme.size()), scheme)) return true;
  }
  return false;
}

// Web addresses as they stand; anything else only as a file inside the game folder.
void OpenWithDesktop(ScriptContext& engine, std::string_view target) {
  if (IsWebAddress(target)) {
    engine.host.OpenDocument(platform::Cp932ToUtf8(target));
    return;
  }
  if (auto path = engine.files.Find(target)) {
    engine.host.OpenDocument(path->string());
    return;
  }
  ShowScriptMessage(engine, Caption::kDebug, "「 %s 」を開けません。", {target});
}

void CmdFloat(ScriptContext& engine, ExecContext&, Cursor&) {
  const int function = ArgInt(engine, 0);
  const int arg = ArgInt(engine, 1);
  RootFlags& flags = engine.flags;
  switch (function) {
    case 1:
      // The choice is pointed at again only if the save screen opened and the script is waiting
      // for a choice after that call.
      if (flags.save_enabled && OpenScreen(engine, 1, arg) && engine.text.wait_state == PND_SLCT) {
        PointAtFirstChoice(engine);
      }
      break;
    case 2:
      if (flags.load_enabled) OpenScreen(engine, 2, arg);
      // Unlike for saving, this depends on the wait state alone, whether or not the load screen
      // opened.
      if (engine.text.wait_state == PND_SLCT) PointAtFirstChoice(engine);
      break;
    case 3: case 4: case 5: case 6: case 9:
      OpenScreen(engine, function, arg);
      break;
    case 7:
      if (flags.save_enabled) OpenScreen(engine, 7, arg);
      break;
    case 8:
      if (flags.load_enabled) OpenScreen(engine, 8, arg);
      break;
    case 10:
      // 0 and 1 pass unchanged; everything else, such as 5 or -1, becomes 2.
      OpenScreen(engine, 10, arg >= 2 || arg < 0 ? 2 : arg);
      break;
    case 12:
      OpenWithDesktop(engine, ArgText(engine, 1));
      break;
    default:
      break;
  }
}

// avi(name): "NAME.avi" over the client area while the script waits for the
// decide input; a movie that cannot play has said so and the script goes on.
void CmdAvi(ScriptContext& engine, ExecContext&, Cursor&) {
  // The wait is set before the start is tried, so that a failed start can release it on the next
  // line.
  engine.text.wait_state = PND_MOVIE;
  if (!engine.presenter->PlayAvi(ArgText(engine, 0))) ReleaseWaitFor(engine, PND_MOVIE);
}

// movie(name, x, y): the movie mode; the script goes on after it.
void CmdMovie(ScriptContext& engine, ExecContext&, Cursor&) {
  engine.presenter->PlayMovie(ArgText(engine, 0), ArgInt(engine, 1), ArgInt(engine, 2));
}

void CmdFnt(ScriptContext& engine, ExecContext&, Cursor&) {
  FontMetrics& f = engine.text.font;
  const int size = ArgInt(engine, 0);
  const uint32_t color = static_cast<uint32_t>(ArgInt(engine, 1));
  const int outline_width = ArgInt(engine, 2);
  // The width goes into the top byte above a 24-bit colour: width 2 with 0x112233 gives
  // 0x02112233. The mask keeps higher colour bits out of the width. Width 0 keeps the current
  // outline, and the fourth argument is then not read.
  const uint32_t outline = outline_width != 0
                               ? (static_cast<uint32_t>(outline_width) << 24) | (static_cast<uint32_t>(ArgInt(engine, 3)) & 0xFFFFFF)
                               : f.outline;
  // Repeating the current settings ends here, so no font is created again.
  if (size == f.size && color == f.text_color && outline == f.outline) return;
  f.size = size;
  f.text_color = color;
  f.outline = outline;
  f.char_width = engine.presenter->CreateFont(size);
}

void CmdSaveEnable(ScriptContext& engine, ExecContext&, Cursor&) { engine.flags.save_enabled = true; }
void CmdSaveDisable(ScriptContext& engine, ExecContext&, Cursor&) { engine.flags.save_enabled = false; }
void CmdLoadEnable(ScriptContext& engine, ExecContext&, Cursor&) { engine.flags.load_enabled = true; }
void CmdLoadDisable(ScriptContext& engine, ExecContext&, Cursor&) { engine.flags.load_enabled = false; }
// This and the next command set the mode outright, whatever it was; CmdPause waits in both modes.
void CmdSkipEnable(ScriptContext& engine, ExecContext&, Cursor&) { engine.text.display_mode = DISP_NORMAL; }
void CmdSkipDisable(ScriptContext& engine, ExecContext&, Cursor&) { engine.text.display_mode = DISP_NOSKIP; }

// Index of the first largest (sign 1) or smallest (sign -1) argument; every
// slot that holds a value counts, also past an empty one.
void StoreExtremeIndex(ScriptContext& engine, int sign) {
  int best = -1;
  for (int i = 0; i < kArgSlotCount; ++i) {
    if (Arg(engine, i).kind == 0) continue;
    // The strict comparison keeps the first of equals: 3, 7, 7 gives index 1 for the largest. The
    // comparison is done in 64 bits because negating the smallest 32-bit integer would overflow.
    if (best < 0 || sign * static_cast<int64_t>(ArgInt(engine, i)) > sign * static_cast<int64_t>(ArgInt(engine, best))) {
      best = i;
    }
  }
  // With no filled slot the answer is 0, the same as when the first argument wins.
  Reg(engine.script).SetInt(std::max(best, 0));
}

void CmdMax(ScriptContext& engine, ExecContext&, Cursor&) { StoreExtremeIndex(engine, 1); }
void CmdMin(ScriptContext& engine, ExecContext&, Cursor&) { StoreExtremeIndex(engine, -1); }

void CmdNum(ScriptContext& engine, ExecContext&, Cursor&) {
  // An argument that is not a string counts as zero.
  std::string text = Arg(engine, 0).kind == kKindString ? Arg(engine, 0).text : ToDoubleByte("0");
  // The first byte alone decides: text that starts with a double-byte character is converted
  // whole, so the bytes 82 50 82 51 become "12", while other text is read as it stands.
  if (!text.empty() && IsLeadByte(static_cast<unsigned char>(text[0]))) text = ToSingleByte(text);
  Cursor c{text};
  Reg(engine.script).SetInt(NumberValue(ReadNumber(c)));
}

void CmdStr(ScriptContext& engine, ExecContext&, Cursor&) {
  // The counterpart of CmdNum: 12 becomes 82 50 82 51 and -5 becomes 81 7C 82 54. Anything but an
  // integer is written as zero.
  int32_t value = Arg(engine, 0).kind == kKindInt ? Arg(engine, 0).Int() : 0;
  Reg(engine.script).SetText(ToDoubleByte(std::to_string(value)));
}

void CmdRand(ScriptContext& engine, ExecContext&, Cursor&) {
  if (Arg(engine, 0).kind != kKindInt) {
    // On this path "reg" keeps its earlier value.
    ShowScriptMessage(engine, Caption::kDebug, "randコマンドの引数が不正です。", {});
    return;
  }
  const int32_t range = Arg(engine, 0).Int();
  // Seeded with the clock on every call; the first value of the C library's generator.
  uint32_t seed = static_cast<uint32_t>(engine.Now());
  // Seed 1 gives (214013 + 2531011) >> 16 = 41, so a range of 10 answers 1. The value lies between
  // 0 and 32767, and equal clock readings give equal values. The test of the range below also
  // prevents a division by zero.
  int32_t value = static_cast<int32_t>(((seed * 214013u + 2531011u) >> 16) & 0x7FFF);
  Reg(engine.script).SetInt(range > 0 ? value % range : 0);
}

void CmdClrBacklog(ScriptContext& engine, ExecContext&, Cursor&) {
  engine.presenter->ClearBacklog();
  // There may be no current window. BackToTitle clears the backlog with the same three steps.
  if (MessageWindow* w = engine.text.CurrentWindow()) w->CursorToOrigin();
  engine.text.pending_log.clear();
}

void CmdWbl(ScriptContext& engine, ExecContext&, Cursor&) {
  TextHandover& t = engine.text;
  MessageWindow& w = t.backlog_window;
  auto a = [&](int i) { return ArgInt(engine, i); };
  // Positions and sizes keep only their low 16 bits, read as signed: 65535 becomes -1.
  auto i16 = [&](int i) { return static_cast<int16_t>(a(i)); };
  switch (a(0)) {
    case 0:
      // The 1 stands above the low 16 bits, where the Windows wheel message carries its turn.
      engine.host.PostMessage({platform::kMsgMouseWheel, uint64_t{1} << 16});
      break;
    case 1:
      w.width = i16(1);
      w.height = i16(2);
      break;
    case 2:
      w.x = i16(1);
      w.y = i16(2);
      break;
    case 4: {
      w.origin_x = i16(1);
      w.origin_y = i16(2);
      w.line_spacing = a(3);
      w.char_spacing = a(4);
      w.chars_per_line = a(6);
      w.CursorToOrigin();
      const int pitch = w.line_spacing + t.font.size;
      // Height 200, origin 10, spacing 4 and font size 26 give (200 - 20) / 30 = 6 lines. The
      // height and font size are those of this moment; changing them later does not recompute the
      // count. A pitch of zero or less keeps the old count and avoids dividing by zero.
      if (pitch > 0) w.lines_per_page = (w.height - 2 * w.origin_y) / pitch;  // kept before a font is set
      break;
    }
    case 5: {
      w.area_x = i16(1);
      w.area_y = i16(2);
      w.area_width = i16(3);
      w.area_height = i16(4);
      const uint32_t rgb = static_cast<uint32_t>(a(5));
      // The colour is packed as 0xRRGGBB: 0xFF8000 gives 255, 128, 0.
      w.area_color = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)};
      w.area_opacity = static_cast<uint8_t>(a(6));
      break;
    }
    case 6:
      t.backlog_frame = BoundedField(ArgText(engine, 1), kArgTextMax);
      t.backlog_frame_x = a(2);
      t.backlog_frame_y = a(3);
      break;
    case 9:
      // The button number is the third argument, after the picture name; it is checked before it
      // becomes an array index, and a number out of range changes nothing.
      if (a(2) >= 0 && a(2) < kBacklogButtons) {
        BacklogButton& b = t.backlog_buttons[static_cast<size_t>(a(2))];
        b.picture = BoundedField(ArgText(engine, 1), kArgTextMax);
        b.x = a(3);
        b.y = a(4);
      }
      break;
    case 10:
      t.backlog_mode = a(1);
      break;
    default:
      break;
  }
}

struct WideForm {
  char ascii;
  unsigned char lead, trail;
};
constexpr WideForm kWideSigns[] = {{' ', 0x81, 0x40}, {'-', 0x81, 0x7C}, {'+', 0x81, 0x7B}, {'~', 0x81, 0x60}};

}  // namespace

void SetCaption(ScriptContext& engine, std::string caption) {
  InterpreterState& interp = engine.interp;
  // A caption that differs only in case counts as unchanged, so neither the stored one nor the
  // window title is touched. CmdTitle and BackToTitle set the title directly and skip this test.
  if (SameIgnoringCase(caption, interp.caption)) return;
  interp.caption = std::move(caption);
  engine.host.SetTitle(interp.caption);
}

// The caption of a title and memo: "%s － %s", or the title alone.
std::string CaptionOf(const InterpreterState& interp) {
  if (interp.memo.empty()) return interp.title;
  // The template is converted before filling because title and memo are already CP932; a '%'
  // inside them is copied as text.
  return FillTemplate(Sjis("%s － %s"), {interp.title, interp.memo});
}

std::string ToDoubleByte(std::string_view ascii) {
  std::string out;
  for (char ch : ascii) {
    // The digits and both letter cases share lead byte 82, each run in ASCII order: 'B' gives 82
    // 61. The signs bring their own lead byte from the table.
    unsigned char lead = 0x82, trail = 0;
    if (ch >= '0' && ch <= '9') trail = static_cast<unsigned char>(0x4F + (ch - '0'));
    else if (ch >= 'A' && ch <= 'Z') trail = static_cast<unsigned char>(0x60 + (ch - 'A'));
    else if (ch >= 'a' && ch <= 'z') trail = static_cast<unsigned char>(0x81 + (ch - 'a'));
    for (const WideForm& w : kWideSigns) {
      if (w.ascii == ch) lead = w.lead, trail = w.trail;
    }
    // Any byte without a form, such as '*', becomes a double-byte question mark, so the output is
    // exactly twice as long as the input.
    if (trail == 0) lead = 0x81, trail = 0x48;  // '？'
    out.push_back(static_cast<char>(lead));
    out.push_back(static_cast<char>(trail));
  }
  return out;
}

std::string ToSingleByte(std::string_view sjis) {
  std::string out;
  for (size_t i = 0; i < sjis.size();) {
    unsigned char lead = static_cast<unsigned char>(sjis[i]);
    // A lead byte at the very end is copied alone, which keeps the read of the trail byte inside
    // the text.
    if (!IsLeadByte(lead) || i + 1 >= sjis.size()) {
      out.push_back(static_cast<char>(lead));
      ++i;
      continue;
    }
    unsigned char trail = static_cast<unsigned char>(sjis[i + 1]);
    // Stays for double-byte characters matched neither by the ranges nor by the table.
    char ch = '?';
    if (lead == 0x82 && trail >= 0x4F && trail <= 0x58) ch = static_cast<char>('0' + (trail - 0x4F));
    else if (lead == 0x82 && trail >= 0x60 && trail <= 0x79) ch = static_cast<char>('A' + (trail - 0x60));
    else if (lead == 0x82 && trail >= 0x81 && trail <= 0x9A) ch = static_cast<char>('a' + (trail - 0x81));
    // The lead byte must match too: 82 60 is 'A' but 81 60 is '~'.
    for (const WideForm& w : kWideSigns) {
      if (w.lead == lead && w.trail == trail) ch = w.ascii;
    }
    out.push_back(ch);
    i += 2;
  }
  return out;
}

void BackToTitle(ScriptContext& engine) {
  TextHandover& t = engine.text;
  ScriptState& state = engine.script;
  t.display_mode = DISP_NORMAL;
  engine.sound_control->StopTitleChannels();
  t.wait_state = PND_MOVIE;
  engine.presenter->StopMovie();
  engine.presenter->ClearBacklog();
  if (MessageWindow* w = t.CurrentWindow()) w->CursorToOrigin();
  t.pending_log.clear();
  // Running macros are ended before the title file is entered, so execution goes on in the
  // top-level script.
  EndMacroContexts(state);
  EnterFile(engine, "TITLE", "START");
  SaveReadMarkList(engine);
  CutCallStackToTop(state);
  // The title is shown without the memo, but the memo itself is kept.
  engine.host.SetTitle(engine.interp.title);
  engine.interp.caption = engine.interp.title;
  // Makes the script phase reset the scene once before the interpreter steps again.
  engine.phase = ScriptPhase::kSceneReset;
  engine.flags.return_to_title = true;
  // Cleared as by a statement that waits, so the interpreter does not run straight on into the
  // next statement.
  engine.flags.continue_flag = false;
  ScriptValue adult;
  adult.kind = kKindInt;
  adult.cell = engine.flags.adult_content ? 1 : 0;
  // This also writes the store's file; the previous value it returns is not needed.
  SetPersistent(engine, "Mode01", adult);
}

bool InstallSystemCommands(ScriptState& state) {
  // Each row holds name, opcode, handler and argument form. All opcodes are 128 or above, which is
  // why the slots are filled before a handler runs; a row with a lower opcode would need a handler
  // that parses its cursor itself.
  static constexpr CommandRow kRows[] = {
      {"title", 128, CmdTitle, "t"},           {"memo", 129, CmdMemo, "t"},
      {"mode", 132, CmdMode, "i"},             {"exit", 136, CmdExit, ""},
      {"pause", 137, CmdPause, ""},           {"wait", 138, CmdWait, "i"},
      {"backtitle", 141, CmdBackTitle, ""},   {"float", 142, CmdFloat, "10:[i|12:t|*:"},
      {"fnt", 143, CmdFnt, "ii[ii"},               {"saveenable", 146, CmdSaveEnable, ""},
      {"savedisable", 147, CmdSaveDisable, ""}, {"loadenable", 148, CmdLoadEnable, ""},
      {"loaddisable", 149, CmdLoadDisable, ""}, {"skipenable", 150, CmdSkipEnable, ""},
      {"skipdisable", 151, CmdSkipDisable, ""}, {"max", 152, CmdMax, "i*"},
      {"min", 153, CmdMin, "i*"},               {"num", 154, CmdNum, "t"},
      {"str", 155, CmdStr, "i"},               {"rand", 156, CmdRand, "i"},
      {"clrbacklog", 157, CmdClrBacklog, ""}, {"avi", 184, CmdAvi, "w"}, {"movie", 185, CmdMovie, "a[ii"}, {"wbl", 159, CmdWbl, "0:|1:ii|2:ii|4:iiiiii|5:iiiii[i|6:pii|9:piii|10:i"},
  };
  return InstallCommandRows(state, kRows);
}

}  // namespace tul
