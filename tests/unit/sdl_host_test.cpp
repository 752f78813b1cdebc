#include "platform/sdl/sdl_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <thread>
#include <vector>

#include "platform/message_box_painter.h"

namespace tul::platform {
namespace {

// Paints a plain picture with two buttons at fixed places and remembers what it was asked.
class FakePainter : public MessageBoxPainter {
 public:
  bool Paint(const MessageBoxContent& content, const MessageBoxState& state, const uint8_t* shown, int, uint8_t*,
             int, MessageBoxLayout& layout) override {
    ++calls;
    last_state = state;
    first_shown_pixel = shown[0];
    caption.assign(content.caption_sjis);
    buttons = content.buttons;
    layout.count = MessageBoxButtonCount(content.buttons);
    layout.buttons = {Rect{400, 500, 100, 40}, Rect{600, 500, 100, 40}};
    return succeed;
  }
  bool succeed = true;
  int calls = 0;
  MessageBoxState last_state;
  uint8_t first_shown_pixel = 0;
  std::string caption;
  MsgButtons buttons = MsgButtons::kOk;
};

// A game controller's event as SDL queues it, for the pad with instance id `which`.
void PushPad(Uint32 type, int which, int button_or_axis = 0, int value = 0) {
  SDL_Event ev{};
  ev.type = type;
  if (type == SDL_CONTROLLERAXISMOTION) {
    ev.caxis.which = which;
    ev.caxis.axis = static_cast<Uint8>(button_or_axis);
    ev.caxis.value = static_cast<Sint16>(value);
  } else if (type == SDL_CONTROLLERBUTTONDOWN || type == SDL_CONTROLLERBUTTONUP) {
    ev.cbutton.which = which;
    ev.cbutton.button = static_cast<Uint8>(button_or_axis);
    ev.cbutton.state = type == SDL_CONTROLLERBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  } else {
    ev.cdevice.which = which;
  }
  ev.cdevice.type = type;
  ev.type = type;
  SDL_PushEvent(&ev);
}

void TapPad(int which, int button) {
  PushPad(SDL_CONTROLLERBUTTONDOWN, which, button);
  PushPad(SDL_CONTROLLERBUTTONUP, which, button);
}

// The window on SDL's dummy video driver; the events the player would make are queued beforehand.
class SdlHostMessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    host = std::make_unique<SdlHost>();
    if (!host->CreateWindow("TUL")) GTEST_SKIP() << "no window on the dummy driver: " << SDL_GetError();
    host->SetMessageBoxPainter(&painter);
  }
  void Key(Uint32 type, SDL_Scancode sc, bool repeat = false) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.keysym.scancode = sc;
    ev.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&ev);
  }
  void Tap(SDL_Scancode sc) {
    Key(SDL_KEYDOWN, sc);
    Key(SDL_KEYUP, sc);
  }
  void Mouse(Uint32 type, int x, int y) {
    SDL_Event ev{};
    ev.type = type;
    if (type == SDL_MOUSEMOTION) {
      ev.motion.x = x;
      ev.motion.y = y;
    } else {
      ev.button.button = SDL_BUTTON_LEFT;
      ev.button.x = x;
      ev.button.y = y;
    }
    SDL_PushEvent(&ev);
  }
  void WindowEvent(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    SDL_PushEvent(&ev);
  }

  // The engine's messages after the box. A poll ends at the events that were
  // queued when it began, so a few empty polls in a row mean the queue is empty.
  std::vector<Message> Drain() {
    std::vector<Message> got;
    Message m;
    for (int empty = 0; empty < 3;) {
      if (host->PumpOne(m)) got.push_back(m);
      else ++empty;
    }
    return got;
  }
  static int Ids(const std::vector<Message>& messages, uint32_t id) {
    return static_cast<int>(std::count_if(messages.begin(), messages.end(), [&](const Message& m) { return m.id == id; }));
  }

  FakePainter painter;
  std::unique_ptr<SdlHost> host;
};

TEST_F(SdlHostMessageBoxTest, KeysAnswerTheDrawnBoxAndEachChangeIsRepainted) {
  std::vector<uint8_t> picture(kScreenWidth * kScreenHeight * 4, 0x5A);
  host->Present(picture.data(), kScreenWidth * 4, Rect{0, 0, kScreenWidth, kScreenHeight});
  Key(SDL_KEYUP, SDL_SCANCODE_RETURN);  // let go of the key that led to the box: no answer
  Tap(SDL_SCANCODE_RIGHT);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(host->ShowMessageBox("TUL", "x", MsgButtons::kYesNo, MsgIcon::kQuestion), MsgAnswer::kNo);
  EXPECT_EQ(painter.caption, "TUL");
  EXPECT_EQ(painter.first_shown_pixel, 0x5A);  // the box is drawn over what was presented
  EXPECT_EQ(painter.calls, 3);                 // the first picture, the focus moved, the button pressed
  EXPECT_EQ(painter.last_state.focused, 1);
}

TEST_F(SdlHostMessageBoxTest, KeysTheBoxDoesNotUseNeverAnswerIt) {
  // A letter, and the Alt of Alt+F4, pressed and let go while the box is up.
  Tap(SDL_SCANCODE_A);
  Tap(SDL_SCANCODE_LALT);
  Key(SDL_KEYUP, SDL_SCANCODE_F4);
  Tap(SDL_SCANCODE_RIGHT);
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(host->ShowMessageBox("TUL", "x", MsgButtons::kOkCancel, MsgIcon::kQuestion), MsgAnswer::kCancel);
}

TEST_F(SdlHostMessageBoxTest, ATapBetweenTwoQueriesCountsOnceAndTheBoxKeepsItsOwnPresses) {
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  Mouse(SDL_MOUSEBUTTONUP, 10, 10);
  Tap(SDL_SCANCODE_SPACE);
  Drain();
  EXPECT_TRUE(host->IsMouseButtonDown(0));
  EXPECT_FALSE(host->IsMouseButtonDown(0));
  EXPECT_FALSE(host->IsMouseButtonDown(1));
  EXPECT_TRUE(host->IsKeyDown(kKeySpace));
  EXPECT_FALSE(host->IsKeyDown(kKeySpace));
  // The Enter that answers a box does not reach the game after it.
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(host->ShowMessageBox("TUL", "x", MsgButtons::kOk, MsgIcon::kNone), MsgAnswer::kOk);
  EXPECT_FALSE(host->IsKeyDown(kKeyEnter));
}

TEST_F(SdlHostMessageBoxTest, APadAnswersTheDrawnBoxAndBIsTheEscapeKey) {
  struct Case {
    std::vector<int> buttons;
    MsgAnswer answer;
  } cases[] = {
      {{SDL_CONTROLLER_BUTTON_A}, MsgAnswer::kYes},
      {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_A}, MsgAnswer::kNo},
      {{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_B}, MsgAnswer::kNo},
  };
  for (const Case& c : cases) {
    for (int button : c.buttons) TapPad(0, button);
    EXPECT_EQ(host->ShowMessageBox("TUL", "x", MsgButtons::kYesNo, MsgIcon::kQuestion), c.answer) << c.buttons.size();
    EXPECT_FALSE(host->IsKeyDown(kKeyEnter));  // the box's presses stay the box's
  }
}

TEST_F(SdlHostMessageBoxTest, TheTimeLimitClosesTheBox) {
  // Were the limit not looked at, Enter would answer after five seconds.
  SDL_AddTimer(5000, [](Uint32, void*) -> Uint32 {
    SDL_Event ev{};
    ev.type = SDL_KEYDOWN;
    ev.key.keysym.scancode = SDL_SCANCODE_RETURN;
    SDL_PushEvent(&ev);
    ev.type = SDL_KEYUP;
    SDL_PushEvent(&ev);
    return 0;
  }, nullptr);
  host->SetTimeLimit(host->NowMs() + 300);
  EXPECT_EQ(host->ShowMessageBox("TUL", "x", MsgButtons::kOkCancel, MsgIcon::kNone), MsgAnswer::kCancel);
  // After the limit no box is shown at all, SDL's own included (it could not be ended).
  host->SetMessageBoxPainter(nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(host->ShowMessageBox("TUL", "late", MsgButtons::kYesNo, MsgIcon::kNone), MsgAnswer::kNo);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TUL: late\n");
}

TEST_F(SdlHostMessageBoxTest, AClickOnAButtonAnswers) {
  Mouse(SDL_MOUSEBUTTONUP, 450, 520);  // a release without a press in the box
  Mouse(SDL_MOUSEMOTION, 650, 520);
  Mouse(SDL_MOUSEBUTTONDOWN, 650, 520);
  Mouse(SDL_MOUSEBUTTONUP, 651, 521);
  EXPECT_EQ(host->ShowMessageBox("TUL", "x", MsgButtons::kOkCancel, MsgIcon::kNone), MsgAnswer::kCancel);
}

TEST_F(SdlHostMessageBoxTest, ClosingTheWindowAnswersTheBoxAndDoesNotQuitTheGame) {
  WindowEvent(SDL_WINDOWEVENT_CLOSE);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(host->ShowMessageBox("TUL", "x", MsgButtons::kYesNo, MsgIcon::kQuestion), MsgAnswer::kNo);
  EXPECT_EQ(Ids(Drain(), kMsgClose), 0);
}

TEST_F(SdlHostMessageBoxTest, AQuitRequestAnswersTheBoxAndThenReachesTheGame) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_EQ(host->ShowMessageBox("TUL", "x", MsgButtons::kOkCancel, MsgIcon::kNone), MsgAnswer::kCancel);
  EXPECT_EQ(Ids(Drain(), kMsgClose), 1);
}

TEST_F(SdlHostMessageBoxTest, FocusChangesDuringTheBoxReachTheEngineAfterIt) {
  WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(host->ShowMessageBox("TUL", "x", MsgButtons::kOk, MsgIcon::kNone), MsgAnswer::kOk);
  const std::vector<Message> after = Drain();
  const auto activation = std::find_if(after.begin(), after.end(), [](const Message& m) { return m.id == kMsgActivate; });
  ASSERT_NE(activation, after.end());
  EXPECT_EQ(activation->wparam, 0u);
}

TEST_F(SdlHostMessageBoxTest, WithoutAPainterOrWhenPaintingFailsSdlsOwnBoxIsUsed) {
  // The dummy driver has no box of its own: the message goes to standard error and the first button answers.
  painter.succeed = false;
  Tap(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(host->ShowMessageBox("TUL", "x", MsgButtons::kYesNo, MsgIcon::kQuestion), MsgAnswer::kYes);
  EXPECT_EQ(painter.calls, 1);
  host->SetMessageBoxPainter(nullptr);
  EXPECT_EQ(host->ShowMessageBox("TUL", "x", MsgButtons::kOkCancel, MsgIcon::kNone), MsgAnswer::kOk);
  EXPECT_EQ(painter.calls, 1);
}

TEST_F(SdlHostMessageBoxTest, TheThirdSameMessageInARowOffersToStopShowingIt) {
  auto show = [&](std::string_view text, MsgButtons buttons = MsgButtons::kOk) {
    return host->ShowMessageBox("TUL", text, buttons, MsgIcon::kNone);
  };
  // Another message between two of the same starts the count again.
  for (const char* text : {"x", "x", "y", "x", "x"}) {
    Tap(SDL_SCANCODE_RETURN);
    EXPECT_EQ(show(text), MsgAnswer::kOk);
    EXPECT_EQ(painter.buttons, MsgButtons::kOk) << text;
  }
  // The third in a row: Escape answers OK and hides nothing.
  Tap(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(show("x"), MsgAnswer::kOk);
  EXPECT_EQ(painter.buttons, MsgButtons::kOkOrHide);
  // The fourth: the player chooses to stop seeing it; the engine is told OK.
  Tap(SDL_SCANCODE_RIGHT);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(show("x"), MsgAnswer::kOk);
  EXPECT_EQ(painter.buttons, MsgButtons::kOkOrHide);
  const int drawn = painter.calls;
  // From now on the message goes to standard error alone, even after another one.
  // Were it drawn, nothing would answer it: the time limit ends such a box.
  host->SetTimeLimit(host->NowMs() + 3000);
  testing::internal::CaptureStderr();
  EXPECT_EQ(show("x"), MsgAnswer::kOk);
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(show("y"), MsgAnswer::kOk);
  EXPECT_EQ(show("x"), MsgAnswer::kOk);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "TUL: x\nTUL: x\n");
  host->SetTimeLimit(std::numeric_limits<uint64_t>::max());
  EXPECT_GT(painter.calls, drawn);  // "y" was drawn
  const int after_y = painter.calls;
  // A question with the same text is still asked.
  Tap(SDL_SCANCODE_RETURN);
  EXPECT_EQ(show("x", MsgButtons::kOkCancel), MsgAnswer::kOk);
  EXPECT_GT(painter.calls, after_y);
  EXPECT_EQ(painter.buttons, MsgButtons::kOkCancel);
}

TEST_F(SdlHostMessageBoxTest, ABoxFromAnotherThreadIsNotDrawnInTheWindow) {
  MsgAnswer answer = MsgAnswer::kCancel;
  std::thread other([&] {
    answer = host->ShowMessageBox("TUL", "x", MsgButtons::kOkCancel, MsgIcon::kNone);
    SDL_TLSCleanup();  // SDL keeps its error text per thread; this thread is not one of SDL's
  });
  other.join();
  EXPECT_EQ(answer, MsgAnswer::kOk);
  EXPECT_EQ(painter.calls, 0);
}

}  // namespace
}  // namespace tul::platform

namespace tul::platform {
namespace {

// The window keys beside the game's: Alt alone, Alt+Enter, F11 and F12.
class SdlHostKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    host = std::make_unique<SdlHost>();
    if (!host->CreateWindow("TUL")) GTEST_SKIP() << "no window on the dummy driver: " << SDL_GetError();
  }
  void Key(Uint32 type, SDL_Scancode sc, Uint16 mod = KMOD_NONE) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.type = type;
    ev.key.keysym.scancode = sc;
    ev.key.keysym.mod = mod;
    SDL_PushEvent(&ev);
  }
  std::vector<uint32_t> Drain() {
    std::vector<uint32_t> got;
    Message m;
    for (int empty = 0; empty < 3;) {
      if (host->PumpOne(m)) got.push_back(m.id);
      else ++empty;
    }
    return got;
  }
  std::unique_ptr<SdlHost> host;
};

TEST_F(SdlHostKeysTest, AltAloneShowsTheMenuAndTheAltOfAltEnterDoesNot) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
  Key(SDL_KEYUP, SDL_SCANCODE_LALT);
  EXPECT_EQ(Drain(), std::vector<uint32_t>{kMsgSysKeyUp});
  Key(SDL_KEYDOWN, SDL_SCANCODE_LALT, KMOD_LALT);
  Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, KMOD_LALT);
  Key(SDL_KEYUP, SDL_SCANCODE_LALT);
  EXPECT_EQ(Drain(), std::vector<uint32_t>{kMsgToggleScreen});
  // The Enter of Alt+Enter is not the game's, even once Alt is up.
  EXPECT_FALSE(host->IsKeyDown(kKeyEnter));
  Key(SDL_KEYUP, SDL_SCANCODE_RETURN);
  Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN);
  EXPECT_EQ(Drain(), std::vector<uint32_t>{kMsgKeyDown});
  EXPECT_TRUE(host->IsKeyDown(kKeyEnter));
}

TEST_F(SdlHostKeysTest, F11TogglesTheScreenAndF12TakesAScreenshot) {
  Key(SDL_KEYDOWN, SDL_SCANCODE_F11);
  Key(SDL_KEYUP, SDL_SCANCODE_F11);
  Key(SDL_KEYDOWN, SDL_SCANCODE_F12);
  Key(SDL_KEYUP, SDL_SCANCODE_F12);
  EXPECT_EQ(Drain(), (std::vector<uint32_t>{kMsgToggleScreen, kMsgScreenshot}));
}

TEST_F(SdlHostKeysTest, PadButtonsHoldTheirKeysAndAPadPulledOutLetsGoOfItsOwn) {
  TapPad(3, SDL_CONTROLLER_BUTTON_A);  // over before the query: counts once
  EXPECT_TRUE(host->IsKeyDown(kKeyEnter));
  EXPECT_FALSE(host->IsKeyDown(kKeyEnter));
  PushPad(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_B);
  PushPad(SDL_CONTROLLERBUTTONDOWN, 4, SDL_CONTROLLER_BUTTON_B);
  PushPad(SDL_CONTROLLERAXISMOTION, 3, SDL_CONTROLLER_AXIS_LEFTX, -30000);
  PushPad(SDL_CONTROLLERAXISMOTION, 3, SDL_CONTROLLER_AXIS_RIGHTY, 30000);  // the right stick is not the arrows
  EXPECT_TRUE(host->IsKeyDown(kKeySpace));
  EXPECT_TRUE(host->IsKeyDown(kKeyLeft));
  EXPECT_FALSE(host->IsKeyDown(kKeyDown));
  PushPad(SDL_CONTROLLERDEVICEREMOVED, 3);
  EXPECT_TRUE(host->IsKeyDown(kKeySpace));  // pad 4 still holds it
  EXPECT_FALSE(host->IsKeyDown(kKeyLeft));
  PushPad(SDL_CONTROLLERDEVICEREMOVED, 4);
  EXPECT_FALSE(host->IsKeyDown(kKeySpace));
}

TEST_F(SdlHostKeysTest, PadPressesReachTheScreensAsKeyAndWheelMessages) {
  TapPad(0, SDL_CONTROLLER_BUTTON_START);
  TapPad(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  TapPad(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  TapPad(0, SDL_CONTROLLER_BUTTON_X);  // a button the engine leaves alone
  std::vector<std::pair<uint32_t, uint64_t>> got;
  Message m;
  for (int empty = 0; empty < 3;) {
    if (host->PumpOne(m)) got.emplace_back(m.id, m.wparam);
    else ++empty;
  }
  const std::vector<std::pair<uint32_t, uint64_t>> want = {
      {kMsgKeyDown, kKeyPadStart}, {kMsgMouseWheel, 0x10000u}, {kMsgMouseWheel, 0xFFFF0000u}};
  EXPECT_EQ(got, want);
}

TEST_F(SdlHostKeysTest, APadPluggedInWhilePlayingIsHeardAndOnePulledOutLetsGo) {
  // SDL's virtual controller: a pad as the system would add it, without a device.
  // The dummy driver's window never has the focus, without which SDL drops a pad's input.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index < 0) GTEST_SKIP() << "no virtual controller: " << SDL_GetError();
  SDL_Joystick* device = SDL_JoystickOpen(index);  // the player's side of the pad
  ASSERT_NE(device, nullptr) << SDL_GetError();
  auto pump = [&] {
    Message m;
    for (int i = 0; i < 10; ++i) host->PumpOne(m);
  };
  pump();  // the pad is added and opened
  SDL_JoystickSetVirtualButton(device, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  pump();
  EXPECT_TRUE(host->IsKeyDown(kKeyEnter));
  EXPECT_TRUE(host->IsKeyDown(kKeyEnter));  // held
  SDL_JoystickSetVirtualAxis(device, SDL_CONTROLLER_AXIS_LEFTY, 32767);
  pump();
  EXPECT_TRUE(host->IsKeyDown(kKeyDown));
  SDL_JoystickClose(device);
  SDL_JoystickDetachVirtual(index);
  pump();
  EXPECT_FALSE(host->IsKeyDown(kKeyEnter));
  EXPECT_FALSE(host->IsKeyDown(kKeyDown));
}

}  // namespace
}  // namespace tul::platform
