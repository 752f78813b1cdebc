// A slot file record with something in every section, for the tests of the
// slot file format and of `tul save dump`.
#pragma once

#include <bit>

#include "persistence/slot_file.h"
#include "platform/text_codec.h"

namespace tul::persistence::test {

inline SlotVariable Int(std::string name, int32_t v) { return {std::move(name), '%', static_cast<uint32_t>(v)}; }
inline SlotVariable Float(std::string name, float v) { return {std::move(name), '!', std::bit_cast<uint32_t>(v)}; }
inline SlotVariable Text(std::string name, std::string_view utf8) {
  return {std::move(name), '$', 0, platform::Utf8ToCp932(utf8)};
}

// Positions in these lists matter, because the tests pick entries by index: variables[3] must be
// the container, and windows[0] must have its frame and first prompt icon set, since a test
// dereferences both.
inline SlotFile RichSlotFile() {
  using platform::Utf8ToCp932;
  SlotFile f;
  f.memo = Utf8ToCp932("第一章　はじまり");
  f.comment = Utf8ToCp932("駅の前で");
  f.voice_name = "v0001";
  f.file_name = "START";
  f.section_label = "chapter1";
  f.marker = "^if12";
  f.line = 120;
  f.cursor_offset = 14;
  f.pending_log = Utf8ToCp932("[太郎]おはよう。\n");
  f.page_text = Utf8ToCp932("今日は晴れ。\\p");
  f.sound = {1, 0, "bgm03", 0, "", 2, "rain"};
  f.colour_filter = 2;
  f.current_window = 1;
  f.mode = 2;
  f.wait_state = 4;
  f.window_redraw = 1;
  f.call_stack = {{"top"}, {"gsb", 40, "START", "sub", "^if3"}, {"wh", 44}, {"jsb", 50, "", "inner", ""}};
  // All three elements are named "que" and the record after the container is "x". The round trip
  // expects "x" to come back as a variable of its own, not as a fourth element.
  SlotVariable queue{"q", '*'};
  queue.elements = {Int("que", 1), Text("que", "二"), Float("que", -0.25f)};
  f.variables = {Int("reg", 0), Float("speed", 1.5f), Text("name", "テキスト"),
                 queue,         Int("x", -7),         SlotVariable{"odd", '@'}};
  f.constants = {Int("LEFT", 65520), Text("title", "題")};
  f.choices = {{100, 200, 400, 24, Utf8ToCp932("右へ行く")}, {100, 230, 400, 24, Utf8ToCp932("左へ行く")}};
  SlotWindow main_window{0,  0,  480, 1280, 240, 0, 40, 20, 1200, 200, ColourWord{0x11, 0x22, 0x33, 0},
                         60, 40, 30,  4,    0,   4, 30};
  main_window.frame = SlotFramePicture{"frame01", 0, -8};
  main_window.fp_icon = SlotPromptIcon{"fp_icon", 1200, 680, 7, -1};
  main_window.pp_icon = SlotPromptIcon{"pp_icon", 0, 0, 3, 0};
  main_window.buttons = {{"btn_save", "save", 1000, 10, "", 0, 0}, {"btn_qload", "quickload", 1100, 10, "tip", 5, -20}};
  // This window keeps its optional parts unset, so the pair covers both a full and a bare window.
  SlotWindow name_window{0, 40, 420, 200, 40, 32, 0, 0, 200, 40, ColourWord{0xFF, 0, 0x80, 0}, 0, 8, 8, 0, 2, 1, 10};
  f.windows = {main_window, name_window};
  f.sprites = {{"bg_station", 0, 0, 0, 0, 0, 0, 0, 0},
               {"", 0, 0, 0, 0, 1, 2, 1, 3},
               {"ch_taro", 640, 120, 2, 1, 0, 1, 1, 0},
               {"ch_hana", -40, 100, 0, 0, 0x81, 0, 2, 7}};
  f.effects = {1, 3, 0x102030, 1, 2, 1, 2, 1, "fog", -2, 1};
  f.script_buttons = {
      {"b_map", 10, 650, Utf8ToCp932("地図"), 8, 4}, {"", 0, 0, "", 0, 0}, {"b_item", 120, 650, "", 0, 0}};
  // Gauges close the file, each one colour word and nine numbers, 40 bytes. The truncation test
  // relies on that size.
  f.gauges = {{ColourWord{0, 0xC0, 0xFF, 0x40}, 20, 20, 300, 12, 80, 1, 0, 100, 65},
              {ColourWord{0xFF, 0, 0, 0}, 20, 40, 300, 12, 100, 0, 2, 10, 10}};
  return f;
}

}  // namespace tul::persistence::test
