// The host of tests and `--headless`: a virtual clock that moves only when the
// engine sleeps, input from a script of timed events, presented frames kept in
// memory, message boxes written to standard output and answered yes/OK.
#pragma once

#include <array>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/headless/headless_audio.h"
#include "platform/host.h"
#include "platform/pad_input.h"

namespace tul::platform {

// One line of an input script: "MS key down|up NAME", "MS mouse move X Y",
// "MS mouse down|up left|right", "MS wheel DELTA", "MS text UTF8",
// "MS pad down|up BUTTON" (a game pad's button by its controller name), "MS quit".
struct InputEvent {
  // kWake changes nothing: a loop waiting for input wakes at its time.
  enum Kind {
    kKeyPress, kKeyRelease, kMouseMove, kMouseDown, kMouseUp, kWheel, kText, kQuit, kPadPress, kPadRelease, kWake
  };
  uint64_t at_ms = 0;
  Kind kind = kKeyPress;
  int code = 0;  // key code (also of a pad button), mouse button, or wheel delta
  Point pos;
  std::string text;
};

// Parses an input script; nothing and a message naming the line on error.
std::optional<std::vector<InputEvent>> ParseInputScript(const std::string& text, std::string& error);
// The key code of a key name of the input script, or -1.
int KeyCodeByName(const std::string& name);

// Told after every present and every sleep, from whichever loop ran them:
// the picture on show (Frame) at that time.
class FrameListener {
 public:
  virtual ~FrameListener() = default;
  virtual void Shown(uint64_t now_ms) = 0;
};

class HeadlessHost : public Host {
 public:
  HeadlessHost();

  uint64_t NowMs() override;
  void SleepMs(uint32_t ms) override;
  // Moves the clock to the next input event, at most ms.
  void WaitForInput(uint32_t ms) override;
  bool PumpOne(Message& out) override;
  void PostMessage(Message msg) override;
  bool IsKeyDown(int code) override;
  bool IsMouseButtonDown(int button) override;
  Point CursorPos() override;
  void WarpCursor(Point p) override;
  bool CreateWindow(std::string_view title_sjis) override;
  void SetTitle(std::string_view title_sjis) override;
  bool SetScreenMode(ScreenMode mode) override;
  void ShowAndFocus() override { minimized_ = false; }
  void Minimize() override { minimized_ = true; }
  int DesktopWidth() override { return desktop_.w; }
  Size Desktop() override { return desktop_; }
  std::vector<Size> DisplayModes() override { return display_modes_; }
  bool IsActive() override { return active_ && !minimized_; }
  void Present(const uint8_t* pixels, int stride, Rect r) override;
  MsgAnswer ShowMessageBox(std::string_view caption_sjis, std::string_view text_sjis,
                           MsgButtons buttons, MsgIcon icon) override;
  void StartTextInput(Rect) override { text_input_ = true; }
  void StopTextInput() override { text_input_ = false; }
  AudioDevice& Audio() override { return audio_; }
  bool OpenDocument(std::string_view target_utf8) override;

  // Test controls.
  void AddEvents(const std::vector<InputEvent>& events);
  void SetKey(int code, bool down) { keys_.at(static_cast<size_t>(code & 0xFF)) = down; }
  void SetMouseButton(int button, bool down) { buttons_.at(static_cast<size_t>(button & 1)) = down; }
  void SetCursor(Point p) { cursor_ = p; }
  void SetActive(bool active) { active_ = active; }
  void SetDesktopWidth(int width) { desktop_.w = width; }
  void SetDesktop(Size size) { desktop_ = size; }
  void SetDisplayModes(std::vector<Size> modes) { display_modes_ = std::move(modes); }
  bool Minimized() const { return minimized_; }
  // Makes the full-screen modes fail, as a display server may refuse them.
  void SetFullScreenFails(bool fails) { full_screen_fails_ = fails; }
  void AdvanceClock(uint64_t ms);
  // Where message boxes are logged (standard output unless changed; null: nowhere).
  void SetLog(std::FILE* out) { log_ = out; }
  // Answer given to the next yes/no or OK/Cancel box (the default answer otherwise).
  void SetNextAnswer(MsgAnswer answer) { next_answer_ = answer; }
  // Answer given to every yes/no or OK/Cancel box without a next answer (yes/OK at first).
  void SetDefaultAnswer(MsgAnswer answer) { default_answer_ = next_answer_ = answer; }
  // Makes CreateWindow fail, to exercise the start-up failure path.
  void SetWindowFails(bool fails) { window_fails_ = fails; }

  struct LoggedBox {
    std::string caption_utf8, text_utf8;
  };
  const std::vector<LoggedBox>& MessageBoxes() const { return boxes_; }
  const std::vector<std::string>& OpenedDocuments() const { return opened_; }
  const std::string& TitleUtf8() const { return title_utf8_; }
  ScreenMode Mode() const { return mode_; }
  bool TextInputActive() const { return text_input_; }
  uint64_t SleptMs() const { return slept_ms_; }
  // The last presented picture, 1280x720 BGRA, and how many presents happened.
  const std::vector<uint8_t>& Frame() const;
  uint64_t PresentCount() const { return presents_; }
  // Pixels uploaded by the presents so far.
  uint64_t UploadedPixels() const { return uploaded_pixels_; }
  void AddFrameListener(FrameListener* listener) { listeners_.push_back(listener); }
  void RemoveFrameListener(FrameListener* listener) { std::erase(listeners_, listener); }
  HeadlessAudio& HeadlessAudioDevice() { return audio_; }

 private:
  void ApplyDueEvents();

  // The clock and the message queue are reached from the sound threads too;
  // the input state belongs to the engine thread and is read without a lock.
  std::mutex lock_;
  std::atomic<uint64_t> now_ = 0;
  uint64_t slept_ms_ = 0;
  std::deque<Message> queue_;
  std::deque<InputEvent> events_;
  std::array<bool, 256> keys_{};
  std::array<bool, 2> buttons_{};
  // Presses from the event script not yet seen by a query.
  std::array<bool, 256> key_presses_{};
  std::array<bool, 2> button_presses_{};
  PadKeys pad_;  // one pad, device 0
  Point cursor_;
  bool active_ = true;
  Size desktop_{1920, 1080};
  std::vector<Size> display_modes_{{1280, 720}, {1920, 1080}};
  bool minimized_ = false;
  bool full_screen_fails_ = false;
  bool text_input_ = false;
  bool window_fails_ = false;
  ScreenMode mode_ = ScreenMode::kWindowed;
  std::string title_utf8_;
  std::FILE* log_ = stdout;
  MsgAnswer default_answer_ = MsgAnswer::kYes;
  MsgAnswer next_answer_ = MsgAnswer::kYes;
  std::vector<LoggedBox> boxes_;
  std::vector<std::string> opened_;
  // Black until the first present; made at the first use, so that a host that
  // never presents (many fuzz inputs) does not clear 3.7 MB.
  mutable std::vector<uint8_t> frame_;
  uint64_t presents_ = 0;
  uint64_t uploaded_pixels_ = 0;
  std::vector<FrameListener*> listeners_;
  HeadlessAudio audio_;
};

}  // namespace tul::platform
