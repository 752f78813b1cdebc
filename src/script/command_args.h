// Reading the argument slots of the commands from opcode 128 on.
#pragma once

#include <string_view>

#include "script/variables.h"
#include "script/script_context.h"

namespace tul {

inline const ScriptValue& Arg(ScriptContext& engine, int i) { return engine.script.args[static_cast<size_t>(i)]; }

// An integer slot; a float is truncated, anything else is 0.
inline int32_t ArgInt(ScriptContext& engine, int i) {
  const ScriptValue& v = Arg(engine, i);
  if (v.kind == kKindInt) return v.Int();
  if (v.kind == kKindFloat) return TruncToInt32(v.Float());
  return 0;
}

// A text slot; empty for other kinds.
inline std::string_view ArgText(ScriptContext& engine, int i) {
  const ScriptValue& v = Arg(engine, i);
  return v.kind == kKindString ? std::string_view(v.text) : std::string_view();
}

}  // namespace tul
