// A fresh engine on a headless host whose save folder is an empty temporary
// folder, for the tests of the files in the save folder.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "persistence/atomic_file.h"
#include "platform/headless/headless_host.h"
#include "shell/engine.h"
#include "test_support.h"

namespace tul::persistence::test {

struct SaveFolderFixture {
  SaveFolderFixture() {
    std::filesystem::create_directories(save_dir);
    host.SetLog(nullptr);
  }

  std::vector<uint8_t> Read(const char* name) const { return tul::test::ReadFileBytes(save_dir / name); }
  // The message boxes shown so far as "caption|text" (UTF-8).
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& box : host.MessageBoxes()) out.push_back(box.caption_utf8 + "|" + box.text_utf8);
    return out;
  }

  tul::test::TempDir temp;
  std::filesystem::path save_dir = temp.path() / "save";
  platform::HeadlessHost host;
  Engine engine{host, EngineConfig{temp.path(), save_dir}};
};

// Another process's transfer in progress: holds the folder's lock while alive.
class HeldFolderLock {
 public:
  HeldFolderLock(const std::filesystem::path& folder, bool exclusive)
      : fd_(::open((folder / kLockFileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    locked_ = fd_ >= 0 && ::flock(fd_, exclusive ? LOCK_EX : LOCK_SH) == 0;
  }
  ~HeldFolderLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  HeldFolderLock(const HeldFolderLock&) = delete;
  HeldFolderLock& operator=(const HeldFolderLock&) = delete;
  bool locked() const { return locked_; }

 private:
  int fd_;
  bool locked_ = false;
};

inline std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace tul::persistence::test
