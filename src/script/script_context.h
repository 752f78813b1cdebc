// What the interpreter and its commands work on: the script lists, the
// interpreter's own state, the text hand-over, the root flags it sets, and
// the two interfaces through which it reaches the scene and the sound above it.
#pragma once

#include <cstdint>
#include <string_view>

#include "resources/resource_context.h"
#include "script/interpreter_state.h"
#include "script/script_state.h"
#include "script/text_handover.h"

namespace tul {

enum AppState : int { APP_NONE = 0, APP_ACTIVE = 1, APP_INACTIVE = 2, APP_QUITTING = 3, APP_DESTROYED = 4 };

// Flags of the root object.
struct RootFlags {
  bool continue_flag = false;    // set by every statement, cleared by those that wait
  bool in_script_step = false;
  bool return_to_title = false;
  bool quit_requested = false;
  bool mode_running = false;
  bool save_enabled = true;
  bool load_enabled = true;
  bool mode_busy = false;        // a confirmation (quit, back to title) is open
  bool menu_lock = false;        // set by the text display: back-to-title is grey
  bool version_dialog_open = false;
  bool adult_content = false;
  bool os_is_nt = true;
};

// What the frame's script phase runs: the scene reset once (at start-up and
// after back-to-title), then the interpreter's step, or nothing once the
// script has ended.
enum class ScriptPhase { kSceneReset, kRunning, kEnded };

// What the interpreter and the input table ask of the scene and the screens
// above it. The defaults do nothing: they stand in for what is not drawn yet
// and until start-up binds the scene's.
class CBuffer;

class ScriptPresenter {
 public:
  virtual ~ScriptPresenter() = default;
  virtual void ResetScene() {}                        // the screen images cleared
  virtual void AdvanceRequest(int /*kind*/) {}        // 0 automatic, 1 click
  virtual void AddBacklogEntry(std::string_view /*text*/) {}
  virtual void ClearBacklog() {}
  virtual void ShowChoices() {}                       // draws the filled choice slots
  // The screens of "float" (function number, its argument); true when one opened.
  static constexpr int kQuickSaveFunction = 7, kQuickLoadFunction = 8, kConfigFunction = 9, kStigmaFunction = 10;
  virtual bool OpenSystemScreen(int /*function*/, int /*arg*/) { return false; }
  // Ends the movie of "avi".
  virtual void StopMovie() {}
  // The movie mode of "movie": the name in the movie folder, its corner at (x, y).
  virtual void PlayMovie(std::string_view /*name*/, int /*x*/, int /*y*/) {}
  // The movie of "avi" (NAME.avi in the game folder) covering the client area
  // until StopMovie; false when it cannot play.
  virtual bool PlayAvi(std::string_view /*name*/) { return false; }
  // Every frame: while the movie of "avi" plays, its frame due is presented
  // (`again`: also when it was shown already) and true is answered.
  virtual bool PresentMovie(bool /*again*/) { return false; }
  // The engine's menu opens over a movie: the frame of "avi" drawn into the
  // picture under the menu, and the player paused until ResumeMovie, so that
  // neither picture nor sound runs on behind the menu.
  virtual void PauseMovieUnder(CBuffer& /*picture*/) {}
  virtual void ResumeMovie() {}
  // The keys of the choice display and the backlog: Up 4, Down 8, Page Up
  // 256, Page Down 512, Home 1024, End 2048; and the wheel's pending value.
  virtual void PlayerKey(int /*key*/) {}
  virtual void Wheel(int64_t /*delta*/) {}
  // The save (0) or load (1) screen; true when it opened.
  virtual bool OpenSaveScreen(int /*kind*/) { return false; }
  // The cursor glides back to the current choice.
  virtual void GlideToCurrent() {}
  // The quit confirmation: 1 yes, 2 refused, -1 when it cannot be shown.
  virtual int ConfirmQuit() { return -1; }
  // One of the confirmation questions (0 quick load, 1 quit, 2 back to title, 3 settings reset):
  // 1 yes, 2 no, -1 when it cannot be shown.
  virtual int AskYesNo(int /*question*/) { return -1; }
  // Creates the font of "fnt" and answers the character width it reports
  // (without a text renderer, a double-byte cell is as wide as it is high).
  virtual int CreateFont(int size) { return size; }
};

// What the interpreter asks of the sound.
class ScriptSound {
 public:
  virtual ~ScriptSound() = default;
  virtual bool VoicePending() { return false; }       // automatic advance waits for the voice
  virtual void StopTitleChannels() {}                 // back-to-title: music, ambient, voice, effect 0
  virtual void Release() {}
};

ScriptPresenter& NoScriptPresenter();
ScriptSound& NoScriptSound();

struct ScriptContext : ResourceContext {
  ScriptContext(platform::Host& h, EngineConfig c) : ResourceContext(h, std::move(c)) {}

  int app_state = APP_NONE;
  RootFlags flags;
  int script_phase_toggle = 0;
  ScriptPhase phase = ScriptPhase::kSceneReset;

  ScriptState script;
  InterpreterState interp;
  TextHandover text;  // what the interpreter hands to the text display

  // Set once at start-up; never null.
  ScriptPresenter* presenter = &NoScriptPresenter();
  ScriptSound* sound_control = &NoScriptSound();
};

}  // namespace tul
