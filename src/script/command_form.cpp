/*
 * Parses the notation of a command's arguments into a SlotForm. ReadSlots handles a plain run of
 * letters, and EachAlternative splits a selector form and passes each alternative through
 * ReadSlots to a visitor. FormFor uses the visitor to pick the alternative that fits a statement's
 * arguments, while IsValidForm visits them all just to see that they parse. "=" and "-" are dealt
 * with before parsing, since neither is a kind letter.
 */
#include "script/command_form.h"

#include <cctype>
#include <charconv>

namespace tul {
namespace {

bool IsKindLetter(char ch) {
  switch (static_cast<ArgKind>(std::tolower(static_cast<unsigned char>(ch)))) {
    case ArgKind::kInt: case ArgKind::kText: case ArgKind::kAny:
      // Capitals mean "also takes an integer", which has a sense for file kinds alone: 'P' is
      // accepted, 'I' is not.
      return std::islower(static_cast<unsigned char>(ch));
    case ArgKind::kPicture: case ArgKind::kMask: case ArgKind::kMusic: case ArgKind::kAmbient:
    case ArgKind::kEffect: case ArgKind::kVoice: case ArgKind::kMovie: case ArgKind::kAvi:
      return true;
  }
  return false;
}

// The slots of one alternative, placed from slot `first` on (the slots
// before it are taken from `base`).
std::optional<SlotForm> ReadSlots(std::string_view slots, int first, SlotForm form = {}) {
  int n = first;
  bool optional = false;
  for (size_t i = 0; i < slots.size(); ++i) {
    const char ch = slots[i];
    if (ch == '[' && !optional) {
      optional = true;
      // What was read so far is required: "it[i" gives required 2 and most 3. A second '[' is no
      // kind letter and makes the notation malformed.
      form.required = n;
      continue;
    }
    // The star must come last and follow a slot of this same alternative. "ti*" requires 2 slots
    // and copies the integer kind into the remaining ones, up to kArgSlotCount.
    if (ch == '*' && i + 1 == slots.size() && n > first) {
      if (!optional) form.required = n;  // the repeated slots may be left out
      for (; n < kArgSlotCount; ++n) form.kinds[static_cast<size_t>(n)] = form.kinds[static_cast<size_t>(n - 1)];
      form.most = kArgSlotCount;
      return form;
    }
    if (!IsKindLetter(ch) || n >= kArgSlotCount) return std::nullopt;
    const unsigned char u = static_cast<unsigned char>(ch);
    form.kinds[static_cast<size_t>(n++)] = {static_cast<ArgKind>(std::tolower(u)), std::isupper(u) != 0};
  }
  if (!optional) form.required = n;
  form.most = n;
  return form;
}

// The whole key must be a number that fits 32 bits: "-1" is accepted, while "", "12x" and an
// overflowing value give nothing.
std::optional<int32_t> KeyValue(std::string_view key) {
  int32_t value = 0;
  auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), value);
  if (key.empty() || ec != std::errc() || end != key.data() + key.size()) return std::nullopt;
  return value;
}

// Walks the alternatives of a selector form; `visit(key, form)` answers true
// to stop. False when the notation is malformed.
template <typename Visit>
bool EachAlternative(std::string_view notation, Visit visit) {
  // In "t>1:i|*:p" the prefix "t" fills slot 0, the selector is slot 1, and the slots of each
  // alternative start at 2.
  const size_t gt = notation.find('>');
  std::string_view prefix = gt == std::string_view::npos ? std::string_view() : notation.substr(0, gt);
  std::string_view rest = gt == std::string_view::npos ? notation : notation.substr(gt + 1);
  std::optional<SlotForm> before = ReadSlots(prefix, 0);
  // The slots before the selector are all required, because leaving one out would shift the
  // selector's position.
  if (!before || prefix.find_first_of("[*") != std::string_view::npos) return false;
  const int selector = before->most;
  if (selector >= kArgSlotCount) return false;
  for (;;) {
    const size_t bar = rest.find('|');
    std::string_view alt = rest.substr(0, bar);
    const size_t colon = alt.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view key = alt.substr(0, colon);
    if (key != "*" && !KeyValue(key)) return false;
    // Each alternative starts from a fresh copy of the prefix slots, so nothing carries over from
    // the one before it.
    SlotForm base = *before;
    base.kinds[static_cast<size_t>(selector)] = {ArgKind::kInt, false};
    std::optional<SlotForm> form = ReadSlots(alt.substr(colon + 1), selector + 1, base);
    if (!form) return false;
    if (form->required <= selector) form->required = selector + 1;
    // "*:" alone: the selector itself may be left out.
    if (key == "*" && form->most == selector + 1) form->required = selector;
    // A visitor that answers true ends the walk, and the alternatives behind it are then not
    // parsed.
    if (visit(key, selector, *form)) return true;
    if (bar == std::string_view::npos) return true;
    rest.remove_prefix(bar + 1);
  }
}

bool HasSelector(std::string_view notation) { return notation.find(':') != std::string_view::npos; }

}  // namespace

std::optional<SlotForm> FormFor(std::string_view notation, const ArgSlots& args) {
  if (notation == kFormDeclares || notation == kFormOwnText) return std::nullopt;
  if (!HasSelector(notation)) return ReadSlots(notation, 0);
  std::optional<SlotForm> found, other;
  const bool ok = EachAlternative(notation, [&](std::string_view key, int selector, const SlotForm& form) {
    const ScriptValue& v = args[static_cast<size_t>(selector)];
    if (key == "*") {
      // The "*" form is only remembered here, so an exact key wins even when it is written after
      // it.
      other = form;
    } else if (v.kind == kKindInt && v.Int() == *KeyValue(key)) {
      found = form;
      return true;
    }
    return false;
  });
  if (!ok) return std::nullopt;
  return found ? found : other;
}

bool IsValidForm(std::string_view notation) {
  if (notation == kFormDeclares || notation == kFormOwnText) return true;
  if (!HasSelector(notation)) return ReadSlots(notation, 0).has_value();
  // Answering false each time keeps the walk going, so every alternative is parsed.
  return EachAlternative(notation, [](std::string_view, int, const SlotForm&) { return false; });
}

}  // namespace tul
