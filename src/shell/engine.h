// The engine record: all game state of one run, passed by reference to the
// subsystems' functions. A test builds a fresh one on a headless host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "media/sound_state.h"
#include "platform/game_files.h"
#include "platform/host.h"
#include "render/anti_font.h"
#include "render/buffer.h"
#include "resources/archives.h"
#include "resources/picture_loader.h"
#include "scene/scene_state.h"
#include "script/text_handover.h"
#include "script/interpreter_state.h"
#include "script/script_state.h"
#include "platform/key_manager.h"
#include "base/settings.h"
#include "platform/win_hooks.h"

namespace tul {

enum AppState : int { APP_NONE = 0, APP_ACTIVE = 1, APP_INACTIVE = 2, APP_QUITTING = 3, APP_DESTROYED = 4 };

struct EngineConfig {
  std::filesystem::path game_dir;
  std::filesystem::path save_dir;  // empty: GAME_DIR/save, or the per-user folder, chosen at start-up
  std::string title_sjis = "TUL";
};

// Flags of the root object.
struct RootFlags {
  bool continue_flag = false;    // set by every statement, cleared by those that wait
  bool in_script_step = false;
  bool return_to_title = false;
  bool quit_requested = false;
  bool mode_running = false;
  bool save_enabled = true;
  bool load_enabled = true;
  bool mode_busy = false;        // re-entrancy guard of the quit confirmation
  bool adult_content = false;
  bool os_is_nt = true;
};

// Handlers of the input table that later parts of the engine provide. An
// empty handler does nothing.
struct InputHandlers {
  std::function<void(Engine&)> enter_pressed;     // the text display is told of the press
  std::function<void(Engine&, int)> decide;       // argument 1 from the main loop
  std::function<void(Engine&)> cancel;
  std::function<void(Engine&, int)> key;          // 4, 8, 128, 256, 512, 1024, 2048
  std::function<void(Engine&, int)> open_screen;  // 0 save screen, 1 load screen
  std::function<void(Engine&)> start_skip;
  std::function<void(Engine&, int64_t)> wheel;    // the backlog's wheel handler
  std::function<int(Engine&)> quit_confirm;       // 1 yes, 2 refuse, -1 not available
  std::function<void(Engine&)> skip_released;     // Ctrl let go: held skipping ends
  // The interpreter's wait state and whether a text window is shown (rows Z, X, C, V).
  std::function<uint32_t(Engine&)> wait_state;
  std::function<bool(Engine&)> any_window_shown;
  std::function<void(Engine&)> glide_to_current;  // the cursor glides back to the current entry
};

// The work of one frame that later parts of the engine provide.
struct FrameParts {
  std::function<void(Engine&)> scene_update;  // hover and highlight, every frame
  std::function<void(Engine&)> compose;       // at most every 33 ms
  std::function<bool(Engine&)> text_due;      // the text task heads the queue and no prompt waits
  std::function<void(Engine&)> show_text;
  std::function<void(Engine&)> present;
};

struct Engine {
  Engine(platform::Host& host, EngineConfig config);

  platform::Host& host;
  EngineConfig config;
  platform::GameFiles files;

  SystemSettings settings;
  Archives archives;
  CKeyManager keys;
  CAntiFont font;
  CWinHookList hooks;
  InputHandlers input;
  FrameParts frame;
  CBuffer screen;  // the 1280x720 screen buffer
  StartupPictures startup;  // name window, message cell, name cell

  int processor_class = 1;
  int use_mmx = 0;  // 1: the paired (SIMD) pixel paths

  int app_state = APP_NONE;
  RootFlags flags;
  int script_phase_toggle = 0;
  // Called repeatedly within one script phase while the continue flag stays set.
  std::function<void(Engine&)> script_step;
  uint64_t last_compose_tick = 0;
  uint64_t last_loop_tick = 0;

  ScriptState script;
  InterpreterState interp;
  TextHandover text;  // what the interpreter hands to the text display
  SceneState scene;
  SoundState sound;

  uint64_t Now() { return host.NowMs(); }
};

}  // namespace tul
