// Scene state: windows, sprites, buttons, gauges, the effect queue, the screen images.
#pragma once

namespace tul {

struct SceneState {};

}  // namespace tul
