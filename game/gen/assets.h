// The demo game's asset recipes. Each file of game/gen/ adds one group of
// assets (pictures, music, voices ...) and is called from GenerateAll.
#pragma once

#include <filesystem>

#include "gen/canvas.h"

namespace tul::gamegen {

bool GenerateAll(const std::filesystem::path& stage);

// Start-up pictures (namewnd1.abm, msgcell1.bmp, namecell1.bmp) and the
// backgrounds bg01 (.bmp) and bg02 (.cmp) in STAGE/GRP (pictures.cpp).
bool GeneratePictures(const std::filesystem::path& stage);

// The characters mina, sora and haru (360x560) and the emblem (96x96), alpha-run
// pictures in STAGE/GRP (sprites.cpp).
bool GenerateSpritePictures(const std::filesystem::path& stage);

// The menu's script button, the backlog view's five buttons, and the faces
// T1face (speaking, blinking) and face2 (blinking), kind 2 .abm (menus.cpp).
bool GenerateMenuPictures(const std::filesystem::path& stage);

// The message window's frame, prompt icons and buttons in STAGE/GRP (windows.cpp).
bool GenerateWindowPictures(const std::filesystem::path& stage);

// The rule mask spiral.msk (320x180, stretched by the engine) and the mist
// overlay tile mist.abm in STAGE/GRP (effects.cpp).
bool GenerateEffectPictures(const std::filesystem::path& stage);

// The configuration screen's backgrounds, parts sheet and sample window in
// STAGE/GRP, at the sizes the screen requires (config_pictures.cpp).
bool GenerateConfigPictures(const std::filesystem::path& stage);
// The logos, the ending list, the question pictures and the save and load
// screen's pictures (mode_pictures.cpp).
bool GenerateModePictures(const std::filesystem::path& stage);

// The music room's background and button sheets in STAGE/GRP
// (music_room_pictures.cpp).
bool GenerateMusicRoomPictures(const std::filesystem::path& stage);

// The galleries' event pictures, page sheets, backgrounds, parts sheets,
// locked pictures and list files in STAGE/GRP (gallery_pictures.cpp).
bool GenerateGalleryPictures(const std::filesystem::path& stage);

// The status screen's backgrounds, emblem sheet, rule mask and effect, and the
// window button that opens it, in STAGE/GRP (stigma_pictures.cpp).
bool GenerateStigmaPictures(const std::filesystem::path& stage);

// Music (the game's loop and nineteen short tracks of the music room), ambient sound, effects and voices (sounds.cpp).
bool GenerateSounds(const std::filesystem::path& stage);

// The story's title screen, the hill bg03 and the endings' event pictures
// ed01 and ed02 (story_pictures.cpp).
bool GenerateStoryPictures(const std::filesystem::path& stage);
// The picture of ending 1 or 2 (ed01, ed02), which the CG gallery shows too.
Canvas EndingPicture(int ending);

// The movie in STAGE/loose/movie, never archived (movie.cpp).
bool GenerateMovie(const std::filesystem::path& stage);

}  // namespace tul::gamegen
