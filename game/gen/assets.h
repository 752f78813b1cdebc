// The demo game's asset recipes. Each file of game/gen/ adds one group of
// assets (pictures, music, voices ...) and is called from GenerateAll.
#pragma once

#include <filesystem>

namespace tul::gamegen {

bool GenerateAll(const std::filesystem::path& stage);

// Music, ambient sound, effects and voices (sounds.cpp).
bool GenerateSounds(const std::filesystem::path& stage);

}  // namespace tul::gamegen
