// `tul aos`: list, extract and pack archives. Entry names are Shift-JIS in the
// archive, as the engine looks them up, and UTF-8 on the command line.
#include <cstdio>

#include "app/commands.h"
#include "platform/file_bytes.h"
#include "platform/text_codec.h"
#include "resources/archive.h"

namespace tul::app {
namespace {

// Adds the aos command, which lists an archive, copies one entry to standard output, or builds an
// archive from files. A static object registers RunAos, which picks the action from the first
// argument and the argument count. List and Cat each open their own archive, while Pack reads
// every input into memory before anything is written. Names are converted between UTF-8 and CP932
// at this boundary.
int RunAos(const std::vector<std::string>& args);

CommandRegistration reg("aos",
                        "  tul aos list ARCHIVE\n"
                        "  tul aos cat ARCHIVE NAME\n"
                        "  tul aos pack ARCHIVE FILE...",
                        RunAos);

// Returns 0 on success, so callers treat a nonzero result as failure.
int OpenOrFail(CArc& arc, const std::string& path) {
  if (arc.Open(path)) return 0;
  return Fail(path + ": not a readable archive");
}

int List(const std::string& path) {
  CArc arc;
  if (OpenOrFail(arc, path)) return 1;
  for (int i = 0; i < arc.Count(); ++i) {
    const ArcEntry& e = arc.Entry(i);
    std::printf("%s\t%u\t%u\n", platform::Cp932ToUtf8(e.name).c_str(), e.size, e.offset);
  }
  return 0;
}

int Cat(const std::string& path, const std::string& name) {
  CArc arc;
  if (OpenOrFail(arc, path)) return 1;
  std::vector<uint8_t> bytes;
  // A name with no CP932 form cannot match, so it gets the same message as an absent entry.
  auto sjis = platform::Utf8ToCp932Strict(name);
  if (!sjis || !arc.ReadEntry(*sjis, bytes)) return Fail(path + ": no entry " + name);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

int Pack(const std::string& path, const std::vector<std::string>& files) {
  std::vector<ArcInput> inputs;
  for (const std::string& file : files) {
    // An entry holds at most 4 GB - 1 bytes.
    auto bytes = platform::ReadFileBytes(file, 0xFFFFFFFFu);
    if (!bytes) return Fail(file + ": cannot read");
    // Only the last path component is kept, so a/x.bmp and b/x.bmp both become x.bmp.
    auto name = platform::Utf8ToCp932Strict(std::filesystem::path(file).filename().string());
    if (!name) return Fail(file + ": the name has no Shift-JIS (CP932) form");
    // The limit counts bytes, not characters: a kanji takes two in CP932.
    if (name->size() >= kArcNameSize) {
      return Fail(file + ": the name takes " + std::to_string(name->size()) +
                  " bytes in Shift-JIS; an entry name holds at most 31");
    }
    inputs.push_back(ArcInput{std::move(*name), std::move(*bytes)});
  }
  std::string error;
  if (!WriteArchive(path, inputs, error)) return Fail(error);
  return 0;
}

int RunAos(const std::vector<std::string>& args) {
  const Command& self = *FindCommand("aos");
  if (args.size() == 2 && args[0] == "list") return List(args[1]);
  if (args.size() == 3 && args[0] == "cat") return Cat(args[1], args[2]);
  // With no files after the archive name, Pack gets an empty list.
  if (args.size() >= 2 && args[0] == "pack") {
    return Pack(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
  }
  return UsageError(self);
}

}  // namespace
}  // namespace tul::app
