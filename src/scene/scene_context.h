// What the message windows, the text display and the composition work on:
// the screen images and window pictures, the font, the start-up pictures,
// the player's input device, and the pump its modal fades run on.
#pragma once

#include "media/media_context.h"
#include "platform/key_manager.h"
#include "render/anti_font.h"
#include "resources/picture_loader.h"
#include "scene/scene_state.h"

namespace tul {

// One pump-and-pace step of the main loop, for the scene's modal fades; false
// once the loop is to end. The default ends at once, so a fade finishes.
class ModalPump {
 public:
  virtual ~ModalPump() = default;
  virtual bool PumpAndPace() { return false; }
};

ModalPump& NoModalPump();

struct SceneContext : MediaContext {
  SceneContext(platform::Host& h, EngineConfig c) : MediaContext(h, std::move(c)), keys(h), font(h) {}

  CKeyManager keys;
  CAntiFont font;
  SceneState scene;
  StartupPictures startup;  // name window, message cell, name cell

  ModalPump* pump = &NoModalPump();  // set once at start-up; never null
};

// The window commands are called from the script's command table with the
// script's part of the engine; a running engine's is always the whole record.
inline SceneContext& SceneOf(ScriptContext& engine) { return static_cast<SceneContext&>(engine); }

}  // namespace tul
