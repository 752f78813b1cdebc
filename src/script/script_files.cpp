#include "script/script_files.h"

#include <vector>

#include "persistence/read_marks_file.h"
#include "script/persistent_store.h"
#include "shell/engine.h"

namespace tul {

void LoadScriptFiles(Engine& engine) {
  LoadPersistentStore(engine);
  std::vector<persistence::ReadMarkRecord> marks;
  persistence::LoadReadMarks(engine, marks);
  engine.interp.read_marks.Clear();
  engine.interp.read_mark_cache = nullptr;
  for (const persistence::ReadMarkRecord& r : marks) engine.interp.read_marks.Append(r.key, kKindInt).SetInt(r.line);
}

void SaveReadMarkList(Engine& engine) {
  std::vector<persistence::ReadMarkRecord> marks;
  for (const ScriptNode* n = engine.interp.read_marks.Head(); n; n = n->next) marks.push_back({n->name, n->Int()});
  persistence::SaveReadMarks(engine, marks);
}

}  // namespace tul
