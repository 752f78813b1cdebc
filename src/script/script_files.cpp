#include "script/script_files.h"

#include <vector>

#include "persistence/global_file.h"
#include "persistence/read_marks_file.h"
#include "shell/engine.h"

namespace tul {

void LoadScriptFiles(Engine& engine) {
  std::vector<persistence::GlobalRecord> store;
  persistence::LoadGlobalFile(engine, store);
  NodeList& persistent = engine.script.persistent;
  persistent.Clear();
  for (const persistence::GlobalRecord& r : store) {
    ScriptNode& n = persistent.Append(r.name, r.kind);
    if (r.kind == kKindString) n.SetText(r.text);
    else n.cell = static_cast<uint32_t>(r.number);
  }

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

void SavePersistentStore(Engine& engine) {
  std::vector<persistence::GlobalRecord> store;
  for (const ScriptNode* n = engine.script.persistent.Head(); n; n = n->next) {
    if (!n->IsValue()) continue;
    store.push_back({n->name, n->kind, n->Int(), n->kind == kKindString ? n->text : std::string()});
  }
  persistence::SaveGlobalFile(engine, store);
}

}  // namespace tul
