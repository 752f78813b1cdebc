/*
 * Named values are kept in a node list that mirrors a file: start-up loads it, and each set writes
 * the whole list back. Records are the form exchanged with the file code, and the two conversions
 * keep the list's order.
 */
#include "script/persistent_store.h"

#include "script/variables.h"
#include "script/script_context.h"

namespace tul {

std::optional<ScriptValue> QueryPersistent(ScriptState& state, std::string_view name, char kind) {
  ScriptNode* node = state.persistent.Find(name);
  if (!node) return std::nullopt;
  // Numbers share the 4-byte cell: another numeric kind takes its bits as they stand.
  ScriptValue v;
  // The answer carries the asked kind, not the stored one. A stored float 1.0 asked for as an
  // integer gives 1065353216, its bit pattern. Between a string and a number nothing is carried
  // over, and the value keeps its initial content.
  v.kind = kind;
  if (kind == kKindString) {
    if (node->kind == kKindString) v.text = node->text;
  } else if (node->kind != kKindString) {
    v.cell = node->cell;
  }
  return v;
}

ScriptValue SetPersistent(ScriptContext& engine, std::string_view name, const ScriptValue& value) {
  ScriptState& state = engine.script;
  ScriptValue previous;
  previous.kind = kKindInt;
  previous.cell = static_cast<uint32_t>(-1);
  if (ScriptNode* node = state.persistent.Find(name)) {
    // The old value must be taken before StoreValue overwrites the node.
    previous = ValueOf(*node);
    StoreValue(*node, value);
  } else {
    StoreValue(state.persistent.Append(name, kKindInt), value);
  }
  persistence::SaveGlobalFile(engine, PersistentRecords(state));
  return previous;
}

std::vector<persistence::GlobalRecord> PersistentRecords(const ScriptState& state) {
  std::vector<persistence::GlobalRecord> records;
  for (const ScriptNode* n = state.persistent.Head(); n; n = n->next) {
    records.push_back({n->name, n->kind, n->Int(), n->kind == kKindString ? n->text : std::string()});
  }
  return records;
}

void SetPersistentRecords(ScriptState& state, const std::vector<persistence::GlobalRecord>& records) {
  state.persistent.Clear();
  for (const persistence::GlobalRecord& r : records) {
    ScriptValue v;
    v.kind = r.kind;
    v.cell = static_cast<uint32_t>(r.number);
    v.text = r.text;
    StoreValue(state.persistent.Append(r.name, r.kind), v);
  }
}

void LoadPersistentStore(ScriptContext& engine) {
  // The file code receives the current records, and whatever it leaves in the vector becomes the
  // store.
  std::vector<persistence::GlobalRecord> records = PersistentRecords(engine.script);
  persistence::LoadGlobalFile(engine, records);
  SetPersistentRecords(engine.script, records);
}

}  // namespace tul
