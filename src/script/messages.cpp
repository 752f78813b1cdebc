/*
 * Fills message templates and sends each finished text first to the diagnostics, then to a message
 * box; the UTF-8 form converts its template and ends in the CP932 form.
 */
#include "script/messages.h"

#include "script/script_context.h"

namespace tul {

std::string FillTemplate(std::string_view tmpl, std::initializer_list<std::string_view> pieces) {
  std::string out;
  auto piece = pieces.begin();
  for (size_t i = 0; i < tmpl.size(); ++i) {
    char ch = tmpl[i];
    // Scanning by bytes works because '%' (0x25) is never the second byte of a CP932 character.
    if (ch == '%' && i + 1 < tmpl.size()) {
      char spec = tmpl[i + 1];
      if (spec == '%') {
        out.push_back('%');
        ++i;
        continue;
      }
      if (spec == 's' || spec == 'd' || spec == 'c' || spec == 'f') {
        // A place with no piece left comes out empty; pieces are not scanned again, so a '%' in
        // script text stays.
        if (piece != pieces.end()) out.append(*piece++);
        ++i;
        continue;
      }
    }
    out.push_back(ch);
  }
  return out;
}

void ShowScriptMessage(ScriptContext& engine, Caption caption, std::string_view text_sjis, int line) {
  engine.diagnostics->Report(Sjis(CaptionText(caption)), text_sjis, line);
  ShowBox(engine.host, caption, text_sjis);
}

void ShowScriptMessage(ScriptContext& engine, Caption caption, std::string_view tmpl_utf8,
                       std::initializer_list<std::string_view> pieces, int line) {
  ShowScriptMessage(engine, caption, FillTemplate(Sjis(tmpl_utf8), pieces), line);
}

void NoteForAuthor(ScriptContext& engine, std::string_view text_utf8) { engine.diagnostics->Note(text_utf8); }

}  // namespace tul
