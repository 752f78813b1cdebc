// The host of a real desktop session: an SDL window with one streaming texture
// of the 1280x720 screen picture, letterboxed in full screen.
#pragma once

#include <SDL.h>

#include "platform/desktop_host.h"

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/host.h"
#include "platform/message_box_painter.h"
#include "platform/pad_input.h"
#include "platform/repeated_boxes.h"

namespace tul::platform {

class SdlHost : public Host {
 public:
  SdlHost();
  ~SdlHost() override;

  uint64_t NowMs() override;
  void SleepMs(uint32_t ms) override;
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
  void ShowAndFocus() override;
  void Minimize() override;
  int DesktopWidth() override;
  Size Desktop() override;
  std::vector<Size> DisplayModes() override;
  void ShowVersionDialog(std::string_view caption_sjis, std::string_view text_sjis) override;
  bool IsActive() override;
  void Present(const uint8_t* pixels, int stride, Rect r) override;
  void SetMenuStrip(const uint8_t* bgra, int height) override;
  bool CursorOnStrip(Point& at) override;
  MsgAnswer ShowMessageBox(std::string_view caption_sjis, std::string_view text_sjis,
                           MsgButtons buttons, MsgIcon icon) override;
  void SetMessageBoxPainter(MessageBoxPainter* painter) override { box_painter_ = painter; }
  void StartTextInput(Rect where) override;
  void StopTextInput() override;
  AudioDevice& Audio() override;
  bool OpenDocument(std::string_view target_utf8) override;

 private:
  bool TranslateEvent(const SDL_Event& ev, Message& out);
  // Notes key and button presses as SDL queues them, so that a tap that is
  // over before the next query still counts.
  static int WatchPresses(void* self, SDL_Event* ev);
  bool TakePress(bool& pressed);
  void ForgetPresses();
  // Game pads come and go: an added one is opened, a removed one closed.
  void PlugPad(const SDL_ControllerDeviceEvent& device);
  // The held keys and press marks of a pad's button, stick or removal (the watch's share).
  void NotePad(const SDL_Event& ev);
  // Alt pressed and released alone, Alt+Enter, F11 and F12 (true: `out` is the message).
  bool TranslateKey(const SDL_KeyboardEvent& key, Message& out);
  // The window's size, its drawable size, and the picture's rectangle in the drawable.
  struct Layout {
    int ww, wh, dw, dh;
    int strip;  // drawable rows of the menu strip
    Rect pic;
  };
  Layout CurrentLayout();
  // A point of the 1280x720 picture in window coordinates.
  Point WindowPointOf(Point p);
  // Window coordinates of the mouse -> the 1280x720 picture.
  Point ToPicture(int x, int y);
  // The window surface takes the picture when the window shows it 1:1 in
  // windowed mode; everything else goes through the renderer.
  bool UseWindowSurface();
  bool EnsureRenderer();
  void DropRenderer();
  // Shows the rectangles of a 1280x720 BGRA picture; false when nothing could draw.
  bool Show(const uint8_t* pixels, const SDL_Rect* rects, int count);
  // Shows the rectangles presented since the last call; the whole picture after
  // an expose, a resize or a lost renderer.
  void Flush();
  void Redraw();
  void SetIcon();
  // The box drawn by the engine's painter in the window, with its own event
  // loop; nothing when there is no painter or no window, or painting failed.
  std::optional<MsgAnswer> ShowDrawnMessageBox(const MessageBoxContent& content);
  // SDL's own box; standard error when even that cannot be shown.
  MsgAnswer ShowSdlMessageBox(const MessageBoxContent& content);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  ScreenMode mode_ = ScreenMode::kWindowed;
  bool active_ = true;
  bool redraw_all_ = true;          // the window needs the whole picture again
  std::vector<SDL_Rect> pending_;   // presented, not yet shown
  std::vector<uint8_t> strip_;      // the menu strip's pixels, 1280 wide
  int strip_height_ = 0;            // shown in windowed mode only
  SDL_Texture* strip_texture_ = nullptr;
  int StripHeight() const { return mode_ == ScreenMode::kWindowed ? strip_height_ : 0; }
  void SizeWindowForStrip();
  bool surface_failed_ = false;     // the window surface could not be had: the renderer stays
  bool alt_alone_ = false;          // Alt is down and no other key went down with it
  bool swallow_enter_ = false;      // the Enter of Alt+Enter, until it is released
  std::mutex presses_lock_;
  std::array<bool, 256> key_presses_{};  // by engine key code
  std::array<bool, 2> button_presses_{};
  PadKeys pad_keys_;  // under presses_lock_, by the pad's instance id
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::mutex posted_lock_;
  std::deque<Message> posted_;
  std::unique_ptr<AudioDevice> audio_;
  MessageBoxPainter* box_painter_ = nullptr;
  bool in_drawn_box_ = false;
  RepeatedBoxes repeated_boxes_;  // the messages the player chose to stop seeing
  std::thread::id window_thread_;  // the window is drawn from the thread that made it
  std::vector<uint8_t> shown_;  // BGRA copy of the presented picture, for the box's background
  SDL_Surface* shown_surface_ = nullptr;  // the same pixels as the window surface's source
};

// The engine's key code of an SDL scancode, or -1.
int KeyCodeOfScancode(SDL_Scancode sc);
// What a game controller button does in the engine; nothing for one it leaves alone.
std::optional<PadBinding> PadBindingOfButton(Uint8 button);

}  // namespace tul::platform
