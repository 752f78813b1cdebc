#include "platform/open_document.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>

extern char** environ;

namespace tul::platform {

bool SpawnOpener(std::string_view target_utf8) {
  std::string target(target_utf8);
  // A target starting with '-' would be read as an option of the opener.
  if (target.empty() || target[0] == '-') return false;
  char opener[] = "xdg-open";
  char* argv[] = {opener, target.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return false;
  // xdg-open hands the target to the desktop and exits; reap it so no zombie stays.
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace tul::platform
