// The game pad as the input table sees it: its buttons and its left stick hold
// the engine's keys (A Enter, B Space, the cross and the stick the arrows, Back
// V for skipping, Start a key of its own for the configuration screen), and its
// shoulder buttons turn the wheel a notch a press, so that they open the
// backlog and page back and on in it.
#pragma once

#include <bitset>
#include <map>
#include <optional>
#include <string_view>

namespace tul::platform {

struct PadBinding {
  int key = -1;   // the engine key the button holds, or
  int wheel = 0;  // the wheel notch each press turns (+1 up, -1 down)
};

// By the button's name in SDL's controller mapping ("a", "dpup",
// "leftshoulder" ...); nothing for a button the engine leaves alone.
std::optional<PadBinding> PadBindingByName(std::string_view name);

enum class StickAxis { kX, kY };

// What every pad holds, by device. A pad that goes away lets go of all it held.
class PadKeys {
 public:
  // Past this much of its throw the stick holds an arrow; it lets go only
  // below the smaller amount, so that a stick resting near the edge of the
  // dead zone does not chatter.
  static constexpr int kStickPress = 16384;
  static constexpr int kStickRelease = 8192;

  void Button(int device, int key, bool down);
  // The left stick's axis at `value` (-32768 .. 32767, negative left and up).
  // Answers the arrow that went down with this move, or -1.
  int Stick(int device, StickAxis axis, int value);
  void Remove(int device);
  bool Held(int key) const;

 private:
  struct Device {
    std::bitset<256> buttons, stick;
  };
  std::map<int, Device> devices_;
};

}  // namespace tul::platform
