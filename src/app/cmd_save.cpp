// `tul save dump`: a save slot file section by section, for authors looking
// into a saved game. It reads through the same checks as loading a game, so a
// file it refuses is one the engine refuses too.
#include <bit>
#include <cstdio>
#include <string>

#include "app/commands.h"
#include "persistence/slot_file.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"

namespace tul::app {
namespace {

using namespace persistence;

int RunSave(const std::vector<std::string>& args);

CommandRegistration reg("save", "  tul save dump FILE", RunSave);

// A game text (CP932) as a quoted UTF-8 text on one line.
std::string Quoted(std::string_view sjis) {
  // Conversion comes before escaping: the second byte of a CP932 character can be 0x5C, the
  // backslash, and escaping the raw bytes would split such a character.
  std::string out = "\"";
  for (char c : platform::Cp932ToUtf8(sjis)) {
    // char may be signed, and the bytes of a UTF-8 sequence would then be negative and pass the
    // test for control characters below.
    auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\f': out += "\\f"; break;
      default:
        // Control characters without a short form become \x and two digits: byte 0x01 prints as
        // \x01. Bytes from 0x80 up go through unchanged.
        if (b < 0x20 || b == 0x7F) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02x", b);
          out += hex;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// Three bytes as two hex digits each: red 255, green 128, blue 0 print as #ff8000. Any further
// byte of the colour is left to the caller, as PrintGauges does.
std::string Colour(const ColourWord& c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.red, c.green, c.blue);
  return text;
}

// Only 1 takes the singular, so an empty list reads "0 frames".
std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The text is passed as an argument and not as the format, so percent signs in names and game
// texts print as they are.
void Line(const std::string& text) { std::printf("%s\n", text.c_str()); }

// Takes 32 bits so that narrower fields widen and print as numbers; a one-byte field streamed as a
// char would come out as a letter.
std::string N(int32_t v) { return std::to_string(v); }
std::string At(int32_t x, int32_t y) { return N(x) + "," + N(y); }

// Prints two groups, the texts and script position first and the numeric state after them. Modes
// and states are shown as raw numbers, so values without a known meaning remain visible.
void PrintHeader(const SlotFile& f) {
  Line("header");
  Line("  memo            " + Quoted(f.memo));
  Line("  comment         " + Quoted(f.comment));
  Line("  backlog voice   " + Quoted(f.voice_name));
  Line("  script          file " + Quoted(f.file_name) + " section " + Quoted(f.section_label) + " marker " +
       Quoted(f.marker) + " line " + N(f.line));
  Line("  cursor offset   " + N(f.cursor_offset));
  Line("  pending log     " + Quoted(f.pending_log));
  Line("  page text       " + Quoted(f.page_text));
  Line("state words");
  Line("  bgm             mode " + N(f.sound.bgm_mode) + " hold " + N(f.sound.bgm_hold) + " " +
       Quoted(f.sound.bgm_name));
  Line("  se              mode " + N(f.sound.se_mode) + " " + Quoted(f.sound.se_name));
  Line("  env             mode " + N(f.sound.env_mode) + " " + Quoted(f.sound.env_name));
  Line("  colour filter   " + N(f.colour_filter));
  Line("  current window  " + N(f.current_window));
  Line("  script mode     " + N(f.mode));
  Line("  wait state      " + N(f.wait_state));
  Line("  window redraw   " + N(f.window_redraw));
}

// Frames are printed in stored order. The name decides which fields are shown: only a gsb frame
// shows a file and a marker, as jsb shows just a section and a line.
void PrintCallStack(const std::vector<SlotFrame>& frames) {
  Line("STK  " + Count(frames.size(), "frame", "frames"));
  for (const SlotFrame& fr : frames) {
    if (fr.name == "wh") {
      Line("  wh   line " + N(fr.line));
    } else if (fr.name == "gsb") {
      Line("  gsb  file " + Quoted(fr.file_name) + " section " + Quoted(fr.section_label) + " line " + N(fr.line) +
           " marker " + Quoted(fr.marker));
    } else if (fr.name == "jsb") {
      Line("  jsb  section " + Quoted(fr.section_label) + " line " + N(fr.line));
    } else {
      // Other frame names are printed alone, so the number of lines still agrees with the count in
      // the heading.
      Line("  " + fr.name);
    }
  }
}

// Renders one record's value by its kind character. Numbers of both kinds share the 32-bit `cell`,
// and the kind decides how its bits are read.
std::string Value(const SlotVariable& v) {
  switch (v.kind) {
    // The cell is read as signed: 0xFFFFFFFF prints as -1.
    case '%': return "% " + N(static_cast<int32_t>(v.cell));
    case '!': {
      char text[48];
      // The same bits taken as a float: 0x3FC00000 prints as 1.5. The hex form is added because %g
      // rounds to six significant digits, which can make different values look equal.
      std::snprintf(text, sizeof text, "! %g (bits 0x%08x)", static_cast<double>(std::bit_cast<float>(v.cell)), v.cell);
      return text;
    }
    case '$': return "$ " + Quoted(v.text);
    // Gives only the number of elements; PrintVariables lists them below the record.
    case '*': return "* " + Count(v.elements.size(), "element", "elements");
    // The kind is shown as a number because the byte may not be printable; the cast keeps values
    // from 0x80 up positive.
    default: return "kind " + N(static_cast<uint8_t>(v.kind)) + " (no value)";
  }
}

// Serves variables and constants alike, with `tag` naming the section.
void PrintVariables(const char* tag, const std::vector<SlotVariable>& records) {
  Line(std::string(tag) + "  " + Count(records.size(), "record", "records"));
  for (const SlotVariable& v : records) {
    Line("  " + Quoted(v.name) + " " + Value(v));
    // Goes one level down. For a record without elements the loop prints nothing, so the kind
    // needs no test here.
    for (const SlotVariable& e : v.elements) Line("    " + Quoted(e.name) + " " + Value(e));
  }
}

void PrintChoices(const std::vector<SlotChoice>& choices) {
  Line("SEL  " + Count(choices.size(), "choice", "choices"));
  // The number printed is the position in the list, counted from 0, as in the sections below.
  for (size_t i = 0; i < choices.size(); ++i) {
    const SlotChoice& c = choices[i];
    Line("  choice " + std::to_string(i) + "  at " + At(c.x, c.y) + " size " + N(c.width) + "x" + N(c.height) + " " +
         Quoted(c.text));
  }
}

// Each window prints three fixed lines, then lines for its optional parts. A part that is absent
// prints nothing, so a missing FRM, FP or PP line means the file holds none for that window.
void PrintWindows(const std::vector<SlotWindow>& windows) {
  Line("WND  " + Count(windows.size(), "window", "windows"));
  for (size_t i = 0; i < windows.size(); ++i) {
    const SlotWindow& w = windows[i];
    Line("  window " + std::to_string(i) + "  at " + At(w.x, w.y) + " size " + N(w.width) + "x" + N(w.height) +
         " tint " + N(w.tint_percent) + " reserved " + N(w.reserved));
    Line("    area        at " + At(w.area_x, w.area_y) + " size " + N(w.area_width) + "x" + N(w.area_height) +
         " colour " + Colour(w.area_color) + " opacity " + N(w.area_opacity));
    Line("    text        origin " + At(w.origin_x, w.origin_y) + " line spacing " + N(w.line_spacing) +
         " char spacing " + N(w.char_spacing) + " lines " + N(w.lines_per_page) + " chars " + N(w.chars_per_line));
    if (w.frame) Line("    FRM         " + Quoted(w.frame->picture) + " at " + At(w.frame->x, w.frame->y));
    if (w.fp_icon) {
      // The cell count is printed as stored, one less than the number of cells: an icon of 4 cells
      // shows 3.
      Line("    FP          " + Quoted(w.fp_icon->picture) + " at " + At(w.fp_icon->x, w.fp_icon->y) + " cells-1 " +
           N(w.fp_icon->cells_minus1) + " auto position " + N(w.fp_icon->auto_position));
    }
    if (w.pp_icon) {
      Line("    PP          " + Quoted(w.pp_icon->picture) + " at " + At(w.pp_icon->x, w.pp_icon->y) + " cells-1 " +
           N(w.pp_icon->cells_minus1));
    }
    if (!w.buttons.empty()) Line("    BTN         " + Count(w.buttons.size(), "button", "buttons"));
    for (size_t k = 0; k < w.buttons.size(); ++k) {
      const SlotWindowButton& b = w.buttons[k];
      // The overlay's position is printed only along with a picture name.
      std::string overlay = b.overlay_picture.empty()
                                ? " no overlay"
                                : " overlay " + Quoted(b.overlay_picture) + " at " + At(b.overlay_x, b.overlay_y);
      Line("      button " + std::to_string(k) + "  " + Quoted(b.picture) + " command " + Quoted(b.command) + " at " +
           At(b.x, b.y) + overlay);
    }
  }
}

// Sprites with an empty picture name are listed too, marked as not shown. Skipping them would hide
// their other fields and leave gaps in the numbering.
void PrintSprites(const std::vector<SlotSprite>& sprites) {
  Line("SPR  " + Count(sprites.size(), "sprite", "sprites"));
  for (size_t i = 0; i < sprites.size(); ++i) {
    const SlotSprite& s = sprites[i];
    std::string shown = s.picture.empty() ? " (not shown)" : "";
    Line("  sprite " + std::to_string(i) + "  " + Quoted(s.picture) + shown + " at " + At(s.x, s.y) + " cells-1 " +
         N(s.cells_minus1) + " cell " + N(s.cell) + " class " + N(s.sprite_class) + " blend " + N(s.blend) +
         " anchor " + N(s.anchor) + " animation " + N(s.animation));
  }
}

// A single record and not a list, so its heading has no count.
void PrintEffects(const SlotEffects& e) {
  char background[16];
  // At least six hex digits are printed. The cast makes a negative value show its full 32 bits, so
  // -1 gives 0xffffffff, which still fits the buffer.
  std::snprintf(background, sizeof background, "0x%06x", static_cast<uint32_t>(e.background_colour));
  Line("BUF");
  Line("  raster          state " + N(e.raster_state) + " kind " + N(e.raster_kind));
  Line("  background      " + std::string(background));
  Line("  readal          " + N(e.readal));
  Line("  rbtn            " + N(e.right_click_button));
  Line("  weather         state " + N(e.weather_state) + " kind " + N(e.weather_kind));
  Line("  overlay         state " + N(e.overlay_state) + " " + Quoted(e.overlay_picture) + " dx " + N(e.overlay_dx) +
       " dy " + N(e.overlay_dy));
}

void PrintScriptButtons(const std::vector<SlotScriptButton>& buttons) {
  Line("BTN  " + Count(buttons.size(), "script button", "script buttons"));
  for (size_t i = 0; i < buttons.size(); ++i) {
    const SlotScriptButton& b = buttons[i];
    std::string picture = b.picture.empty() ? " (no picture)" : "";
    // The label's position has a plus sign to mark it as an offset, unlike the button's own
    // position before it.
    Line("  button " + std::to_string(i) + "  " + Quoted(b.picture) + picture + " at " + At(b.x, b.y) + " label " +
         Quoted(b.label) + " at +" + At(b.label_x, b.label_y));
  }
}

void PrintGauges(const std::vector<SlotGauge>& gauges) {
  // This heading stands alone, with no fields printed under it.
  Line("ANM");
  Line("GG   " + Count(gauges.size(), "gauge", "gauges"));
  for (size_t i = 0; i < gauges.size(); ++i) {
    const SlotGauge& g = gauges[i];
    char fourth[8];
    // Colour shows three bytes, so the fourth is printed separately to keep the dump complete.
    std::snprintf(fourth, sizeof fourth, "0x%02x", g.colour.fourth);
    Line("  gauge " + std::to_string(i) + "  colour " + Colour(g.colour) + " fourth " + fourth + " at " + At(g.x, g.y) +
         " size " + N(g.width) + "x" + N(g.height) + " opacity " + N(g.opacity) + " shown " + N(g.shown) +
         " direction " + N(g.direction) + " value " + N(g.value) + "/" + N(g.maximum));
  }
}

int RunSave(const std::vector<std::string>& args) {
  if (args.size() != 2 || args[0] != "dump") return UsageError(*FindCommand("save"));
  const std::string& path = args[1];
  auto bytes = platform::ReadFileBytes(path, kSlotFileMaxBytes);
  if (!bytes) return Fail(path + ": cannot read (or larger than " + std::to_string(kSlotFileMaxBytes) + " bytes)");
  SlotParse parse = ParseSlotFile(*bytes, SlotLimits{});
  // Parsing is finished before the first line is printed, so a refused file gives only the error,
  // with the byte offset where the parser stopped, and no partial dump.
  if (!parse.file) return Fail(path + ": byte " + std::to_string(parse.fault_offset) + ": " + parse.reason);

  // Refers into `parse`, which must outlive the printing below.
  const SlotFile& f = *parse.file;
  PrintHeader(f);
  PrintCallStack(f.call_stack);
  PrintVariables("VAR", f.variables);
  PrintVariables("DEF", f.constants);
  PrintChoices(f.choices);
  PrintWindows(f.windows);
  PrintSprites(f.sprites);
  PrintEffects(f.effects);
  PrintScriptButtons(f.script_buttons);
  PrintGauges(f.gauges);
  return 0;
}

}  // namespace
}  // namespace tul::app
