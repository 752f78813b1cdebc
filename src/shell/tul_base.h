// The root of all game state: owns the engine record and answers the window's
// close, destroy and repaint messages.
#pragma once

#include <memory>

#include "shell/engine.h"
#include "platform/win_hooks.h"

namespace tul {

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
  // The quit confirmation; returns 1 when the player confirmed.
  int ConfirmQuit(Engine& engine);

  std::unique_ptr<Engine> engine_;
};

}  // namespace tul
