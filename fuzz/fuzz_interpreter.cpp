// The interpreter on an arbitrary script: the bytes become the body of the
// section "START" of a game folder, and up to 2,000 statements run with every
// wait released at once, as a player who clicks through everything would.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/headless/headless_host.h"
#include "script/interpreter.h"
#include "shell/engine.h"
#include "shell/tul_base.h"

namespace {

namespace fs = std::filesystem;

// Message boxes are answered but not kept: a fuzzing run shows millions.
class QuietHost : public tul::platform::HeadlessHost {
 public:
  tul::platform::MsgAnswer ShowMessageBox(std::string_view, std::string_view, tul::platform::MsgButtons,
                                          tul::platform::MsgIcon) override {
    return tul::platform::MsgAnswer::kOk;
  }
};

struct Game {
  Game()
      : dir(fs::temp_directory_path() / ("tul-fuzz-interp-" + std::to_string(::getpid()))),
        // No save folder: the shared files fail at once instead of being synced to disk.
        engine(host, tul::EngineConfig{dir, dir / "no-save-folder"}) {
    fs::create_directories(dir / "txt");
    host.SetLog(nullptr);
  }
  fs::path dir;
  QuietHost host;
  tul::Engine engine;  // one for the run: its blend tables take a while to build
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Game game;
  std::string script = "::START\r\n\r\n" + std::string(reinterpret_cast<const char*>(data), size) + "\r\n::END\r\n";
  std::ofstream(game.dir / "txt" / "START.TXT", std::ios::binary | std::ios::trunc) << script;
  std::ofstream(game.dir / "txt" / "TITLE.TXT", std::ios::binary | std::ios::trunc) << script;

  tul::Engine& engine = game.engine;
  // What one input stored must not carry over into the next.
  engine.script.persistent.Clear();
  engine.interp.read_marks.Clear();
  engine.interp.read_mark_cache = nullptr;
  tul::InstallCommands(engine.script);
  tul::InitEngineData(engine);
  engine.text.windows.resize(1);
  engine.text.current_window = 0;
  engine.text.windows[0].chars_per_line = 4;
  engine.text.windows[0].lines_per_page = 3;
  for (int i = 0; i < 2000; ++i) {
    engine.text.wait_state = tul::PND_NONE;
    tul::RunScriptPhase(engine);
    if (tul::ScriptHasEnded(engine)) break;
  }
  return 0;
}
