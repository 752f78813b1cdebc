// How a command's arguments are written, stated by the command's own row of
// the command table (CommandRow::form) and read by the author's checker.
//
// Notation, one letter a slot of the argument list:
//   i integer   t text   n integer or text
//   p picture   m mask picture   b music   e ambient sound   s sound effect
//   v voice     a movie (in the movie folder)   w movie of "avi" (NAME.avi in the game folder)
//   (a file letter in capitals also takes an integer)
// Slots after '[' may be left out; a '*' after the last letter repeats it up to
// the tenth slot. When an integer slot selects what follows, the slots before
// it are written first and ended by '>', then the alternatives
// "N:slots|N:slots" (the slots after the selector), "*:" being the form of
// every other selector, in which the selector itself may be left out.
// "" takes no arguments. Commands below opcode 128 read their own text: "="
// marks those that declare variables, "-" the others.
// A row that states no form (nullptr) is checked for what every statement
// shares only.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "script/script_state.h"

namespace tul {

enum class ArgKind : char {
  kInt = 'i', kText = 't', kAny = 'n', kPicture = 'p', kMask = 'm', kMusic = 'b', kAmbient = 'e',
  kEffect = 's', kVoice = 'v', kMovie = 'a', kAvi = 'w',
};

// One slot: its kind, and for a file kind whether an integer is taken too.
struct SlotKind {
  ArgKind kind = ArgKind::kAny;
  bool or_int = false;
};

// Whether a kind names a file that the game must provide.
constexpr bool NamesFile(ArgKind k) { return k != ArgKind::kInt && k != ArgKind::kText && k != ArgKind::kAny; }

// The slots one statement may fill.
struct SlotForm {
  std::array<SlotKind, kArgSlotCount> kinds{};
  int required = 0;  // slots that must be given
  int most = 0;      // slots that may be given
};

// The form that a statement with these argument slots must have; nothing
// when the notation has no alternative for its selector or is malformed.
// "=" and "-" have no slot form.
std::optional<SlotForm> FormFor(std::string_view notation, const ArgSlots& args);

// Whether the notation is well formed.
bool IsValidForm(std::string_view notation);

inline constexpr std::string_view kFormDeclares = "=";
inline constexpr std::string_view kFormOwnText = "-";

}  // namespace tul
