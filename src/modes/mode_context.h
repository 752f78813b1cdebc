// What the program modes work on beside the scene: the window's hook list they
// join while they run, the root's work buffer (the game screen saved while a
// mode covers it) and the brightness and blend tables of their fades.
#pragma once

#include <memory>

#include "platform/win_hooks.h"
#include "render/blend_tables.h"
#include "render/buffer.h"
#include "scene/scene_context.h"

namespace tul {

struct ModeContext : SceneContext {
  ModeContext(platform::Host& h, EngineConfig c) : SceneContext(h, std::move(c)) {}

  CWinHookList hooks;
  CBuffer work;  // 1280x720: the game screen while a mode runs

  // The tables are 16 MB: built when the first mode needs them.
  const BlendTables& Tables() {
    if (!tables_) tables_ = std::make_unique<BlendTables>();
    return *tables_;
  }

 private:
  std::unique_ptr<BlendTables> tables_;
};

}  // namespace tul
