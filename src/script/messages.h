// Message boxes of the script subsystem. Texts are the system's own, written
// here in UTF-8 and shown as CP932; script text is only ever substituted into
// a template, never used as one.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/show_message.h"

namespace tul {

struct ScriptContext;

// Fills the %s, %d, %c and %f places of a CP932 template in order with the
// given (already formatted) pieces. "%%" is a percent sign.
std::string FillTemplate(std::string_view tmpl, std::initializer_list<std::string_view> pieces);

// Shows a message box about a script statement and hands it to the
// diagnostics; the text is CP932. `line` is the physical line of the file
// being read, or 0 when none is known.
void ShowScriptMessage(ScriptContext& engine, Caption caption, std::string_view text_sjis, int line = 0);
// The same with a UTF-8 template filled with CP932 pieces.
void ShowScriptMessage(ScriptContext& engine, Caption caption, std::string_view tmpl_utf8,
                       std::initializer_list<std::string_view> pieces, int line = 0);

// Tells the authors' tools of a form the readers accept silently (UTF-8).
void NoteForAuthor(ScriptContext& engine, std::string_view text_utf8);

}  // namespace tul
