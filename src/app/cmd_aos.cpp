// `tul aos`: list, extract and pack archives.
#include <cstdio>

#include "app/commands.h"
#include "platform/file_bytes.h"
#include "resources/archive.h"

namespace tul::app {
namespace {

int RunAos(const std::vector<std::string>& args);

CommandRegistration reg("aos",
                        "  tul aos list ARCHIVE\n"
                        "  tul aos cat ARCHIVE NAME\n"
                        "  tul aos pack ARCHIVE FILE...",
                        RunAos);

int OpenOrFail(CArc& arc, const std::string& path) {
  if (arc.Open(path)) return 0;
  return Fail(path + ": not a readable archive");
}

int List(const std::string& path) {
  CArc arc;
  if (OpenOrFail(arc, path)) return 1;
  for (int i = 0; i < arc.Count(); ++i) {
    const ArcEntry& e = arc.Entry(i);
    std::printf("%s\t%u\t%u\n", e.name.c_str(), e.size, e.offset);
  }
  return 0;
}

int Cat(const std::string& path, const std::string& name) {
  CArc arc;
  if (OpenOrFail(arc, path)) return 1;
  std::vector<uint8_t> bytes;
  if (!arc.ReadEntry(name, bytes)) return Fail(path + ": no entry " + name);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Pack(const std::string& path, const std::vector<std::string>& files) {
  std::vector<ArcInput> inputs;
  for (const std::string& file : files) {
    // An entry holds at most 4 GB - 1 bytes.
    auto bytes = platform::ReadFileBytes(file, 0xFFFFFFFFu);
    if (!bytes) return Fail(file + ": cannot read");
    inputs.push_back(ArcInput{std::filesystem::path(file).filename().string(), std::move(*bytes)});
  }
  std::string error;
  if (!WriteArchive(path, inputs, error)) return Fail(error);
  return 0;
}

int RunAos(const std::vector<std::string>& args) {
  const Command& self = *FindCommand("aos");
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() == 3 && args[0] == "cat") return Cat(args[1], args[2]);
  if (args.size() >= 2 && args[0] == "pack") {
    return Pack(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  return UsageError(self);
}

}  // namespace
}  // namespace tul::app
