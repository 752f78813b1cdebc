// The subcommands of the `tul` command. Each lives in its own file and
// registers itself: `static CommandRegistration reg("aos", "...", RunAos);`
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace tul::app {

// Arguments after the subcommand's name. Returns the exit code.
using CommandFn = int (*)(const std::vector<std::string>& args);

struct Command {
  const char* name;
  const char* usage;    // one or more lines, shown by `tul --help` and on bad arguments
  CommandFn run;
  const char* options;  // one line per option, "  --name ARG   what it does"; null: none
};

struct CommandRegistration {
  CommandRegistration(const char* name, const char* usage, CommandFn run, const char* options = nullptr);
};

// The usage of a command and its options, as `tul COMMAND --help` prints them.
void PrintCommandHelp(const Command& command, std::FILE* out);

const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);

// Prints "tul: MESSAGE" on standard error and returns 1.
int Fail(const std::string& message);
// Prints a command's usage on standard error and returns 1.
int UsageError(const Command& command);

}  // namespace tul::app
