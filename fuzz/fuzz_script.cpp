// Script text on arbitrary bytes. The first byte picks the reader: whole files
// through the line reader and the loader's splitting (in each script mode),
// integer expressions, conditions, argument lists, assignments, or one of the
// variable commands with the rest as its argument text.
#include <cstdint>
#include <string>

#include "platform/headless/headless_host.h"
#include "script/command_table.h"
#include "script/expressions.h"
#include "script/loader.h"
#include "shell/engine.h"

namespace {

// Message boxes are answered and forgotten, so that long runs do not grow.
class QuietHost : public tul::platform::HeadlessHost {
 public:
  tul::platform::MsgAnswer ShowMessageBox(std::string_view, std::string_view, tul::platform::MsgButtons,
                                          tul::platform::MsgIcon) override {
    return tul::platform::MsgAnswer::kOk;
  }
};

tul::Engine& FuzzEngine() {
  static QuietHost host;
  static tul::Engine engine(host, tul::EngineConfig{"/nonexistent-tul-fuzz", "/nonexistent-tul-fuzz/save"});
  return engine;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  tul::Engine& engine = FuzzEngine();
  tul::ScriptState& state = engine.script;
  tul::ResetVariables(state);
  state.macros.Clear();
  state.globals.Append("i", tul::kKindInt).SetInt(7);
  state.globals.Append("f", tul::kKindFloat).SetFloat(0.5f);
  state.globals.Append("s", tul::kKindString).SetText("abc");
  state.globals.Append("q", tul::kKindList);
  state.mode = data[1] % 3;
  std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
  tul::Cursor c{text};
  switch (data[0] % 6) {
    case 0:
      tul::SplitScript(engine, text);
      tul::BuildLocalLabels(state, 1);
      break;
    case 1:
      tul::EvalIntExpr(engine, c);
      break;
    case 2:
      tul::EvalCondition(engine, c);
      break;
    case 3:
      tul::ReadArgList(engine, c);
      break;
    case 4:
      if (c.Peek() == '%') {
        tul::RunIntAssignment(engine, state.top, c);
      } else if (c.Peek() == '$') {
        tul::RunStringAssignment(engine, state.top, c);
      }
      break;
    default: {
      // The variable commands but global, which writes its file.
      tul::CommandHandler handler = state.commands[data[1] % 16];
      if (handler) handler(engine, state.top, c);
      break;
    }
  }
  return 0;
}
