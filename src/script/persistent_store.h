// The persistent store: values kept across play-throughs in save/global.dat.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "persistence/global_file.h"
#include "script/script_state.h"

namespace tul {

// A query gives the stored value in the asked kind ('%', '!' or '$'), or
// nothing when the name was never stored.
std::optional<ScriptValue> QueryPersistent(ScriptState& state, std::string_view name, char kind);
// Stores a value, writes the store's file and returns the previous value in
// its stored kind, or the integer -1 when the name was new.
ScriptValue SetPersistent(ScriptContext& engine, std::string_view name, const ScriptValue& value);

// The store as the file holds it, and back.
std::vector<persistence::GlobalRecord> PersistentRecords(const ScriptState& state);
void SetPersistentRecords(ScriptState& state, const std::vector<persistence::GlobalRecord>& records);

// Start-up: fills the store from its file.
void LoadPersistentStore(ScriptContext& engine);

}  // namespace tul
