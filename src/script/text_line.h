// Text lines and choice lines: prepared for the message window and the choice
// display and handed over through the text buffer, the effect queue, the
// choice slots and the wait state.
#pragma once

#include "script/text_handover.h"
#include "script/script_state.h"

namespace tul {

struct ScriptContext;

void RunTextLine(ScriptContext& engine, ExecContext& ctx);
// Builds the text line at the context into the text buffer (and takes its
// speaker's name); answers the count of its displayable characters.
int PrepareTextLine(ScriptContext& engine, ExecContext& ctx);
void RunChoiceLine(ScriptContext& engine, ExecContext& ctx);

// Moves a window's text position to the start of the next line, back to the
// top of the page after its last line.
void NewTextLine(MessageWindow& w, const FontMetrics& font);

// Lines a choice text of `bytes` takes at `line_bytes` a line: only a text
// longer than one line makes its slot taller. The choice layout here and the
// choice display both follow this rule.
int ChoiceTextLines(size_t bytes, size_t line_bytes);

// Puts the mouse pointer on the first choice.
void PointAtFirstChoice(ScriptContext& engine);

}  // namespace tul
