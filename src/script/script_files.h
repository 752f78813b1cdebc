// The script's lists kept in the shared files: the persistent store in
// global.dat and the read marks in readal.dat.
#pragma once

namespace tul {

struct Engine;

// Start-up: fills the persistent store and the read marks from their files.
void LoadScriptFiles(Engine& engine);
// Writes the read marks (back-to-title, shutdown).
void SaveReadMarkList(Engine& engine);

}  // namespace tul
