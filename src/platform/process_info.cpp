/*
 * Reads the proc file system for the calling process, reporting a failed read as an empty path or
 * 0 rather than an error.
 */
#include "platform/process_info.h"

#include <unistd.h>

#include <fstream>
#include <system_error>

namespace tul::platform {

std::filesystem::path ExecutablePath() {
  std::error_code ec;
  std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : p;
}

size_t ResidentBytes() {
  // statm: total and resident size in pages.
  std::ifstream statm("/proc/self/statm");
  size_t total = 0, resident = 0;
  if (!(statm >> total >> resident)) return 0;
  const long page = sysconf(_SC_PAGESIZE);
  // 500 resident pages of 4096 bytes give 2048000.
  return page > 0 ? resident * static_cast<size_t>(page) : 0;
}

}  // namespace tul::platform
