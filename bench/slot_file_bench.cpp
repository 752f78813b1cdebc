// Encoding and parsing the slot file of a large game state (2,000 variables,
// a 60 KiB page, 64 sprites, four windows with their buttons), against
// memcpy of the same image's bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "persistence/slot_file.h"

namespace {

using namespace tul::persistence;

// Measures how fast a game state turns into slot file bytes and back, with a plain copy of those
// bytes as the yardstick. LargeState fills every list of the state with generated entries, State
// keeps the one instance, and the three benchmarks either encode it in the loop or encode it once
// beforehand and work on the image. All three report bytes of the encoded image, so their
// throughputs compare directly.
SlotFile LargeState() {
  SlotFile f;
  f.memo = "chapter 7";
  f.file_name = "CH07";
  f.section_label = "scene12";
  f.line = 4000;
  f.pending_log = std::string(60 * 1024, 'a');
  f.page_text = std::string(60 * 1024, 'b');
  f.cursor_offset = 100;
  f.call_stack = {{"top"}, {"gsb", 10, "CH07", "sub", "^if1"}, {"wh", 12}};
  for (int i = 0; i < 2000; ++i) {
    std::string name = "v" + std::to_string(i);
    // The remainder picks the kind, giving 500 variables of each. The 500 queues hold four
    // elements each, so 2,000 nested entries come on top of the 2,000 named ones.
    switch (i % 4) {
      case 0: f.variables.push_back({name, '%', static_cast<uint32_t>(i)}); break;
      case 1: f.variables.push_back({name, '!', 0x3fc00000}); break;
      case 2: f.variables.push_back({name, '$', 0, "text of variable " + name}); break;
      default: {
        SlotVariable queue{name, '*'};
        for (int k = 0; k < 4; ++k) queue.elements.push_back({"que", '%', static_cast<uint32_t>(k)});
        f.variables.push_back(queue);
      }
    }
  }
  for (int i = 0; i < 200; ++i) f.constants.push_back({"C" + std::to_string(i), '%', static_cast<uint32_t>(i)});
  for (int i = 0; i < 4; ++i) {
    SlotWindow w;
    w.width = 1280;
    w.height = 240;
    w.frame = SlotFramePicture{"frame0" + std::to_string(i), 0, 0};
    w.fp_icon = SlotPromptIcon{"fp", 0, 0, 7, -1};
    w.pp_icon = SlotPromptIcon{"pp", 0, 0, 7, 0};
    for (int k = 0; k < 8; ++k) w.buttons.push_back({"btn" + std::to_string(k), "save", k * 40, 0, "", 0, 0});
    f.windows.push_back(w);
  }
  for (int i = 0; i < 64; ++i) f.sprites.push_back({"sprite" + std::to_string(i), i, i, 2, 1, 0, 0, 0, 0});
  for (int i = 0; i < 32; ++i) f.script_buttons.push_back({"b" + std::to_string(i), i, i, "label", 4, 4});
  for (int i = 0; i < 16; ++i) f.gauges.push_back({{1, 2, 3, 4}, i, i, 100, 10, 80, 1, 0, 100, 50});
  return f;
}

// Built on the first call and constant afterwards, so the encoding benchmark times the encoder and
// not the thousands of string allocations in LargeState.
const SlotFile& State() {
  static const SlotFile state = LargeState();
  return state;
}

void BM_EncodeLargeState(benchmark::State& state) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::vector<uint8_t> image = EncodeSlotFile(State());
    // The image is gone after each pass, so its size is kept for the totals below. The state is
    // constant, so any pass gives the same figure.
    bytes = image.size();
    benchmark::DoNotOptimize(image.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
  state.counters["image_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeLargeState)->Unit(benchmark::kMicrosecond);

void BM_ParseLargeState(benchmark::State& state) {
  // Encoded once outside the loop; only the parser is timed.
  const std::vector<uint8_t> image = EncodeSlotFile(State());
  for (auto _ : state) {
    SlotParse parse = ParseSlotFile(image, SlotLimits{});
    if (!parse.file) state.SkipWithError(parse.reason.c_str());
    benchmark::DoNotOptimize(parse.file->variables.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_ParseLargeState)->Unit(benchmark::kMicrosecond);

// Reference: copying the image's bytes once.
void BM_MemcpyImage(benchmark::State& state) {
  const std::vector<uint8_t> image = EncodeSlotFile(State());
  // Allocated before the loop, so the reference has no allocation in it, while the encoder's time
  // includes building its result vector.
  std::vector<uint8_t> copy(image.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), image.data(), image.size());
    benchmark::DoNotOptimize(copy.data());
    // Makes the compiler assume that memory is read here, so that it cannot drop a copy whose
    // bytes nobody looks at.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * image.size()));
}
BENCHMARK(BM_MemcpyImage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
