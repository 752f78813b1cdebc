// The script side of sound: the sound commands in the command table, and the
// script state the sound channels read (wait state, display mode, variables,
// read marks).
#pragma once

namespace tul {

struct Engine;
struct ScriptState;

void InstallSoundCommands(ScriptState& state);
void BindSoundLinks(Engine& engine);

}  // namespace tul
