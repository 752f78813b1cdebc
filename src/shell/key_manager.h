// Polled input: every decision is a query of the current key and mouse state.
#pragma once

#include <cstdint>

#include "platform/host.h"
#include "shell/win_hooks.h"

namespace tul {

enum InputMask : uint32_t {
  INPUT_ENTER = 0x1,
  INPUT_SPACE = 0x2,
  INPUT_UP = 0x4,
  INPUT_DOWN = 0x8,
  INPUT_LEFT = 0x10,
  INPUT_RIGHT = 0x20,
  INPUT_SHIFT = 0x40,
  INPUT_CTRL = 0x80,
  INPUT_PAGEUP = 0x100,
  INPUT_PAGEDOWN = 0x200,
  INPUT_HOME = 0x400,
  INPUT_END = 0x800,
  INPUT_WHEEL = 0x1000,
  INPUT_Z = 0x10000,
  INPUT_X = 0x20000,
  INPUT_C = 0x40000,
  INPUT_V = 0x80000,
};

class CKeyManager : public IWinHook {
 public:
  explicit CKeyManager(platform::Host& host) : host_(host) {}

  // True while the input of the mask is held; refreshes the cursor position
  // unless Enter or Space is held (a click keeps the position it went down at).
  bool IsInputDown(uint32_t mask, platform::Point* where = nullptr);
  bool IsKeyDown(int code);
  // Button 0 left, 1 right; only while the cursor lies on the screen.
  bool IsMouseButtonDown(int button);

  // Refreshes the stored cursor position unless Enter or Space is held.
  void RefreshCursor();
  platform::Point Cursor() const { return cursor_; }
  bool EnterHeld() const { return enter_held_; }
  bool SpaceHeld() const { return space_held_; }
  void SetRange(int width, int height) { range_w_ = width; range_h_ = height; }

  int64_t PendingWheel() const { return pending_wheel_; }
  void ClearWheel() { pending_wheel_ = 0; }

  int glide_option = 0;  // copy of the mouse-glide setting

  int OnMessage(Engine& engine, const platform::Message& msg) override;

 private:
  platform::Host& host_;
  platform::Point cursor_;
  bool enter_held_ = false;
  bool space_held_ = false;
  int range_w_ = platform::kScreenWidth;
  int range_h_ = platform::kScreenHeight;
  int64_t pending_wheel_ = 0;
};

}  // namespace tul
