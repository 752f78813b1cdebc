/*
 * Puts the backlog window back to its fixed starting layout, clearing old pictures and state
 * before the cursor is set.
 */
#include "script/text_handover.h"

namespace tul {

void ResetBacklogWindow(TextHandover& text) {
  MessageWindow& w = text.backlog_window;
  w = MessageWindow{};
  w.x = 0;
  w.y = 0;
  w.width = 1280;
  w.height = 720;
  w.tint_percent = 32;
  w.origin_x = 30;
  w.origin_y = 24;
  w.char_spacing = 0;
  w.line_spacing = 3;
  w.chars_per_line = 24;
  w.lines_per_page = 20;
  w.CursorToOrigin();
}

}  // namespace tul
