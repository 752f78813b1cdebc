// The script's lists kept in the shared files: the persistent store in
// global.dat and the read marks in readal.dat.
#pragma once

namespace tul {

struct ScriptContext;

// Start-up: fills the persistent store and the read marks from their files.
void LoadScriptFiles(ScriptContext& engine);
// Writes the read marks (back-to-title, shutdown).
void SaveReadMarkList(ScriptContext& engine);

}  // namespace tul
