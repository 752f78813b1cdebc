// The `--input` parser on arbitrary text; what it accepts plays on a headless host.
#include <cstdint>
#include <string>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto events = tul::platform::ParseInputScript(std::string(reinterpret_cast<const char*>(data), size), error);
  if (!events) return 0;
  if (events->size() > 10000) return 0;
  tul::fuzz::QuietHost host;
  host.AddEvents(*events);
  tul::platform::Message message;
  for (int i = 0; i < 64; ++i) {
    host.AdvanceClock(1000);
    while (host.PumpOne(message)) {
    }
  }
  return 0;
}
