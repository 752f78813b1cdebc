// Finding picture files (loose files in the game's GRP folder before entries
// of the graphics archive) and loading them into records and buffers, with
// the player-facing messages for missing or unreadable pictures.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "render/buffer.h"
#include "resources/picture_decode.h"

namespace tul {

struct ResourceContext;
class CArc;

// Slot kind of a full-screen mask (loaded as NAME.msk and stretched to 1280x720).
constexpr int kSlotMask = 6;
// Record names are stored in 32-byte fields of the save files.
constexpr size_t kMaxPictureName = 31;

// The largest picture a slot takes, checked on the file's header before it is
// decoded: a small file can hold a picture of hundreds of megabytes.
struct PictureBounds {
  int max_width = std::numeric_limits<int>::max();
  int max_height = std::numeric_limits<int>::max();
  size_t max_bytes = std::numeric_limits<size_t>::max();  // 4 bytes a pixel of every frame
};

// The main loader. A name without a dot is tried as NAME.abm, NAME.bmp and
// NAME.cmp, loose files first, then `archive`. Returns true when the picture
// was loaded; otherwise a message was shown and the record is unchanged. A
// picture over `bounds` gets the message of a file that cannot be opened.
// The `mono` colour filter of the scene is the caller's to apply.
bool LoadPicture(ResourceContext& engine, PictureRecord& record, std::string_view name, int slot_kind,
                 CArc* archive, bool expand_indexed, const PictureBounds& bounds = {});

// The bytes of GRP\NAME, else of the graphics archive's NAME, else of its
// NAME with the extension replaced by .cmp (decompressed).
std::optional<std::vector<uint8_t>> ReadPictureFile(ResourceContext& engine, std::string_view name);
// The bytes of BASE.abm, loose or from the graphics archive.
std::optional<std::vector<uint8_t>> ReadAbmFile(ResourceContext& engine, std::string_view base_name);
// The loader's message for a picture that cannot be used: "不正なグラフィック指定：" and its name.
void ShowBadPictureMessage(ResourceContext& engine, std::string_view name);
// ReadPictureFile, then the picture converted into the 32-bit buffer.
bool LoadPictureToBuffer(ResourceContext& engine, std::string_view name, CBuffer& buffer);

// Copies a picture file unchanged into save/bmp under the name it was found
// by; an existing file there is left untouched. True when the file is there.
bool ExportPicture(ResourceContext& engine, std::string_view name);

// The pictures read at start-up for the message and name windows.
struct StartupPicture {
  std::array<uint8_t, kPictureHeaderSize> headers{};
  CBuffer buffer;
};
struct StartupPictures {
  StartupPicture name_window;   // namewnd1.abm
  StartupPicture message_cell;  // msgcell1.bmp
  StartupPicture name_cell;     // namecell1.bmp
};
// Loads the three; a failure is shown and leaves that picture empty.
void LoadStartupPictures(ResourceContext& engine, StartupPictures& out);
// Their file names, in the order above.
extern const std::array<std::string_view, 3> kStartupPictureNames;

// Whether a loose file or an archive entry provides the picture `name` (a
// mask is looked for as NAME.msk), found as the loader finds it; nothing is read.
bool PictureProvided(ResourceContext& engine, std::string_view name, bool mask);
// Whether a file of the graphics (loose or archived) has this exact name.
bool GraphicsFileProvided(ResourceContext& engine, std::string_view file_name);

}  // namespace tul
