/*
 * Tracks which engine keys each pad holds and maps button names to keys or wheel notches. Button
 * and Stick record into separate sets per device, so centring the stick does not let go of an
 * arrow held on the cross. Held merges both sets over the connected pads.
 */
#include "platform/pad_input.h"

#include <array>
#include <cstdlib>

#include "platform/host.h"

namespace tul::platform {

namespace {

bool ValidKey(int key) { return key >= 0 && key < 256; }

}  // namespace

std::optional<PadBinding> PadBindingByName(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    PadBinding binding;
  } kBindings[] = {
      {"a", {kKeyEnter, 0}},       {"b", {kKeySpace, 0}},         {"dpup", {kKeyUp, 0}},
      {"dpdown", {kKeyDown, 0}},   {"dpleft", {kKeyLeft, 0}},     {"dpright", {kKeyRight, 0}},
      {"back", {kKeyV, 0}},        {"start", {kKeyPadStart, 0}},  {"leftshoulder", {-1, 1}},
      {"rightshoulder", {-1, -1}},
  };
  for (const auto& row : kBindings) {
    if (row.name == name) return row.binding;
  }
  return std::nullopt;
}

void PadKeys::Button(int device, int key, bool down) {
  if (ValidKey(key)) devices_[device].buttons.set(static_cast<size_t>(key), down);
}

// The side away from the value is let go at once, while the side toward it has hysteresis: 10000
// does not press an arrow but keeps one pressed at 17000. Zero counts as the positive side with
// amount 0, so both arrows end up released.
int PadKeys::Stick(int device, StickAxis axis, int value) {
  const std::array<int, 2> arrows = axis == StickAxis::kX ? std::array<int, 2>{kKeyLeft, kKeyRight}
                                                          : std::array<int, 2>{kKeyUp, kKeyDown};
  std::bitset<256>& stick = devices_[device].stick;
  const size_t toward = static_cast<size_t>(arrows[value < 0 ? 0 : 1]);
  const size_t away = static_cast<size_t>(arrows[value < 0 ? 1 : 0]);
  stick.reset(away);
  const int amount = std::abs(value);
  const bool was = stick.test(toward);
  const bool held = was ? amount >= kStickRelease : amount >= kStickPress;
  stick.set(toward, held);
  return held && !was ? static_cast<int>(toward) : -1;
}

void PadKeys::Remove(int device) { devices_.erase(device); }

bool PadKeys::Held(int key) const {
  if (!ValidKey(key)) return false;
  for (const auto& [id, device] : devices_) {
    if (device.buttons.test(static_cast<size_t>(key)) || device.stick.test(static_cast<size_t>(key))) return true;
  }
  return false;
}

}  // namespace tul::platform
