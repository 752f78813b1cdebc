// `tul lint GAME_DIR [--json]`: the authors' checker (shell/game_lint.h), one
// finding a line, errors first; exit 1 when there is an error.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/commands.h"
#include "shell/game_lint.h"

namespace tul::app {
namespace {

namespace fs = std::filesystem;

int RunLint(const std::vector<std::string>& args);

CommandRegistration reg("lint", "  tul lint GAME_DIR [--json]", RunLint,
                        "  --json               one JSON object a finding, for editors");

int RunLint(const std::vector<std::string>& args) {
  bool json = false;
  std::string dir;
  for (const std::string& a : args) {
    if (a == "--json") {
      json = true;
    } else if (dir.empty() && !a.starts_with("--")) {
      dir = a;
    } else {
      return UsageError(*FindCommand("lint"));
    }
  }
  if (dir.empty()) return UsageError(*FindCommand("lint"));
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Fail(dir + ": not a folder");
  bool error = false;
  for (const LintFinding& f : LintGame(dir)) {
    std::puts((json ? FindingJson(f) : FindingLine(f)).c_str());
    error = error || f.error;
  }
  std::fflush(stdout);
  return error ? 1 : 0;
}

}  // namespace
}  // namespace tul::app
