#include "gen/assets.h"

namespace tul::gamegen {

bool GenerateAll(const std::filesystem::path& stage) {
  // Asset groups are added here as the engine learns to show them.
  return GeneratePictures(stage) && GenerateSpritePictures(stage) && GenerateEffectPictures(stage) &&
         GenerateWindowPictures(stage) && GenerateMenuPictures(stage) && GenerateModePictures(stage) &&
         GenerateConfigPictures(stage) && GenerateMusicRoomPictures(stage) && GenerateStigmaPictures(stage) &&
         GenerateGalleryPictures(stage) && GenerateStoryPictures(stage) && GenerateSounds(stage) &&
         GenerateMovie(stage);
}

}  // namespace tul::gamegen
