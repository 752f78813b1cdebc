/*
 * Checks a game's scripts without playing them and returns the findings as a sorted list. LintGame
 * builds one GameLint, whose Run reads each script once, declares the variables of all of them,
 * then walks the lines in file order and last the macros. An engine on a headless host does the
 * reading: its own readers parse the statements, and what they complain of comes back through
 * Report and Note. Findings take their file and line from file_ and line_, so these must be set
 * before a reader runs. FindingLine and FindingJson turn a finding into output.
 */
#include "shell/game_lint.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <system_error>

#include "media/sound_channels.h"
#include "platform/game_files.h"
#include "platform/headless/headless_host.h"
#include "platform/show_message.h"
#include "platform/text_codec.h"
#include "resources/picture_loader.h"
#include "scene/line_break.h"
#include "script/command_dispatch.h"
#include "script/command_form.h"
#include "script/command_table.h"
#include "script/control_flow.h"
#include "script/expressions.h"
#include "script/interpreter.h"
#include "script/loader.h"
#include "script/text_codes.h"
#include "script/variables.h"
#include "shell/engine.h"
#include "shell/tul_base.h"

namespace tul {
namespace {

namespace fs = std::filesystem;

// One logical line and the file's line where it begins.
struct Line {
  std::string text;
  int32_t physical = 0;
};

// One script as the later passes need it, copied out of the engine's script state, which serves
// one script after another.
struct ScriptFile {
  std::string name;    // CP932, as scripts name it
  std::string origin;  // UTF-8
  std::vector<Line> lines;
  std::set<std::string> sections;  // CP932 section labels
  bool garbled = false;            // not Shift-JIS: its statements are not checked
};

// Only the file's side is folded, so `ext` must be given in folded form, as ".txt" is.
bool HasExtension(const fs::path& p, const char* ext) { return platform::FoldAscii(p.extension().string()) == ext; }
bool HasExtension(const std::string& name, const char* ext) { return HasExtension(fs::path(name), ext); }

// Script names (CP932, without extension) keyed by their folded form, so that
// a name found in several places is read once, as the engine resolves it.
using ScriptNames = std::map<std::string, std::string>;

// A missing or unreadable folder adds no names and is no finding here; Run reports what the game
// cannot start without.
void AddLooseNames(ScriptContext& engine, const char* folder, const char* ext, ScriptNames& names) {
  auto dir = engine.files.Find(folder);
  std::error_code ec;
  if (!dir || !fs::is_directory(*dir, ec)) return;
  for (const auto& entry : fs::directory_iterator(*dir, ec)) {
    if (!entry.is_regular_file(ec) || !HasExtension(entry.path(), ext)) continue;
    std::string name = platform::Utf8ToCp932(entry.path().stem().string());
    // emplace keeps the first entry of a key: with txt/Start.txt and SCR/START.scr, the name from
    // txt stays because ReadFiles asks for that folder first.
    names.emplace(platform::FoldAscii(name), name);
  }
}

// A null archive adds nothing, so a game with loose scripts alone passes through here.
void AddArchiveNames(CArc* arc, ScriptNames& names) {
  if (!arc) return;
  for (int i = 0; i < arc->Count(); ++i) {
    const std::string& entry = arc->Entry(i).name;
    // The length must exceed 4, so an entry called just ".scr" does not become a script with an
    // empty name.
    if (entry.size() > 4 && platform::FoldAscii(entry.substr(entry.size() - 4)) == ".scr") {
      std::string name = entry.substr(0, entry.size() - 4);
      names.emplace(platform::FoldAscii(name), name);
    }
  }
}

// substr clamps the length, so an `s` shorter than the prefix compares unequal instead of reading
// past its end.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

std::string Utf8(std::string_view sjis) { return platform::Cp932ToUtf8(sjis); }

// The window layout a text line meets, known from a "wnd" statement with the
// text-layout selector seen before it on the way the lines run.
struct Layout {
  int chars_per_line = 0;
  int lines_per_page = 0;
  // Zeros mean that no layout has been seen on this way; CheckTextLine then skips the line count,
  // since it could not tell what fits.
  bool Known() const { return chars_per_line > 0 && lines_per_page > 0; }
};

// The command table of every checker's engine. Installing it searches the
// keyword list for each row, which took a fifth of a small game's check: it is
// installed once and copied (the fuzz target checks a game per input).
struct CommandTable {
  std::array<CommandHandler, kCommandSlots> commands;
  std::array<const char*, kCommandSlots> forms;
};

// The static is filled on the first call from a ScriptState that is then dropped; each GameLint
// copies both arrays into its own engine.
const CommandTable& InstalledCommandTable() {
  static const CommandTable table = [] {
    ScriptState state;
    InstallCommands(state);
    return CommandTable{state.commands, state.forms};
  }();
  return table;
}

// The checker is the diagnostics receiver of its own engine. It serves one Run: the files, the
// declared variables and the findings pile up in its members and are not reset.
class GameLint : public Diagnostics {
 public:
  explicit GameLint(const fs::path& game_dir) : engine_(host_, EngineConfig{game_dir, game_dir / "save"}) {
    host_.SetLog(nullptr);
    engine_.diagnostics = this;
    engine_.script.checking = true;
    engine_.script.commands = InstalledCommandTable().commands;
    engine_.script.forms = InstalledCommandTable().forms;
    engine_.archives.OpenAll(game_dir);
  }

  std::vector<LintFinding> Run();

  // A reader that passes no line of its own (0 or less) gets the line being checked. Whatever is
  // reported counts as an error, except a redeclaration while Run has warn_redeclared_ set.
  void Report(std::string_view caption_sjis, std::string_view text_sjis, int line) override {
    if (quiet_) return;
    // A variable declared again (often in two scripts that never both run) is a warning.
    const bool warning = warn_redeclared_ && text_sjis.find(Sjis("再宣言")) != std::string_view::npos;
    Add(line > 0 ? line : line_, !warning, Utf8(caption_sjis) + ": " + Utf8(text_sjis));
  }
  // One note a statement: the first names the cause (an unclosed string
  // also leaves its list unclosed).
  void Note(std::string_view text_utf8) override {
    if (quiet_ || (line_ == noted_line_ && file_ == noted_file_)) return;
    noted_line_ = line_;
    noted_file_ = file_;
    Add(line_, true, std::string(text_utf8));
  }

 private:
  // The finding belongs to file_, whatever the line given, so a caller moving to another script
  // sets file_ first.
  void Add(int line, bool error, std::string text) {
    findings_.push_back({file_, line, error, EscapeForLine(text)});
  }
  void At(const ScriptFile& f, int line) {
    file_ = f.origin;
    line_ = line;
  }

  void ReadFiles();
  bool CheckEncoding(const std::string& origin, std::string_view text);
  void Declare(const ScriptFile& f, const std::vector<Line>& lines);
  void DeclareMacros();
  void CheckFile(const ScriptFile& f);
  void CheckMacros();
  void CheckStatement(const ScriptFile& f, std::string_view section, const std::string& text);
  void CheckControl(const ScriptFile& f, std::string_view section, Cursor& c);
  void CheckCommand(Cursor& c);
  void CheckSlots(int op, std::string_view keyword);
  void CheckFileName(ArgKind kind, const std::string& name);
  void CheckTextLine(const std::string& text, bool page_ends);
  void CheckStartupPictures();
  bool FileProvided(ArgKind kind, const std::string& name);
  const std::set<std::string>* SectionsOf(std::string_view script);

  // Declared before engine_, which is built on a reference to it: members are constructed in this
  // order and destroyed in reverse.
  platform::HeadlessHost host_;
  Engine engine_;
  std::vector<LintFinding> findings_;
  std::string file_;  // UTF-8 origin of the file being checked
  int line_ = 0;      // its line being checked
  bool warn_redeclared_ = false;
  bool quiet_ = false;  // a file that is not Shift-JIS is read for its labels only
  int noted_line_ = -1;
  std::string noted_file_;

  std::vector<ScriptFile> files_;
  std::map<std::string, size_t> by_folded_name_;
  std::map<std::string, bool> provided_;  // kind letter + name -> found

  // What the lines before the current one left, on the way they run.
  Layout layout_;
  std::string speaker_;     // of the page being filled
  bool page_open_ = false;
  // The number of the last "mode" statement seen. CheckFile asks only whether it is 2, where an
  // empty line does not end the page.
  int mode_ = 0;
  // The section's local labels, and open blocks (word, line).
  std::set<std::string> local_labels_;
  std::vector<std::pair<int, int>> blocks_;
};

// False, after the finding, when the text is not Shift-JIS.
bool GameLint::CheckEncoding(const std::string& origin, std::string_view text) {
  // The whole text is tried first; the walk line by line below runs only to find where it fails.
  if (platform::Cp932ToUtf8Strict(text)) return true;
  // The first line that does not read as Shift-JIS.
  int line = 1;
  for (size_t start = 0; start < text.size(); ++line) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (!platform::Cp932ToUtf8Strict(text.substr(start, end - start))) break;
    start = end + 1;
  }
  file_ = origin;
  std::string hint;
  // The text fails as Shift-JIS but reads as UTF-8, so the finding can also say how to save the
  // file.
  if (platform::Utf8ToCp932Strict(text)) {
    hint = " (the file is UTF-8: save it as Shift-JIS, or begin it with the UTF-8 byte order mark and it is"
           " converted when loaded)";
  }
  Add(line, true, "the file is not valid Shift-JIS from this line on" + hint);
  return false;
}

// Collects the names, then loads and splits one script at a time. The order of the three Add calls
// is the order of preference: txt, SCR, archive.
void GameLint::ReadFiles() {
  ScriptNames names;
  AddLooseNames(engine_, "txt", ".txt", names);
  AddLooseNames(engine_, "SCR", ".scr", names);
  AddArchiveNames(engine_.archives.script, names);
  ScriptState& s = engine_.script;
  for (const auto& [folded, name] : names) {
    file_ = Utf8(name);
    line_ = 0;
    // The origin is known only after the text is loaded, so findings made during the load carry
    // the bare name until the loop below renames those from this index on.
    const size_t before = findings_.size();
    auto text = ReadScriptText(engine_, name);
    if (!text) continue;
    ScriptFile f;
    f.name = name;
    f.origin = Utf8(text->origin);
    // What the loader said while converting the file belongs to it.
    for (size_t i = before; i < findings_.size(); ++i) findings_[i].file = f.origin;
    f.garbled = !CheckEncoding(f.origin, text->text);
    file_ = f.origin;
    // A garbled script is still split, because jumps from other scripts need its section labels;
    // what the splitter says about its lines is dropped, as the encoding finding covers it.
    quiet_ = f.garbled;
    SplitScript(engine_, text->text, name);
    quiet_ = false;
    f.lines.reserve(s.line_index.size());
    // Lines count from 1 in line_index; entry 0 is passed over.
    for (size_t n = 1; n < s.line_index.size(); ++n) {
      f.lines.push_back({s.line_index[n]->text, s.physical_lines[n]});
    }
    for (const ScriptNode* label = s.section_labels.Head(); label; label = label->next) f.sections.insert(label->name);
    // An index is stored and not a pointer, since files_ moves its elements as it grows.
    by_folded_name_[folded] = files_.size();
    files_.push_back(std::move(f));
  }
}

// Runs the statements that declare variables: their own readers fill the
// checker's variable list, so that a use anywhere finds a declaration made in
// any file, in any order.
void GameLint::Declare(const ScriptFile& f, const std::vector<Line>& lines) {
  // Only statements whose form is kFormDeclares run here. The other lines wait for CheckFile, when
  // the variables of every readable script are known.
  ScriptState& s = engine_.script;
  for (const Line& line : lines) {
    if (KindOfLine(line.text) != LineKind::kKeyword) continue;
    Cursor c{line.text};
    const int op = FindCommand(ReadKeyword(c));
    if (op < 0 || !s.forms[static_cast<size_t>(op)] || s.forms[static_cast<size_t>(op)] != kFormDeclares) continue;
    At(f, line.physical);
    // Reading the keyword has moved `c` on, so the statement runs from a new cursor at the start
    // of the line.
    Cursor run{line.text};
    RunKeywordStatement(engine_, s.top, run);
  }
}

// A macro's body is its list of children, and `words` holds the physical line of each at the same
// index. A line without an entry gets 0, which FindingLine leaves out.
std::vector<Line> MacroLines(const ScriptNode& macro) {
  std::vector<Line> lines;
  size_t i = 0;
  for (const ScriptNode* n = macro.children->Head(); n; n = n->next, ++i) {
    lines.push_back({n->text, i < macro.words.size() ? macro.words[i] : 0});
  }
  return lines;
}

// Compares the exact name, without folding; null when no script read has it. The macros' `text` is
// looked up here to find the script they came from.
const ScriptFile* FileNamed(const std::vector<ScriptFile>& files, std::string_view name) {
  for (const ScriptFile& f : files) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

void GameLint::DeclareMacros() {
  for (const ScriptNode* m = engine_.script.macros.Head(); m; m = m->next) {
    if (const ScriptFile* f = FileNamed(files_, m->text)) Declare(*f, MacroLines(*m));
  }
}

// Null means that there is no such script, which callers report differently from a script without
// the wanted label. The pointer leads into files_, so it may be used only once ReadFiles is done.
const std::set<std::string>* GameLint::SectionsOf(std::string_view script) {
  auto found = by_folded_name_.find(platform::FoldAscii(script));
  return found == by_folded_name_.end() ? nullptr : &files_[found->second].sections;
}

// Each answer is kept, so a picture named in a hundred statements is searched for once. The kind
// is part of the key because one name may exist as music and be missing as a voice.
bool GameLint::FileProvided(ArgKind kind, const std::string& name) {
  const std::string key = static_cast<char>(kind) + name;
  auto found = provided_.find(key);
  if (found != provided_.end()) return found->second;
  bool here = false;
  switch (kind) {
    case ArgKind::kPicture: here = PictureProvided(engine_, name, false); break;
    case ArgKind::kMask: here = PictureProvided(engine_, name, true); break;
    case ArgKind::kMusic: here = SoundProvided(engine_, "bgm", name); break;
    case ArgKind::kAmbient: here = SoundProvided(engine_, "env", name); break;
    case ArgKind::kEffect: here = SoundProvided(engine_, "se", name); break;
    case ArgKind::kVoice: here = SoundProvided(engine_, "cv", name); break;
    case ArgKind::kMovie: here = MovieProvided(engine_, name); break;
    case ArgKind::kAvi: here = AviProvided(engine_, name); break;
    // A kind that names no file counts as provided, so CheckFileName has nothing to report for it.
    default: here = true; break;
  }
  provided_.emplace(key, here);
  return here;
}

void GameLint::CheckFileName(ArgKind kind, const std::string& name) {
  // An empty name passes: it asks for no file.
  if (name.empty() || FileProvided(kind, name)) return;
  const char* what = "";
  switch (kind) {
    case ArgKind::kPicture: what = "picture \"%s\" is in neither GRP nor GRP.AOS"; break;
    case ArgKind::kMask: what = "mask \"%s\" (.msk) is in neither GRP nor GRP.AOS"; break;
    case ArgKind::kMusic: what = "music \"%s\" (.ogg or .wav) is in neither bgm nor BGM.AOS"; break;
    case ArgKind::kAmbient: what = "ambient sound \"%s\" (.ogg or .wav) is in neither se nor SE.AOS"; break;
    case ArgKind::kEffect: what = "sound effect \"%s\" (.ogg or .wav) is in neither se nor SE.AOS"; break;
    case ArgKind::kVoice: what = "voice \"%s\" (.ogg or .wav) is in neither cv nor CV.AOS"; break;
    case ArgKind::kMovie: what = "movie \"%s\" is not in the movie folder"; break;
    case ArgKind::kAvi: what = "movie \"%s\" (.avi) is not in the game folder"; break;
    // Leaves before the replacement below: with `what` still empty, find would give npos and
    // replace would throw.
    default: return;
  }
  std::string text = what;
  text.replace(text.find("%s"), 2, Utf8(name));
  Add(line_, true, text);
}

// Slots count from 0 in the code and from 1 in the messages: slot 0 is "argument 1".
std::string SlotWord(int i) { return "argument " + std::to_string(i + 1); }

// Counts and kinds of the argument slots against the form of the row.
void GameLint::CheckSlots(int op, std::string_view keyword) {
  // Judges the values that ReadArgList has just left in s.args, so it must follow that call and
  // precede the next statement's. A row without a notation is not checked.
  const ScriptState& s = engine_.script;
  const char* notation = s.forms[static_cast<size_t>(op)];
  if (!notation) return;
  const std::string kw(keyword);
  // The form depends on the values too, as a selector among them can change what the rest must be.
  // No form for the selector given is a warning, not an error.
  std::optional<SlotForm> form = FormFor(notation, s.args);
  if (!form) {
    Add(line_, false, kw + ": this selector does nothing");
    return;
  }
  const int given = s.arg_count;
  auto count = [](int n) { return std::to_string(n) + (n == 1 ? " argument" : " arguments"); };
  // The words "at least" appear only when the count may vary: with 2 required, 4 possible and 1
  // given, "takes at least 2 arguments here, 1 given"; with 3 required and 3 possible, "takes 3
  // arguments here".
  if (given < form->required) {
    Add(line_, true, kw + " takes " + (form->required < form->most ? "at least " : "") + count(form->required) +
                         " here, " + std::to_string(given) + " given");
  } else if (given > form->most) {
    Add(line_, true, kw + " takes " + (form->required < form->most ? "at most " : "") + count(form->most) + " here, " +
                         std::to_string(given) + " given");
  }
  // Stops at the smaller count: slots beyond `given` hold nothing of this statement, and those
  // beyond `most` have no kind to compare with.
  for (int i = 0; i < std::min(given, form->most); ++i) {
    const ScriptValue& v = s.args[static_cast<size_t>(i)];
    const SlotKind want = form->kinds[static_cast<size_t>(i)];
    if (v.kind == 0 || want.kind == ArgKind::kAny) continue;  // not read (already reported)
    const bool number = v.kind == kKindInt || v.kind == kKindFloat;
    if (want.kind == ArgKind::kInt) {
      if (!number) Add(line_, true, kw + ": " + SlotWord(i) + " must be a number");
    } else if (number && !want.or_int) {
      Add(line_, true, kw + ": " + SlotWord(i) + " must be a text");
    } else if (!number && NamesFile(want.kind)) {
      // Only a text is looked up as a file. A number in a slot that also takes one (or_int) passes
      // both tests and names no file.
      CheckFileName(want.kind, v.text);
    }
  }
}

// Besides checking the statement, it carries forward what the following text lines depend on:
// mode_, layout_ and page_open_.
void GameLint::CheckCommand(Cursor& c) {
  ScriptState& s = engine_.script;
  std::string_view keyword = ReadKeyword(c);
  const int op = FindCommand(keyword);
  if (op < 0) {
    // A word that is no command may call a macro. ReadFiles has split all scripts by now, so a
    // macro defined in a later file is found too.
    if (!s.macros.Find(keyword)) Add(line_, true, "unknown command " + Utf8(keyword));
    return;
  }
  if (op < kFirstArgListOpcode) return;  // their own readers ran while declaring, or read at run time
  // The number of findings serves as the sign of trouble: if it has grown after the list was read,
  // the form check is skipped and one mistake is not reported twice.
  const size_t before = findings_.size();
  ReadArgList(engine_, c);
  NoteRest(engine_, c, "the argument list");
  // A list its reader refused is not held against the form as well.
  if (findings_.size() == before) CheckSlots(op, keyword);
  // What the lines after it meet: the text layout, the script mode, a cleared page.
  if (keyword == "mode" && s.args[0].kind == kKindInt) mode_ = s.args[0].Int();
  // The selector 4 in the second slot marks the text layout. Eight arguments are needed because
  // slots 6 and 7 are read: 3 and 24 there give a page of 3 lines with 24 characters each.
  if (keyword == "wnd" && s.arg_count >= 8 && s.args[1].kind == kKindInt && s.args[1].Int() == 4) {
    layout_.lines_per_page = s.args[6].Int();
    layout_.chars_per_line = s.args[7].Int();
  }
  if (keyword == "cls") page_open_ = false;
}

// The lines a text line takes in the window, wrapped as the window wraps it.
int LinesNeeded(std::string_view text, int chars_per_line) {
  // Both counters follow the pieces of the text: a character moves the column, and a new-line code
  // or a break found by BreaksAfter starts a line. Counting stops at a full prompt, an immediate
  // or an unknown code.
  int lines = 1, column = 0;
  for (size_t pos = 0; pos < text.size();) {
    TextPiece p = ReadTextPiece(text, pos);
    if (p.code == TextCode::kEnd || p.length == 0) break;
    pos += p.length;
    if (p.code == TextCode::kNewLine) {
      ++lines;
      column = 0;
    } else if (p.code == TextCode::kCharacter) {
      ++column;
      if (BreaksAfter(column, chars_per_line, text.substr(pos))) {
        ++lines;
        column = 0;
      }
    } else if (p.code == TextCode::kFullPrompt || p.code == TextCode::kImmediate || p.code == TextCode::kUnknown) {
      break;
    }
  }
  // A break at the very end opens a line with nothing on it, which is not counted. If breaks
  // follow the 10th and the 20th of 20 characters, `lines` has reached 3 with column 0, and the
  // result is 2.
  return column == 0 && lines > 1 ? lines - 1 : lines;
}

// Checks one line of text against the page it continues, then leaves page_open_ and speaker_ for
// the next line. `page_ends` says that the script ends the page after this line even without a
// page-break code.
void GameLint::CheckTextLine(const std::string& text, bool page_ends) {
  ScriptState& s = engine_.script;
  std::string speaker;
  bool ends_page = page_ends;
  bool shows = false;  // a character or a variable's text
  for (size_t pos = 0; pos < text.size();) {
    TextPiece p = ReadTextPiece(text, pos);
    // A piece of length 0 would keep `pos` where it is, so it ends the walk just as the end code
    // does.
    if (p.code == TextCode::kEnd || p.length == 0) break;
    pos += p.length;
    // The first name on the line is taken as its speaker; later ones are ignored.
    if (p.code == TextCode::kSpeaker && speaker.empty()) speaker = std::string(p.operand);
    shows |= p.code == TextCode::kCharacter || p.code == TextCode::kVariable;
    if (p.code == TextCode::kVariable) {
      // A text can show string variables only, so a variable of another kind is reported like one
      // that was never declared.
      ScriptNode* var = FindScoped(s, s.top, p.operand);
      if (!var || var->kind != kKindString) ReportMissingVariable(engine_, '$', p.operand);
    }
    if (p.code == TextCode::kFullPrompt) ends_page = true;
  }
  // Both names must be known: a line without a name continues the page of the one before. With [A]
  // on an open page, a line of [B] brings the warning; after a page end speaker_ is empty and it
  // does not.
  if (page_open_ && !speaker.empty() && !speaker_.empty() && speaker != speaker_) {
    Add(line_, false, "speaker [" + Utf8(speaker) + "] follows [" + Utf8(speaker_) +
                          "] on the same page: end the line before with the page-break code or an empty line");
  }
  // A statement right after the name ends its line: the name stands alone
  // and the text that follows has none.
  if (!speaker.empty() && !shows && text.back() == ']') {
    Add(line_, false, "speaker [" + Utf8(speaker) +
                          "] has no text on its line: a statement after the name ends the line; put it before the name");
  }
  if (!speaker.empty()) speaker_ = speaker;
  if (layout_.Known()) {
    const int needed = LinesNeeded(text, layout_.chars_per_line);
    if (needed > layout_.lines_per_page) {
      Add(line_, false, "the text takes " + std::to_string(needed) + " lines; the window shows " +
                            std::to_string(layout_.lines_per_page));
    }
  }
  page_open_ = !ends_page;
  // A closed page has no speaker, so the next line may name anyone.
  if (!page_open_) speaker_.clear();
}

// Checks one control statement in three steps: its place among the open blocks, its jump target,
// and what it does to the page and layout that the next lines inherit.
void GameLint::CheckControl(const ScriptFile& f, std::string_view section, Cursor& c) {
  ControlForm form = ReadControlForm(engine_, engine_.script.top, c);
  const int word = form.word;
  if (word < 0) {
    // The form reader has already used `c`, so the unknown word is read again from the start of
    // the text for the message.
    Cursor at{c.text};
    at.Skip();
    Add(line_, true, "unknown control word ^" + Utf8(ReadKeyword(at)));
    return;
  }
  // Blocks: every opening word is closed by its own word, in order.
  auto inside = [this](int opening) {
    // The innermost block alone counts: closing words and the branches of ^if and ^sw must belong
    // to the block opened last.
    return !blocks_.empty() && blocks_.back().first == opening;
  };
  // Looks at any depth, because a ^cont or ^brk usually stands in an ^if within its ^wh loop.
  auto open_somewhere = [this](int opening) {
    return std::any_of(blocks_.begin(), blocks_.end(), [opening](const auto& b) { return b.first == opening; });
  };
  const std::string w = std::string("^") + CONTROL_WORDS[word];
  // A macro has a closing word as well but is not held as a block here; macro bodies are checked
  // by CheckMacros.
  if (ClosingWord(word) >= 0 && word != kCwMacro) {
    blocks_.emplace_back(word, line_);
  } else if (word == kCwEndi || word == kCwEnds || word == kCwEndw || word == kCwEndf || word == kCwUntl) {
    int opening = -1;
    for (int o : {kCwIf, kCwSw, kCwWh, kCwFor, kCwDo}) {
      if (ClosingWord(o) == word) opening = o;
    }
    if (inside(opening)) {
      blocks_.pop_back();
    } else {
      std::string open;
      if (!blocks_.empty()) {
        open = std::string(" (^") + CONTROL_WORDS[blocks_.back().first] + " of line " +
               std::to_string(blocks_.back().second) + " is open)";
      }
      Add(line_, true, w + " without ^" + CONTROL_WORDS[opening] + open);
    }
  } else if ((word == kCwElif || word == kCwElse) && !inside(kCwIf)) {
    Add(line_, true, w + " outside an ^if block");
  } else if ((word == kCwCase || word == kCwDf) && !inside(kCwSw)) {
    Add(line_, true, w + " outside an ^sw block");
  } else if ((word == kCwCont || word == kCwBrk) && !open_somewhere(kCwWh)) {
    Add(line_, true, w + " outside an ^wh loop");
  }
  // Jump and call targets.
  if ((word == kCwJp || word == kCwJsb) && !form.from_variable && !local_labels_.count(form.local)) {
    // A target taken from a variable is known only at run time and is not checked. The labels
    // compared are those of the current section, as ^jp and ^jsb do not leave it.
    Add(line_, true, w + ": there is no label :" + Utf8(form.local) + " in section ::" + Utf8(section));
  }
  if ((word == kCwGo || word == kCwGsb) && form.section && !form.from_variable) {
    // A section given without a file is looked for in this script. The script's name is matched
    // folded, the label exactly as written.
    const std::string& file = form.section->file.empty() ? f.name : form.section->file;
    const std::set<std::string>* sections = SectionsOf(file);
    if (!sections) {
      Add(line_, true, w + ": there is no script " + Utf8(file));
    } else if (!sections->count(form.section->label)) {
      Add(line_, true, w + ": there is no section ::" + Utf8(form.section->label) + " in " + Utf8(file));
    }
  }
  // An unconditional jump ends the way the lines run; a branch is not reached
  // from the line before it, so its page starts afresh.
  if (word == kCwJp || word == kCwGo || word == kCwRet) layout_ = {};
  // The branch words close the page but keep layout_, since the window set before the block still
  // stands in each branch. Calls with ^gsb and ^jsb change neither: the lines go on after them.
  if (word == kCwJp || word == kCwGo || word == kCwRet || word == kCwElif || word == kCwElse || word == kCwCase ||
      word == kCwDf) {
    page_open_ = false;
    speaker_.clear();
  }
}

// Hands the statement to its reader by kind. Labels, choices and text fall to the default, as
// CheckFile deals with them itself; from a macro they are passed over.
void GameLint::CheckStatement(const ScriptFile& f, std::string_view section, const std::string& text) {
  ScriptState& s = engine_.script;
  Cursor c{text};
  switch (KindOfLine(text)) {
    case LineKind::kStringAssignment: RunStringAssignment(engine_, s.top, c); break;  // nothing is stored
    case LineKind::kIntAssignment: RunIntAssignment(engine_, s.top, c); break;
    case LineKind::kControl: CheckControl(f, section, c); break;
    case LineKind::kKeyword: CheckCommand(c); break;
    default: break;
  }
}

// Walks one script from top to bottom with the page, layout and block state in the members. Blocks
// are matched over the whole file: a new section does not clear blocks_.
void GameLint::CheckFile(const ScriptFile& f) {
  std::string section;
  layout_ = {};
  blocks_.clear();
  for (size_t i = 0; i < f.lines.size(); ++i) {
    const std::string& text = f.lines[i].text;
    At(f, f.lines[i].physical);
    if (StartsWith(text, "::")) {
      section = text.substr(2);
      local_labels_.clear();
      // The section's labels are gathered ahead of its statements, so a jump forward to a label
      // further down finds it.
      for (size_t j = i + 1; j < f.lines.size() && !StartsWith(f.lines[j].text, "::"); ++j) {
        if (StartsWith(f.lines[j].text, ":")) local_labels_.insert(f.lines[j].text.substr(1));
      }
      page_open_ = false;
      speaker_.clear();
      continue;
    }
    const LineKind kind = KindOfLine(text);
    if (kind == LineKind::kText) {
      // An empty line after the text closes the page, except in mode 2.
      const bool next_empty = i + 1 < f.lines.size() && f.lines[i + 1].text.empty();
      CheckTextLine(text, next_empty && mode_ != 2);
    } else if (kind == LineKind::kLabel || kind == LineKind::kChoice) {
      // A label may be reached from elsewhere; a choice waits on its own page.
      page_open_ = false;
      speaker_.clear();
    } else {
      CheckStatement(f, section, text);
    }
  }
  // What is left was never closed; each finding points at the line of the opening word, not at the
  // end of the file.
  for (const auto& [word, line] : blocks_) {
    line_ = line;
    Add(line, true, std::string("^") + CONTROL_WORDS[word] + " is not closed by ^" + CONTROL_WORDS[ClosingWord(word)]);
  }
  blocks_.clear();
}

// Runs after all the files, so a "wnd", "mode" or "cls" inside a macro changes the kept state when
// no script's text depends on it any more.
void GameLint::CheckMacros() {
  for (const ScriptNode* m = engine_.script.macros.Head(); m; m = m->next) {
    const ScriptFile* f = FileNamed(files_, m->text);
    if (!f) continue;
    for (const Line& line : MacroLines(*m)) {
      At(*f, line.physical);
      // Their blocks and text belong to the caller's page: statements alone are checked.
      if (KindOfLine(line.text) != LineKind::kControl) CheckStatement(*f, {}, line.text);
    }
  }
}

void GameLint::CheckStartupPictures() {
  file_ = "GRP";
  for (std::string_view name : kStartupPictureNames) {
    const std::string file(name);
    // A .cmp file of the same base name may stand in for a start-up picture: x.cmp serves for
    // x.bmp. An .abm picture has no such substitute and must be there itself.
    const std::string cmp = file.substr(0, file.find('.')) + ".cmp";
    if (GraphicsFileProvided(engine_, file) || (!HasExtension(file, ".abm") && GraphicsFileProvided(engine_, cmp))) {
      continue;
    }
    Add(0, true, "the start-up picture " + file + " is in neither GRP nor GRP.AOS: every start loads it");
  }
}

// The order matters: reading fills the sections and macros, declaring fills the variables, and
// only then can a use be judged wherever its declaration stands. The missing START and TITLE are
// reported between, under no file.
std::vector<LintFinding> GameLint::Run() {
  ReadFiles();
  file_ = "";
  line_ = 0;
  if (files_.empty()) {
    Add(0, true, "no script: the game needs txt/START.TXT, SCR/START.scr or START.SCR in SCR.AOS");
  } else if (!SectionsOf("START")) {
    Add(0, true, "no script START: every start enters START at ::START");
  } else if (!SectionsOf("START")->count("START")) {
    Add(0, true, "the script START has no section ::START");
  }
  if (!files_.empty() && !SectionsOf("TITLE")) Add(0, false, "no script TITLE: back-to-title enters TITLE at ::START");
  CheckStartupPictures();

  // Set only while declarations run, so that a variable declared in two scripts gives a warning.
  warn_redeclared_ = true;
  for (const ScriptFile& f : files_) {
    if (!f.garbled) Declare(f, f.lines);
  }
  DeclareMacros();
  warn_redeclared_ = false;
  for (const ScriptFile& f : files_) {
    if (!f.garbled) CheckFile(f);
  }
  CheckMacros();

  // Errors come before warnings, then by file and line. The sort is stable, so findings on one
  // line keep the order in which they were made.
  std::stable_sort(findings_.begin(), findings_.end(), [](const LintFinding& a, const LintFinding& b) {
    if (a.error != b.error) return a.error;
    if (a.file != b.file) return a.file < b.file;
    return a.line < b.line;
  });
  // A member is not moved by a plain return, so the move spares a copy; findings_ is spent
  // afterwards and Run is not called again.
  return std::move(findings_);
}

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    // Where char is signed, the bytes of UTF-8 text would be negative and fall under 0x20; as
    // unsigned they stay at 0x80 or above.
    const unsigned char u = static_cast<unsigned char>(ch);
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else if (u < 0x20) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

}  // namespace

// The checker holds a whole engine, so it is put on the heap and not on the stack; it is gone when
// the findings are returned.
std::vector<LintFinding> LintGame(const std::filesystem::path& game_dir) {
  auto lint = std::make_unique<GameLint>(game_dir);
  return lint->Run();
}

std::string FindingLine(const LintFinding& f) {
  std::string where = f.file;
  if (f.line > 0) where += ":" + std::to_string(f.line);
  return (where.empty() ? std::string() : where + ": ") + (f.error ? "error: " : "warning: ") + f.text;
}

// All four keys are written each time: a finding about no particular line has "line":0, and one
// about no file has an empty "file".
std::string FindingJson(const LintFinding& f) {
  return "{\"file\":" + JsonString(f.file) + ",\"line\":" + std::to_string(f.line) + ",\"level\":" +
         JsonString(f.error ? "error" : "warning") + ",\"text\":" + JsonString(f.text) + "}";
}

}  // namespace tul
