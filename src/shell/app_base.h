// The application object: holds the single-instance lock and the root, runs
// start-up, the main loop and shutdown, and follows the window's activation.
#pragma once

#include <functional>
#include <memory>

#include "platform/host.h"
#include "platform/instance_lock.h"
#include "shell/tul_base.h"

namespace tul {

class CMessageBoxPainter;

// Called once per loop iteration (after the frame); the iteration count starts at 1.
using LoopObserver = std::function<void(Engine&, uint64_t iteration)>;

// The start-up after the window and the root exist: key manager, the root's
// initialisation, the window hooks in their order (`app` first when given),
// the window shown, the app state active. False after showing its message.
bool StartRoot(CTulBase& root, IWinHook* app);

class CAppBase : public IWinHook {
 public:
  CAppBase(platform::Host& host, EngineConfig config);
  ~CAppBase() override;

  // The start-up sequence; false ends the program (its message has been shown,
  // except for a second instance, which exits silently).
  bool StartUp();
  // Prologue, the loop, then the root's exit.
  void MainLoop(const LoopObserver& observe = {});
  // Releases everything in a fixed order; safe after a failed StartUp.
  void ShutDown();

  bool SecondInstance() const { return second_instance_; }
  CTulBase* root() { return root_.get(); }

  int OnMessage(const platform::Message& msg) override;

 private:
  void LeaveFullScreenWhileAway(Engine& engine);
  void ReturnToFullScreen(Engine& engine);

  platform::Host& host_;
  EngineConfig config_;
  platform::InstanceLock lock_;
  std::unique_ptr<CTulBase> root_;
  std::unique_ptr<CMessageBoxPainter> box_painter_;  // the window's message boxes
  bool second_instance_ = false;
  // Leaving the game in full screen minimises it as a window; coming back
  // restores the full screen it had.
  bool iconified_from_full_ = false;
  platform::ScreenMode remembered_mode_ = platform::ScreenMode::kWindowed;
};

}  // namespace tul
