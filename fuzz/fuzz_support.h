// Shared pieces of the fuzz targets: a host that forgets its message boxes, a
// scratch folder removed when the run ends and an engine playing in it.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <vector>

#include "platform/headless/headless_host.h"
#include "resources/archive.h"
#include "shell/engine.h"

namespace tul::fuzz {

// Message boxes are answered and forgotten, so that long runs do not grow.
class QuietHost : public platform::HeadlessHost {
 public:
  QuietHost() { SetLog(nullptr); }
  platform::MsgAnswer ShowMessageBox(std::string_view, std::string_view, platform::MsgButtons,
                                     platform::MsgIcon) override {
    return platform::MsgAnswer::kOk;
  }
};

// A folder of this process under the system's temporary folder, removed with
// the other static objects when the run ends (libFuzzer ends a timed run
// with exit(); scripts/fuzz.sh also runs the targets in a temporary folder of
// its own, which it removes).
class Scratch {
 public:
  explicit Scratch(std::string_view target)
      : dir_(std::filesystem::temp_directory_path() /
             ("tul-fuzz-" + std::string(target) + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

inline const std::filesystem::path& ScratchDir(std::string_view target) {
  static const Scratch scratch(target);
  return scratch.path();
}

inline void WriteBytes(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                static_cast<std::streamsize>(size));
}

// The script "START" of a scratch game from fuzz input (size > 0): the first
// byte picks where it comes from (loose txt/START.TXT as it stands, a
// compressed SCR/START.scr, or the compressed entry START.SCR of SCR.AOS),
// the rest is the file. The script sources placed before are removed.
inline void PlaceStartScript(const std::filesystem::path& dir, const uint8_t* data, size_t size) {
  std::error_code ec;
  std::filesystem::remove_all(dir / "txt", ec);
  std::filesystem::remove_all(dir / "SCR", ec);
  std::filesystem::remove(dir / "SCR.AOS", ec);
  std::vector<uint8_t> body(data + 1, data + size);
  switch (data[0] % 3) {
    case 0: WriteBytes(dir / "txt" / "START.TXT", body.data(), body.size()); break;
    case 1: WriteBytes(dir / "SCR" / "START.scr", body.data(), body.size()); break;
    default: {
      // Written plainly: the engine's atomic write syncs to disk, which would take most of the run.
      std::string error;
      const std::vector<uint8_t> archive = ArchiveBytes({{"START.SCR", body}}, error);
      WriteBytes(dir / "SCR.AOS", archive.data(), archive.size());
      break;
    }
  }
}

// An engine on a quiet host whose game folder is this target's scratch
// folder, with the save folder `save_name` inside it.
struct ScratchGame {
  ScratchGame(std::string_view target, std::string_view save_name)
      : dir(ScratchDir(target)), engine(host, EngineConfig{dir, dir / save_name}) {}
  std::filesystem::path dir;
  QuietHost host;
  Engine engine;
};

}  // namespace tul::fuzz
