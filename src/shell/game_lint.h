// The authors' checker: every script of a game folder, loose and archived, is
// read by the engine's own readers (line reader, expressions, conditions,
// argument lists, jump targets) without running a statement, and each
// command's arguments are held against the form its row of the command table
// states. Nothing is written and no name leaves the game folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tul {

struct LintFinding {
  std::string file;  // UTF-8, as the engine names it: "txt/START.TXT", "SCR.AOS:START.SCR"
  int line = 0;      // the file's line, or 0 for the game as a whole
  bool error = true; // else a warning
  std::string text;  // UTF-8, one line
};

// The findings, errors first, each group in file and line order.
std::vector<LintFinding> LintGame(const std::filesystem::path& game_dir);

// "file:line: error: text" and one JSON object, each on one line.
std::string FindingLine(const LintFinding& f);
std::string FindingJson(const LintFinding& f);

}  // namespace tul
