/*
 * Persistent values and read marks are moved between the script state and their files. Loading
 * replaces the marks in memory, while saving first adds the current position and then writes the
 * list in order.
 */
#include "script/script_files.h"

#include <vector>

#include "persistence/read_marks_file.h"
#include "script/interpreter.h"
#include "script/persistent_store.h"
#include "script/script_context.h"

namespace tul {

void LoadScriptFiles(ScriptContext& engine) {
  LoadPersistentStore(engine);
  std::vector<persistence::ReadMarkRecord> marks;
  persistence::LoadReadMarks(engine, marks);
  engine.interp.ClearReadMarks();
  for (const persistence::ReadMarkRecord& r : marks) {
    ScriptNode& mark = engine.interp.read_marks.Append(r.key, kKindInt);
    mark.SetInt(r.line);
    // The key is taken from the node because Append may have shortened the name. The index points
    // into the list, so the two have to be cleared together.
    engine.interp.read_mark_index.emplace(mark.name, &mark);  // the oldest of equal keys stays
  }
}

void SaveReadMarkList(ScriptContext& engine) {
  RecordReadMark(engine);  // the current position is part of what was read
  std::vector<persistence::ReadMarkRecord> marks;
  for (const ScriptNode* n = engine.interp.read_marks.Head(); n; n = n->next) marks.push_back({n->name, n->Int()});
  persistence::SaveReadMarks(engine, marks);
}

}  // namespace tul
