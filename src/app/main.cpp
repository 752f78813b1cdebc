/*
 * Picks the subcommand named on the command line and returns its exit code. The commands enter
 * themselves in one shared registry through CommandRegistration objects built before main starts,
 * so main knows none of them by name except "play", its default. Fail and UsageError give the
 * subcommands a common form for errors and the exit code 1.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/commands.h"

namespace tul::app {
namespace {

std::vector<Command>& Registry() {
  // Built on first use, so registrations in other source files can run in any order before main
  // without meeting an unconstructed list.
  static std::vector<Command> commands;
  return commands;
}

void PrintUsage(std::FILE* out) {
  std::fputs("usage:\n", out);
  for (const Command& c : Commands()) std::fprintf(out, "%s\n", c.usage);
  std::fputs("  tul --version | --help\n", out);
  for (const Command& c : Commands()) {
    if (c.options) std::fprintf(out, "\n%s options:\n%s\n", c.name, c.options);
  }
  std::fputs("\nevery command:\n"
             "  --help, -h           this text, or a command's usage and options after its name\n"
             "  --version            the program's version\n"
             "\nexit codes: 0 done; 1 bad arguments, a failure (one line on standard error) or a lint\n"
             "  error; 2 a play with --strict that showed an error or warning box\n",
             out);
}

}  // namespace

CommandRegistration::CommandRegistration(const char* name, const char* usage, CommandFn run, const char* options) {
  Registry().push_back(Command{name, usage, run, options});
}

void PrintCommandHelp(const Command& command, std::FILE* out) {
  std::fprintf(out, "usage:\n%s\n", command.usage);
  if (command.options) std::fprintf(out, "options:\n%s\n", command.options);
}

const std::vector<Command>& Commands() { return Registry(); }

// Returns a pointer into the registry's vector; a later registration could move the elements and
// leave it dangling, so look commands up only once all are registered.
const Command* FindCommand(const std::string& name) {
  for (const Command& c : Registry()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "tul: %s\n", message.c_str());
  return 1;
}

int UsageError(const Command& command) {
  std::fprintf(stderr, "usage:\n%s\n", command.usage);
  return 1;
}

}  // namespace tul::app

int main(int argc, char** argv) {
  using namespace tul::app;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h" || args[0] == "help")) {
    PrintUsage(stdout);
    return 0;
  }
  if (!args.empty() && args[0] == "--version") {
    std::printf("tul %s\n", TUL_VERSION);
    return 0;
  }
  // `tul` alone, or `tul GAME_DIR --options`, plays.
  std::string name = "play";
  // A command's name wins over a folder of the same name: a game in the folder "pic" has to be
  // given as "./pic".
  if (!args.empty() && FindCommand(args[0])) {
    name = args[0];
    args.erase(args.begin());
  } else if (!args.empty() && !args[0].starts_with('-') && !std::filesystem::is_directory(args[0])) {
    return Fail(args[0] + ": unknown command or game folder (tul --help lists the commands)");
  }
  const Command* command = FindCommand(name);
  if (!command) {
    PrintUsage(stderr);
    return 1;
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    PrintCommandHelp(*command, stdout);
    return 0;
  }
  return command->run(args);
}
