// Script files: finding a script by name, splitting it into numbered logical
// lines with their section labels, entering a label, and macros.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "script/lexer.h"

namespace tul {

struct ScriptContext;
struct ScriptState;

// The script text buffer holds 6,553,600 bytes including the terminator; the
// raw buffer bounds compressed files.
constexpr size_t kScriptTextBufferSize = 0x640000;
constexpr size_t kScriptRawBufferSize = 0xE100800;
constexpr int32_t kLocalLabelLineLimit = 65536;

// Entered when a script or its label cannot be found.
inline constexpr std::string_view FALLBACK_SCRIPT = "::START\r\n^ret\r\n::END\r\n";

struct ScriptText {
  std::string text;
  std::string origin;  // CP932: "txt/NAME.TXT", "SCR/NAME.scr" or "SCR.AOS:NAME.SCR"
};

// The text of a script: txt/NAME.TXT as it stands, else SCR/NAME.scr or the
// archive entry NAME.SCR decompressed. Nothing, after a message, when none is
// usable; a name that is not a plain file name is never looked for.
std::optional<ScriptText> ReadScriptText(ScriptContext& engine, std::string_view name);

// Replaces the loaded file's lines and labels with those of `text`; "^macro"
// blocks go to the macro list. False (after a message) when "::END" is missing.
bool SplitScript(ScriptContext& engine, std::string_view text, std::string_view file = {});

// Loads a script and sets the top-level position to the line after
// (label line + 1). Failures are reported and replaced by the fallback script.
// Always returns 1. The current file and label names are the caller's.
int LoadScript(ScriptContext& engine, std::string_view name, std::string_view label = "START");
// The same with the script's text already read.
void EnterScriptText(ScriptContext& engine, std::string_view text, std::string_view name, std::string_view label);

// Defines a macro from the lines at the cursor up to and including "^endm".
// Refused names leave the cursor where it was.
void RegisterMacro(ScriptContext& engine, std::string_view name, Cursor& c, std::string_view file);

// Rebuilds the local labels from `from_line` up to the next section label.
void BuildLocalLabels(ScriptState& state, int32_t from_line);

}  // namespace tul
