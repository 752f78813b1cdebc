/*
 * Turns a script name and a label into a position from which the interpreter can run. LoadScript
 * fetches the text from a loose file or the archive, and EnterScriptText has it split into
 * numbered lines, looks up the label and sets the top-level position. All of this goes into
 * engine.script, where each split replaces the lines and labels of the file before, while macros
 * stay defined from file to file. When the text or the label is not found, a small built-in script
 * takes its place, so that there is still a line to run.
 */
#include "script/loader.h"

#include <cctype>
#include <fstream>
#include <fcntl.h>
#include <system_error>

#include "platform/file_bytes.h"
#include "platform/text_codec.h"
#include "resources/huffman.h"
#include "script/command_table.h"
#include "script/line_reader.h"
#include "script/messages.h"
#include "script/variables.h"
#include "script/script_context.h"

namespace tul {

namespace fs = std::filesystem;

namespace {

// The outcome of one read, turned into the matching message in ReadScriptText; the helpers
// themselves stay silent.
enum class ReadStatus { kOk, kMissing, kTooLarge, kBroken };

// A loose file of at most `limit` bytes.
ReadStatus ReadLooseFile(const fs::path& path, size_t limit, std::string& out) {
  platform::FileContents file =
      platform::ReadFileIn(AT_FDCWD, path, platform::Links::kFollow, limit, platform::Oversize::kRefuse);
  switch (file.result) {
    case platform::ReadResult::kOk:
      out.assign(file.bytes.begin(), file.bytes.end());
      return ReadStatus::kOk;
    case platform::ReadResult::kTooLarge:
      return ReadStatus::kTooLarge;
    // Every other failure counts as missing, including a file that is there but could not be read.
    default:
      return ReadStatus::kMissing;
  }
}

ReadStatus Decompress(const uint8_t* data, size_t size, std::string& out) {
  auto plain = HuffmanDecode(data, size);
  if (!plain) return ReadStatus::kBroken;
  // Equality is refused too, because one byte of the buffer is the terminator's: 6,553,599 bytes
  // is the longest text.
  if (plain->size() >= kScriptTextBufferSize) return ReadStatus::kTooLarge;
  out.assign(plain->begin(), plain->end());
  return ReadStatus::kOk;
}

ReadStatus ReadCompressedFile(const fs::path& path, std::string& out) {
  std::string raw;
  // This limit is for the packed bytes; the unpacked size is checked apart, in Decompress.
  ReadStatus status = ReadLooseFile(path, kScriptRawBufferSize, raw);
  if (status != ReadStatus::kOk) return status;
  return Decompress(reinterpret_cast<const uint8_t*>(raw.data()), raw.size(), out);
}

ReadStatus ReadArchiveEntry(CArc* arc, const std::string& entry, std::string& out) {
  if (!arc) return ReadStatus::kMissing;
  int64_t size = arc->SizeOf(entry);
  if (size < 0) return ReadStatus::kMissing;
  // Tested on the size the archive reports, before the entry is read into memory.
  if (static_cast<uint64_t>(size) > kScriptRawBufferSize) return ReadStatus::kTooLarge;
  std::vector<uint8_t> raw;
  if (!arc->ReadEntry(entry, raw)) return ReadStatus::kBroken;
  return Decompress(raw.data(), raw.size(), out);
}

// A name that splits into several parts, such as one with a directory, fails here and is reported
// as missing.
bool IsPlainFileName(std::string_view name) {
  auto parts = platform::GameFiles::SplitName(name);
  return parts && parts->size() == 1;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "^macro("NAME")": the name runs from the ninth byte to '"' or ')'.
std::string_view MacroNameOf(std::string_view line) {
  // The length of ^macro(" with its quote. The line reader has already dropped blanks, so the
  // offset holds however the line was spaced: ^macro( "FADE" ) also gives FADE. A shorter line
  // gives an empty name.
  constexpr size_t kNameStart = 8;
  if (line.size() <= kNameStart) return {};
  std::string_view rest = line.substr(kNameStart);
  return rest.substr(0, rest.find_first_of("\")"));
}

// Script names compare without regard to ASCII case, never folding a trail byte.
bool SameScriptName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // A double-byte character must match exactly: trail bytes 0x41 and 0x61 look like 'A' and 'a'
    // but belong to different characters.
    if (IsLeadByte(x) && i + 1 < a.size()) {
      if (x != y || a[i + 1] != b[i + 1]) return false;
      ++i;
    } else if (std::tolower(x) != std::tolower(y)) {
      return false;
    }
  }
  return true;
}

void ResetLines(ScriptState& state) {
  state.lines.Clear();
  // Slot 0 is a filler here and in physical_lines, so that line n stands at index n. The pointers
  // lead into state.lines, so both must be emptied together.
  state.line_index.assign(1, nullptr);
  state.physical_lines.assign(1, 0);
  state.section_labels.Clear();
  state.local_labels.Clear();
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// A script saved as UTF-8 with the byte order mark, converted line by line;
// a character without a Shift-JIS form is dropped after a message with its line.
std::string FromUtf8Script(ScriptContext& engine, std::string_view name, std::string_view text) {
  std::string out;
  out.reserve(text.size());
  int line = 1;
  for (size_t start = 0; start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    // The piece keeps its '\n', so the converted text has the same line ends and its line numbers
    // agree with the messages.
    end = end == std::string_view::npos ? text.size() : end + 1;
    std::string_view piece = text.substr(start, end - start);
    if (auto sjis = platform::Utf8ToCp932Strict(piece)) {
      out += *sjis;
    } else {
      ShowScriptMessage(engine, Caption::kError, "「 %s 」の %d 行目には Shift-JIS で書けない文字があります。",
                        {name, std::to_string(line)}, line);
      out += platform::Utf8ToCp932(piece);
    }
    start = end;
  }
  return out;
}

}  // namespace

std::optional<ScriptText> ReadScriptText(ScriptContext& engine, std::string_view name) {
  ScriptText result;
  std::string sname(name);
  ReadStatus status = ReadStatus::kMissing;
  if (IsPlainFileName(name)) {
    // The first place that has the file decides. A text file that is too large is reported as
    // such, without a try at the compressed file or the archive.
    if (auto txt = engine.files.Find("txt\\" + sname + ".TXT")) {
      // Text and its terminator fit the text buffer.
      status = ReadLooseFile(*txt, kScriptTextBufferSize - 1, result.text);
      result.origin = "txt/" + platform::Utf8ToCp932(txt->filename().string());
    } else if (auto scr = engine.files.Find("SCR\\" + sname + ".scr")) {
      status = ReadCompressedFile(*scr, result.text);
      result.origin = "SCR/" + platform::Utf8ToCp932(scr->filename().string());
    } else {
      status = ReadArchiveEntry(engine.archives.script, sname + ".SCR", result.text);
      result.origin = "SCR.AOS:" + sname + ".SCR";
    }
  }
  switch (status) {
    case ReadStatus::kOk:
      // Tested after unpacking, so a marked script is converted whichever of the three places it
      // came from.
      if (result.text.starts_with(kUtf8Mark)) {
        result.text = FromUtf8Script(engine, name, std::string_view(result.text).substr(kUtf8Mark.size()));
      }
      return result;
    case ReadStatus::kMissing:
      ShowScriptMessage(engine, Caption::kError, "「 %s 」スクリプトファイルは存在しません。", {name});
      break;
    case ReadStatus::kTooLarge:
      ShowScriptMessage(engine, Caption::kError, "「 %s 」スクリプトファイルが大きすぎます。", {name});
      break;
    case ReadStatus::kBroken:
      ShowScriptMessage(engine, Caption::kError, "「 %s 」スクリプトファイルを展開できません。", {name});
      break;
  }
  return std::nullopt;
}

void RegisterMacro(ScriptContext& engine, std::string_view name, Cursor& c, std::string_view file) {
  ScriptState& state = engine.script;
  std::string macro_name(name);
  // "$NAME" takes the macro's name from the string variable NAME as it stands at load time; a
  // later change of the variable does not rename the macro.
  if (!name.empty() && name[0] == '$') {
    ScriptNode* var = state.globals.Find(name.substr(1));
    if (!var || var->kind != kKindString) {
      ShowScriptMessage(engine, Caption::kDebug, "変数 %s が宣言されていません。", {name.substr(1)}, c.line_start);
      return;
    }
    macro_name = var->text;
  }
  // Tested after the variable is resolved, so a keyword is refused in either spelling. Returning
  // before any line is read leaves the body to SplitScript as ordinary lines.
  if (FindCommand(macro_name) >= 0) {
    ShowScriptMessage(engine, Caption::kMacroName, "マクロ名にキーワード %s は使用できません。", {macro_name},
                      c.line_start);
    return;
  }
  ScriptNode* defined = nullptr;
  if (ScriptNode* known = state.macros.Find(macro_name)) {
    // A name taken by another file is refused (its body then reads as lines).
    if (!SameScriptName(known->text, file)) {
      ShowScriptMessage(engine, Caption::kMacroName, "マクロ名 %s は既に使用されています。", {macro_name},
                        c.line_start);
      return;
    }
    // The same file entered again (a return into it) defines it again: it is
    // already there, and its body is passed over so that the lines keep their numbers.
  } else {
    CheckNameLength(engine, macro_name, c.line_start);
    ScriptNode& macro = state.macros.Append(macro_name, kKindList);
    macro.text = std::string(file);
    defined = &macro;
  }
  std::string line;
  int n = 1;
  // Without "^endm" the loop runs to the end of the text and takes "::END" with it, so SplitScript
  // then reports that as missing.
  while (ReadLogicalLine(engine, c, line)) {
    if (defined) {
      // The children are named "1", "2" and so on, and `words` gets the physical line of each in
      // step with them. "^endm" is stored as the last one.
      defined->children->Append(std::to_string(n++), kKindString).text = line;
      defined->words.push_back(c.line_start);
    }
    if (StartsWith(line, "^endm")) break;
  }
}

bool SplitScript(ScriptContext& engine, std::string_view text, std::string_view file) {
  ScriptState& state = engine.script;
  ResetLines(state);
  Cursor c{text};
  std::string line;
  int32_t n = 1;
  while (ReadLogicalLine(engine, c, line)) {
    if (StartsWith(line, "^macro")) {
      RegisterMacro(engine, MacroNameOf(line), c, file);
      continue;
    }
    ScriptNode& node = state.lines.Append(std::to_string(n), kKindString);
    node.text = line;
    // Must follow each Append, with n raised once per round, or the index and the line names drift
    // apart.
    state.line_index.push_back(&node);
    state.physical_lines.push_back(c.line_start);
    if (StartsWith(line, "::")) {
      std::string_view label = std::string_view(line).substr(2);
      CheckNameLength(engine, label, c.line_start);
      state.section_labels.Append(label, kKindInt).SetInt(n);
    }
    // The end line is already stored and labelled at this point; text after it is not read.
    if (line == "::END") return true;
    ++n;
  }
  ShowScriptMessage(engine, Caption::kError, "スクリプトの終わりを示す ::END がありません。", {}, c.line_start);
  return false;
}

// The start must lie after the section label, since a line with "::" ends the scan at once.
// Clearing first limits the labels to the current section.
void BuildLocalLabels(ScriptState& state, int32_t from_line) {
  state.local_labels.Clear();
  for (int32_t n = from_line; n < kLocalLabelLineLimit; ++n) {
    ScriptNode* node = FindLine(state, n);
    if (!node) break;
    std::string_view text = node->text;
    // Must come before the test for ":", which a section label would pass as well.
    if (StartsWith(text, "::")) break;
    if (StartsWith(text, ":")) state.local_labels.Append(text.substr(1), kKindInt).SetInt(n);
  }
}

int LoadScript(ScriptContext& engine, std::string_view name, std::string_view label) {
  auto text = ReadScriptText(engine, name);
  engine.script.origin = text ? text->origin : std::string(name);
  // The view points into `text`, which lives until the call returns; the lines are copied out of
  // it.
  EnterScriptText(engine, text ? std::string_view(text->text) : FALLBACK_SCRIPT, name, label);
  return 1;
}

void EnterScriptText(ScriptContext& engine, std::string_view text, std::string_view name, std::string_view label) {
  ScriptState& state = engine.script;
  if (label.empty()) label = "START";
  // The result is not needed: without "::END" the lines read so far are still used, and only a
  // missing label brings in the fallback.
  SplitScript(engine, text, name);
  ScriptNode* entry = state.section_labels.Find(label);
  if (!entry) {
    ShowScriptMessage(engine, Caption::kError, "「 %s 」ラベルは存在しません。\n「 %s 」ファイルを無効化します。",
                      {label, name});
    // Replaces the lines of the file just split, but macros it defined remain. The fallback has a
    // START label, so `entry` is set from here on.
    SplitScript(engine, FALLBACK_SCRIPT, name);
    entry = state.section_labels.Find("START");
  }
  int32_t first = entry->Int() + 1;
  state.top.line = first;
  state.top.node = FindLine(state, first);
  BuildLocalLabels(state, first);
}

}  // namespace tul
