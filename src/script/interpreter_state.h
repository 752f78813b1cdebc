// State of the interpreter beside the script lists: the read marks, the timed
// wait and the window title of the system commands.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/script_node.h"

namespace tul {

constexpr size_t kPositionNameBytes = 31;  // file name, section label and marker fields
constexpr size_t kTitleBytes = 63;         // title and memo (the save slots keep 64 bytes)

struct InterpreterState {
  // "file,section,marker" -> highest line executed there.
  NodeList read_marks;
  ScriptNode* read_mark_cache = nullptr;
  // The node of each key, so that a new position is found without a walk.
  std::unordered_map<std::string, ScriptNode*> read_mark_index;

  // The mark of a key, appended (at 0) when it has none; of equal keys the oldest counts.
  ScriptNode& ReadMark(std::string_view key);
  void ClearReadMarks();

  uint64_t timer_start = 0;
  uint64_t timer_duration = 0;

  std::string title;
  std::string memo;
  std::string save_comment;  // `SaveComment`: the player's comment for the next save (at most 31 bytes)
  std::string caption;

};

}  // namespace tul
