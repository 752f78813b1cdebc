// The root of all game state: owns the engine record and answers the window's
// close, destroy and repaint messages.
#pragma once

#include <memory>

#include "media/sound_script.h"
#include "modes/program_modes.h"
#include "scene/message_windows.h"
#include "scene/multi_frame.h"
#include "shell/engine.h"
#include "platform/win_hooks.h"

namespace tul {

// Every command table of the engine beside the variable commands: the system
// commands, the sound commands, the window, sprite and transition commands. False when a row names a
// keyword that is not at its opcode.
bool InstallCommands(ScriptState& state);

class CTulBase : public IWinHook {
 public:
  CTulBase(platform::Host& host, EngineConfig config);

  Engine& engine() { return *engine_; }

  // Engine initialisation after the window exists. False after showing its own message.
  bool Init();
  // Once before the first frame.
  void Prologue();
  // After the loop: stops sound and movie, writes the files, frees the scene.
  void Exit();

  int OnMessage(const platform::Message& msg) override;

 private:
  // The window's picture again after an expose.
  static void RepaintWindow(Engine& engine);
  // The quit confirmation; returns 1 when the player confirmed.
  int ConfirmQuit(Engine& engine);

  // The scene's modal fades pump through the main loop's pump.
  class LoopPump : public ModalPump {
   public:
    explicit LoopPump(Engine& engine) : engine_(engine) {}
    bool PumpAndPace() override;

   private:
    Engine& engine_;
  };

  // Every message about a script statement also goes to standard error as
  // "file:line: caption: text" (the file as it was found, "txt/START.TXT";
  // the line of the file where the statement begins), on one line.
  class StderrDiagnostics : public Diagnostics {
   public:
    explicit StderrDiagnostics(Engine& engine) : engine_(engine) {}
    void Report(std::string_view caption_sjis, std::string_view text_sjis, int line) override;

   private:
    Engine& engine_;
  };

  std::unique_ptr<Engine> engine_;
  StderrDiagnostics diagnostics_{*engine_};
  // The interfaces the lower layers reach upwards through, bound in Init.
  ProgramModes modes_{*engine_};  // the program modes are the script's presenter
  ChannelSound sound_{*engine_};
  SpriteMouths mouths_{*engine_};
  LoopPump pump_{*engine_};
};

}  // namespace tul
