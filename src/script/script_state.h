// Script state: lines, labels, variables, call frames, read marks.
#pragma once

namespace tul {

struct ScriptState {};

}  // namespace tul
