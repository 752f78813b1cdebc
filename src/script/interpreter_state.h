// State of the interpreter beside the script lists: the read marks, the timed
// wait, the window title of the system commands, and the operations that later
// parts of the engine attach.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "script/script_node.h"

namespace tul {

struct Engine;

// Operations of other parts of the engine; an empty one does nothing.
struct InterpreterHooks {
  std::function<void(Engine&, int kind)> advance_request;  // 0 automatic, 1 click
  std::function<void(Engine&, std::string_view text)> add_backlog_entry;
  std::function<void(Engine&)> clear_backlog;
  std::function<void(Engine&)> show_choices;               // draws the filled choice slots
  std::function<bool(Engine&)> voice_pending;
  std::function<void(Engine&)> stop_sound_channels;  // the four channels of back-to-title
  std::function<void(Engine&)> stop_movie;
  std::function<void(Engine&)> release_sound;
  std::function<void(Engine&)> save_read_marks;
  std::function<void(Engine&)> save_system_file;
  // The screens of "float" (function number, its argument); true when one opened.
  std::function<bool(Engine&, int function, int arg)> open_system_screen;
  // Creates the font of "fnt" and answers the character width it reports.
  std::function<int(Engine&, int size)> create_font;
};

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
  std::string caption;

  InterpreterHooks hooks;
};

}  // namespace tul
