// `tul lint GAME_DIR`: loads every script of a game as the engine does and
// prints each message the loader and the line reader would show.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "app/commands.h"
#include "base/diagnostics.h"
#include "platform/game_files.h"
#include "platform/headless/headless_host.h"
#include "platform/text_codec.h"
#include "script/loader.h"
#include "script/script_context.h"

namespace tul::app {
namespace {

namespace fs = std::filesystem;

int RunLint(const std::vector<std::string>& args);

CommandRegistration reg("lint", "  tul lint GAME_DIR", RunLint);

bool HasExtension(const fs::path& p, const char* ext) {
  return platform::FoldAscii(p.extension().string()) == ext;
}

// Script names (CP932, without extension) keyed by their folded form, so that
// a name found in several places is loaded once, as the engine resolves it.
using ScriptNames = std::map<std::string, std::string>;

void AddLooseNames(ScriptContext& engine, const char* folder, const char* ext, ScriptNames& names) {
  auto dir = engine.files.Find(folder);
  std::error_code ec;
  if (!dir || !fs::is_directory(*dir, ec)) return;
  for (const auto& entry : fs::directory_iterator(*dir, ec)) {
    if (!entry.is_regular_file(ec) || !HasExtension(entry.path(), ext)) continue;
    std::string name = platform::Utf8ToCp932(entry.path().stem().string());
    names.emplace(platform::FoldAscii(name), name);
  }
}

void AddArchiveNames(CArc* arc, ScriptNames& names) {
  if (!arc) return;
  for (int i = 0; i < arc->Count(); ++i) {
    const std::string& entry = arc->Entry(i).name;
    if (entry.size() > 4 && platform::FoldAscii(entry.substr(entry.size() - 4)) == ".scr") {
      std::string name = entry.substr(0, entry.size() - 4);
      names.emplace(platform::FoldAscii(name), name);
    }
  }
}

// Every message as "file:line: caption: text", on one line each.
struct LintDiagnostics : Diagnostics {
  void Report(std::string_view caption, std::string_view text, int line) override {
    std::string where = line > 0 ? origin + ":" + std::to_string(line) : origin;
    std::printf("%s: %s: %s\n", where.c_str(), EscapeForLine(platform::Cp932ToUtf8(caption)).c_str(),
                EscapeForLine(platform::Cp932ToUtf8(text)).c_str());
    ++messages;
  }
  std::string origin;  // the file being read
  int messages = 0;
};

int RunLint(const std::vector<std::string>& args) {
  if (args.size() != 1) return UsageError(*FindCommand("lint"));
  fs::path game_dir = args[0];
  std::error_code ec;
  if (!fs::is_directory(game_dir, ec)) return Fail(args[0] + ": not a folder");

  platform::HeadlessHost host;
  host.SetLog(nullptr);
  ScriptContext engine(host, EngineConfig{game_dir, game_dir / "save"});
  engine.archives.script =
      engine.archives.scr.Open(ArchivePath(game_dir, "SCR.AOS")) ? &engine.archives.scr : nullptr;

  LintDiagnostics lint;
  std::string& origin = lint.origin;
  engine.script.diagnostics = &lint;

  ScriptNames names;
  AddLooseNames(engine, "txt", ".txt", names);
  AddLooseNames(engine, "SCR", ".scr", names);
  AddArchiveNames(engine.archives.script, names);
  for (const auto& [folded, name] : names) {
    origin = platform::Cp932ToUtf8(name);
    auto text = ReadScriptText(engine, name);
    if (!text) continue;
    origin = platform::Cp932ToUtf8(text->origin);
    SplitScript(engine, text->text, name);
  }
  std::fflush(stdout);
  return lint.messages > 0 ? 1 : 0;
}

}  // namespace
}  // namespace tul::app
