/*
 * Runs the engine without a display, on a clock that moves only when told to. Script text becomes
 * time-sorted events, which AddEvents merges into the waiting ones. Whenever the clock moves, or
 * events are added, those that have come due are turned into held keys, buttons, a cursor position
 * and queued messages. The engine reads these back through PumpOne and the state queries, while
 * presented rectangles are copied into one in-memory picture. Frame listeners are called after
 * each sleep and each accepted present.
 */
#include "platform/headless/headless_host.h"

#include <algorithm>
#include <map>
#include <sstream>

#include "base/diagnostics.h"
#include "platform/text_codec.h"

namespace tul::platform {

// Names match exactly, capitals included. The -1 for an unknown name is what makes
// ParseInputScript reject the line.
int KeyCodeByName(const std::string& name) {
  static const std::map<std::string, int> kNames = {
      {"RETURN", kKeyEnter},   {"SPACE", kKeySpace},       {"UP", kKeyUp},
      {"DOWN", kKeyDown},      {"LEFT", kKeyLeft},         {"RIGHT", kKeyRight},
      {"LSHIFT", kKeyLShift},  {"RSHIFT", kKeyRShift},     {"LCTRL", kKeyLCtrl},
      {"RCTRL", kKeyRCtrl},    {"PAGEUP", kKeyPageUp},     {"PAGEDOWN", kKeyPageDown},
      {"HOME", kKeyHome},      {"END", kKeyEnd},           {"Z", kKeyZ},
      {"X", kKeyX},            {"C", kKeyC},               {"V", kKeyV},
      {"ESCAPE", kKeyEscape},  {"KP2", kKeyKp2},           {"KP4", kKeyKp4},
      {"KP6", kKeyKp6},        {"KP8", kKeyKp8},           {"KPENTER", kKeyKpEnter},
      {"BACKSPACE", kKeyBackspace}, {"TAB", kKeyTab},      {"DELETE", kKeyDelete},
  };
  auto it = kNames.find(name);
  return it == kNames.end() ? -1 : it->second;
}

// Reads one event per line and gives up at the first bad one, dropping the events already read.
// Blank lines and lines starting with # are skipped but still counted, so the number in the error
// fits the text.
std::optional<std::vector<InputEvent>> ParseInputScript(const std::string& text, std::string& error) {
  std::vector<InputEvent> events;
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    // Text with CRLF line ends leaves a \r here; it would make a blank line fail and would end up
    // inside the string of a text event.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream in(line);
    InputEvent ev;
    std::string what, arg;
    auto fail = [&]() {
      error = "input line " + std::to_string(number) + ": cannot read \"" + line + "\"";
      return std::nullopt;
    };
    if (!(in >> ev.at_ms >> what)) return fail();
    if (what == "key") {
      std::string name;
      if (!(in >> arg >> name) || (arg != "down" && arg != "up")) return fail();
      ev.kind = arg == "down" ? InputEvent::kKeyPress : InputEvent::kKeyRelease;
      ev.code = KeyCodeByName(name);
      if (ev.code < 0) return fail();
    } else if (what == "mouse") {
      if (!(in >> arg)) return fail();
      if (arg == "move") {
        ev.kind = InputEvent::kMouseMove;
        if (!(in >> ev.pos.x >> ev.pos.y)) return fail();
      } else if (arg == "down" || arg == "up") {
        std::string button;
        if (!(in >> button) || (button != "left" && button != "right")) return fail();
        ev.kind = arg == "down" ? InputEvent::kMouseDown : InputEvent::kMouseUp;
        // These codes index the two-element button arrays in ApplyDueEvents without a mask, so
        // they must stay 0 or 1.
        ev.code = button == "left" ? 0 : 1;
      } else {
        return fail();
      }
    } else if (what == "pad") {
      std::string name;
      if (!(in >> arg >> name) || (arg != "down" && arg != "up")) return fail();
      const std::optional<PadBinding> binding = PadBindingByName(name);
      if (!binding) return fail();
      if (binding->wheel != 0) {
        // A shoulder turns the wheel as it goes down; letting go does nothing.
        if (arg == "up") continue;
        ev.kind = InputEvent::kWheel;
        ev.code = binding->wheel;
      } else {
        ev.kind = arg == "down" ? InputEvent::kPadPress : InputEvent::kPadRelease;
        ev.code = binding->key;
      }
    } else if (what == "wheel") {
      ev.kind = InputEvent::kWheel;
      if (!(in >> ev.code)) return fail();
    } else if (what == "text") {
      ev.kind = InputEvent::kText;
      // Takes the rest of the line, inner spaces included. With nothing after the word, the event
      // is still made, with an empty string.
      std::getline(in >> std::ws, ev.text);
    } else if (what == "quit") {
      ev.kind = InputEvent::kQuit;
    } else {
      return fail();
    }
    events.push_back(std::move(ev));
  }
  // Lines may come in any time order. Stability matters for equal times: a key's down and up both
  // at 100 must stay in the order written.
  std::stable_sort(events.begin(), events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.at_ms < b.at_ms; });
  return events;
}

HeadlessHost::HeadlessHost() = default;

const std::vector<uint8_t>& HeadlessHost::Frame() const {
  if (frame_.empty()) frame_.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight * 4, 0);
  return frame_;
}

uint64_t HeadlessHost::NowMs() { return now_.load(); }

// Sound is mixed up to the new time first, then the due events are applied. A step of 10 ms that
// passes events at 3 and 7 ms applies both at its end, in that order.
void HeadlessHost::AdvanceClock(uint64_t ms) {
  const uint64_t now = now_ += ms;
  audio_.AdvanceTo(now);
  ApplyDueEvents();
}

void HeadlessHost::SleepMs(uint32_t ms) {
  // Counts what was asked for, so a sleep of 0 adds nothing here although the clock moves by 1.
  slept_ms_ += ms;
  // The virtual clock moves at least 1 ms per sleep so that every loop advances.
  AdvanceClock(std::max<uint32_t>(ms, 1));
  for (FrameListener* l : listeners_) l->Shown(now_);
}

void HeadlessHost::WaitForInput(uint32_t ms) {
  {
    // The lock is held for this check only: SleepMs below can reach PostMessage, which takes the
    // same non-recursive mutex and would deadlock.
    std::lock_guard guard(lock_);
    if (!queue_.empty()) return;
  }
  const uint64_t now = now_.load();
  // At 100 with the next event at 130, a wait of 50 is cut to 30, and the sleep then applies that
  // event.
  if (!events_.empty() && events_.front().at_ms > now) {
    ms = static_cast<uint32_t>(std::min<uint64_t>(ms, events_.front().at_ms - now));
  } else if (!events_.empty()) {
    ms = 0;
  }
  SleepMs(ms);
}

// New events go behind waiting ones of the same time. Those already due take effect before this
// returns, without moving the clock.
void HeadlessHost::AddEvents(const std::vector<InputEvent>& events) {
  events_.insert(events_.end(), events.begin(), events.end());
  std::stable_sort(events_.begin(), events_.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.at_ms < b.at_ms; });
  ApplyDueEvents();
}

void HeadlessHost::ApplyDueEvents() {
  auto post = [this](Message msg) { PostMessage(std::move(msg)); };
  while (!events_.empty() && events_.front().at_ms <= now_.load()) {
    InputEvent ev = std::move(events_.front());
    events_.pop_front();
    switch (ev.kind) {
      case InputEvent::kKeyPress:
        // The array index is masked to 0..255, while the message carries the whole code. The
        // second flag keeps a press visible to IsKeyDown even if the release is applied before the
        // next query.
        keys_[static_cast<size_t>(ev.code & 0xFF)] = true;
        key_presses_[static_cast<size_t>(ev.code & 0xFF)] = true;
        post(Message{kMsgKeyDown, static_cast<uint64_t>(ev.code), 0, {}});
        break;
      case InputEvent::kKeyRelease:
        keys_[static_cast<size_t>(ev.code & 0xFF)] = false;
        // Escape is the one key whose release is also posted as a message; others only clear their
        // held state.
        if (ev.code == kKeyEscape) post(Message{kMsgKeyUp, kVkEscape, 0, {}});
        break;
      case InputEvent::kPadPress:
        // Pad buttons are held apart from keys_, so letting one go does not release a keyboard key
        // of the same code.
        pad_.Button(0, ev.code, true);
        key_presses_[static_cast<size_t>(ev.code & 0xFF)] = true;
        post(Message{kMsgKeyDown, static_cast<uint64_t>(ev.code), 0, {}});
        break;
      case InputEvent::kPadRelease: pad_.Button(0, ev.code, false); break;
      case InputEvent::kMouseMove: cursor_ = ev.pos; break;
      case InputEvent::kMouseDown:
        buttons_[static_cast<size_t>(ev.code)] = true;
        button_presses_[static_cast<size_t>(ev.code)] = true;
        break;
      case InputEvent::kMouseUp: buttons_[static_cast<size_t>(ev.code)] = false; break;
      case InputEvent::kWheel:
        // The delta sits in bits 16 to 31, and the 32-bit cast keeps a negative one from spilling
        // higher: 120 gives 0x00780000, -120 gives 0xFF880000.
        post(Message{kMsgMouseWheel, static_cast<uint64_t>(static_cast<uint32_t>(ev.code) << 16), 0, {}});
        break;
      case InputEvent::kText: post(Message{kMsgTextInput, 0, 0, ev.text}); break;
      case InputEvent::kQuit: post(Message{kMsgClose, 0, 0, {}}); break;
      case InputEvent::kWake: break;
    }
  }
}

bool HeadlessHost::PumpOne(Message& out) {
  std::lock_guard guard(lock_);
  if (queue_.empty()) return false;
  out = std::move(queue_.front());
  queue_.pop_front();
  return true;
}

void HeadlessHost::PostMessage(Message msg) {
  std::lock_guard guard(lock_);
  queue_.push_back(std::move(msg));
}

namespace {

// Held now, or pressed since the last query (a press and its release between
// two queries count once).
bool HeldOrPressed(bool held, bool& pressed) {
  const bool down = held || pressed;
  // Cleared even while the key is held. Otherwise a press already reported would be reported again
  // after the release.
  pressed = false;
  return down;
}

}  // namespace

bool HeadlessHost::IsKeyDown(int code) {
  if (code < 0 || code >= 256) return false;
  return HeldOrPressed(keys_[static_cast<size_t>(code)] || pad_.Held(code), key_presses_[static_cast<size_t>(code)]);
}

bool HeadlessHost::IsMouseButtonDown(int button) {
  if (button != 0 && button != 1) return false;
  return HeldOrPressed(buttons_[static_cast<size_t>(button)], button_presses_[static_cast<size_t>(button)]);
}

Point HeadlessHost::CursorPos() { return cursor_; }

void HeadlessHost::WarpCursor(Point p) { cursor_ = p; }

bool HeadlessHost::CreateWindow(std::string_view title_sjis) {
  if (window_fails_) return false;
  SetTitle(title_sjis);
  return true;
}

void HeadlessHost::SetTitle(std::string_view title_sjis) { title_utf8_ = Cp932ToUtf8(title_sjis); }

bool HeadlessHost::SetScreenMode(ScreenMode mode) {
  // A refused mode leaves the current one in place; windowed mode cannot be refused.
  if (full_screen_fails_ && mode != ScreenMode::kWindowed) return false;
  mode_ = mode;
  return true;
}

void HeadlessHost::Present(const uint8_t* pixels, int stride, Rect r) {
  // Trims the right and bottom edges: x 1200 with width 200 leaves 80. A negative origin is not
  // trimmed; the whole call is dropped, uncounted and with no listener told.
  r.w = std::min(r.w, kScreenWidth - r.x);
  r.h = std::min(r.h, kScreenHeight - r.y);
  if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0) return;
  // Allocates the picture if this is its first use; the copy below writes through frame_ directly.
  Frame();
  for (int y = r.y; y < r.y + r.h; ++y) {
    // The pixels pointer is the top left of the whole picture, not of the rectangle, so source and
    // target use the same x and y.
    const uint8_t* src = pixels + static_cast<ptrdiff_t>(y) * stride + r.x * 4;
    std::copy(src, src + r.w * 4, frame_.begin() + (static_cast<ptrdiff_t>(y) * kScreenWidth + r.x) * 4);
  }
  ++presents_;
  uploaded_pixels_ += static_cast<uint64_t>(r.w) * static_cast<uint64_t>(r.h);
  for (FrameListener* l : listeners_) l->Shown(now_);
}

MsgAnswer HeadlessHost::ShowMessageBox(std::string_view caption_sjis, std::string_view text_sjis,
                                       MsgButtons buttons, MsgIcon) {
  LoggedBox box{Cp932ToUtf8(caption_sjis), Cp932ToUtf8(text_sjis)};
  if (log_) {
    std::fprintf(log_, "MSGBOX\t%s\t%s\n", EscapeForLine(box.caption_utf8).c_str(), EscapeForLine(box.text_utf8).c_str());
    std::fflush(log_);
  }
  boxes_.push_back(std::move(box));
  MsgAnswer answer = next_answer_;
  next_answer_ = default_answer_;
  switch (buttons) {
    case MsgButtons::kOk:
    case MsgButtons::kOkOrHide: return MsgAnswer::kOk;  // every message is logged, none is hidden
    case MsgButtons::kOkCancel:
      // Yes and OK count as the same consent, so one stored answer serves both kinds of box;
      // anything else becomes the box's refusal.
      return (answer == MsgAnswer::kYes || answer == MsgAnswer::kOk) ? MsgAnswer::kOk : MsgAnswer::kCancel;
    case MsgButtons::kYesNo:
      return (answer == MsgAnswer::kYes || answer == MsgAnswer::kOk) ? MsgAnswer::kYes : MsgAnswer::kNo;
  }
  return MsgAnswer::kOk;
}

// Only records the target; nothing is launched, and the caller is told it worked.
bool HeadlessHost::OpenDocument(std::string_view target_utf8) {
  opened_.emplace_back(target_utf8);
  return true;
}

}  // namespace tul::platform
