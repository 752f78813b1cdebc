// The slot file parser on arbitrary bytes: it never crashes, never allocates
// by a count it has not checked, and whatever it accepts survives a write and
// a second read unchanged.
#include <cstdlib>

#include "persistence/slot_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tul::persistence;
  // Small sets, as a game that has made only a few, so the limits are met too.
  SlotLimits limits;
  limits.windows = 4;
  limits.sprites = 8;
  limits.script_buttons = 4;
  limits.gauges = 4;
  SlotParse first = ParseSlotFile({data, size}, limits);
  if (first.file.has_value() == (first.fault != SlotFault::kNone)) std::abort();
  if (first.fault_offset > size) std::abort();
  if (first.file) {
    SlotParse second = ParseSlotFile(EncodeSlotFile(*first.file), limits);
    if (!second.file || *second.file != *first.file) std::abort();
  }
  return 0;
}
