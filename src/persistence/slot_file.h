// save/fileNN.dat: one saved game, and save/fileNNc.dat: its thumbnail.
//
// A slot file is a sequence of 32-bit little-endian words with no length
// field and no counts for its sets: a fixed header, the state words, then the
// sections "STK", "VAR", "DEF", "SEL", "WND", "SPR", "BUF", the script
// buttons, "ANM" and "GG", each ending where the tag of the next one stands.
// `SlotFile` is the whole file as plain data, taken apart or put together
// here; capturing it from the running game and applying it back happen above.
//
// Numbers are kept as the words the file holds. Fields that the game keeps
// narrower (16-bit positions, 8-bit counts and flags) are written
// sign-extended, and whoever applies a record takes the low bits.
//
// What the format cannot say, and this reader therefore reads as the words
// stand:
// - a variable named "DEF" ends "VAR" early, a constant named "SEL" "DEF";
// - a container without elements takes the next record as its first element,
//   and one followed by a record named like its elements takes that too;
// - a sprite picture named "BUF", a script button picture named "ANM", a
//   window button picture named "SPR" end their section;
// - a file cut right after a whole gauge entry is a file with fewer gauges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/atomic_file.h"

namespace tul::persistence {

// Slots 0 ... 99 are the save screen's, 100 the quick save.
inline constexpr int kQuickSaveSlot = 100;
inline constexpr int kSlotCount = 101;

// "file01.dat" ... "file99.dat" for slots 0 ... 98, "file00.dat" for 99,
// "file101.dat" for the quick slot; nothing for a number outside 0 ... 100.
std::optional<std::string> SlotFileName(int slot);
// The same names with "c" before ".dat".
std::optional<std::string> SlotThumbnailFileName(int slot);

// The thumbnail file: bare pixels, rows top-down, blue, green, red, alpha.
inline constexpr int kThumbnailWidth = 560;
inline constexpr int kThumbnailHeight = 315;
inline constexpr size_t kThumbnailBytes = size_t{kThumbnailWidth} * kThumbnailHeight * 4;

// Byte sizes of the fixed text fields, NUL included.
inline constexpr size_t kMemoBytes = 64;
inline constexpr size_t kName32Bytes = 32;  // names, the comment, the header's script position
inline constexpr size_t kButtonLabelBytes = 256;

// Every slot file the engine writes is far smaller; a larger file is damaged.
inline constexpr size_t kSlotFileMaxBytes = 64u << 20;

// Red, green, blue and a fourth byte, stored as red << 24 | green << 16 |
// blue << 8 | fourth.
struct ColourWord {
  uint8_t red = 0, green = 0, blue = 0, fourth = 0;
  bool operator==(const ColourWord&) const = default;
};

// `SoundState`: what the three music channels were playing.
struct SlotSound {
  int32_t bgm_mode = 0;
  int32_t bgm_hold = 0;
  std::string bgm_name;
  int32_t se_mode = 0;
  std::string se_name;
  int32_t env_mode = 0;
  std::string env_name;
  bool operator==(const SlotSound&) const = default;
};

// One frame of the call stack.
struct SlotFrame {
  std::string name;           // "top", "wh", "gsb" or "jsb"
  int32_t line = 0;           // "wh", "gsb", "jsb"
  std::string file_name;      // "gsb"
  std::string section_label;  // "gsb", "jsb"
  std::string marker;         // "gsb"
  bool operator==(const SlotFrame&) const = default;
};

// One variable or named constant, or one element of a container.
struct SlotVariable {
  std::string name;
  char kind = '%';                     // '%', '!', '$', '*'; any other kind has no value
  uint32_t cell = 0;                   // '%' the integer, '!' the float's bits
  std::string text;                    // '$'
  std::vector<SlotVariable> elements;  // '*' (of kinds '%', '!', '$' only)
  bool operator==(const SlotVariable&) const = default;
};

struct SlotChoice {
  int32_t x = 0, y = 0, width = 0, height = 0;
  std::string text;
  bool operator==(const SlotChoice&) const = default;
};

// "FRM": the window's frame picture.
struct SlotFramePicture {
  std::string picture;
  int32_t x = 0, y = 0;
  bool operator==(const SlotFramePicture&) const = default;
};

// "FP" and "PP": a prompt icon (the P-prompt icon has no auto_position).
struct SlotPromptIcon {
  std::string picture;
  int32_t x = 0, y = 0;
  int32_t cells_minus1 = 0;
  int32_t auto_position = 0;  // "FP": -1 follows the text cursor, 0 fixed
  bool operator==(const SlotPromptIcon&) const = default;
};

// An entry of "BTN". The picture is never empty (`wnd` adds buttons only with
// a picture): an entry whose name is empty is the next window's entry.
struct SlotWindowButton {
  std::string picture;
  std::string command;
  int32_t x = 0, y = 0;
  std::string overlay_picture;  // empty: no overlay
  int32_t overlay_x = 0, overlay_y = 0;
  bool operator==(const SlotWindowButton&) const = default;
};

struct SlotWindow {
  int32_t reserved = 0;  // the game writes 0; a reader keeps what it finds
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t tint_percent = 0;
  int32_t area_x = 0, area_y = 0, area_width = 0, area_height = 0;
  ColourWord area_color;  // the fourth byte is written 0 and not read
  int32_t area_opacity = 0;
  int32_t origin_x = 0, origin_y = 0;
  int32_t line_spacing = 0, char_spacing = 0;
  int32_t lines_per_page = 0, chars_per_line = 0;
  std::optional<SlotFramePicture> frame;
  std::optional<SlotPromptIcon> fp_icon;
  std::optional<SlotPromptIcon> pp_icon;
  std::vector<SlotWindowButton> buttons;  // "BTN" is written when there is one
  bool operator==(const SlotWindow&) const = default;
};

// A sprite that is not shown has an empty picture and zero position and cells.
struct SlotSprite {
  std::string picture;
  int32_t x = 0, y = 0;
  int32_t cells_minus1 = 0, cell = 0;
  int32_t sprite_class = 0;
  int32_t blend = 0;
  int32_t anchor = 0;
  int32_t animation = 0;  // the number set by `anmnum`
  bool operator==(const SlotSprite&) const = default;
};

// "BUF": the lasting screen effects and a few scene values.
struct SlotEffects {
  int32_t raster_state = 0, raster_kind = 0;
  int32_t background_colour = 0;
  int32_t readal = 0;
  int32_t right_click_button = -1;  // `rbtn`, -1 none
  int32_t weather_state = 0, weather_kind = 0;
  int32_t overlay_state = 0;
  std::string overlay_picture;
  int32_t overlay_dx = 0, overlay_dy = 0;
  bool operator==(const SlotEffects&) const = default;
};

struct SlotScriptButton {
  std::string picture;  // empty: a button without picture (position 0, 0)
  int32_t x = 0, y = 0;
  std::string label;  // at most kButtonLabelBytes - 1 bytes
  int32_t label_x = 0, label_y = 0;
  bool operator==(const SlotScriptButton&) const = default;
};

struct SlotGauge {
  ColourWord colour;  // red, green, blue and the gauge's fourth colour byte
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t opacity = 0;
  int32_t shown = 0;
  int32_t direction = 0;
  int32_t maximum = 0, value = 0;
  bool operator==(const SlotGauge&) const = default;
};

struct SlotFile {
  // Header.
  std::string memo;        // at most kMemoBytes - 1 bytes
  std::string comment;     // `SaveComment`, at most 31 bytes
  std::string voice_name;  // of the newest backlog entry
  std::string file_name;   // the top-level script position
  std::string section_label;
  std::string marker;
  int32_t line = 0;
  int32_t cursor_offset = 0;  // the top-level cursor from the start of the text buffer
  std::string pending_log;    // `PendingLog`
  std::string page_text;      // the text buffer from the page start

  // State words.
  SlotSound sound;
  int32_t colour_filter = 0;  // the type set by `mono`, 0 none
  int32_t current_window = -1;
  int32_t mode = 0;
  int32_t wait_state = 0;
  int32_t window_redraw = 0;

  // Sections, in file order.
  std::vector<SlotFrame> call_stack;  // "top" first
  std::vector<SlotVariable> variables;
  std::vector<SlotVariable> constants;
  std::vector<SlotChoice> choices;
  std::vector<SlotWindow> windows;
  std::vector<SlotSprite> sprites;
  SlotEffects effects;
  std::vector<SlotScriptButton> script_buttons;
  std::vector<SlotGauge> gauges;

  bool operator==(const SlotFile&) const = default;
};

// The file image. Texts longer than their fixed fields are cut there (never
// inside a character), every text ends at its first NUL.
std::vector<uint8_t> EncodeSlotFile(const SlotFile& file);

// The sizes of the running game's sets: a file that holds more entries than
// a set, or texts longer than the text buffers, is refused. A file may hold
// fewer entries (a set created after the save); the caller decides.
struct SlotLimits {
  size_t windows = SIZE_MAX;
  size_t sprites = SIZE_MAX;
  size_t script_buttons = SIZE_MAX;
  size_t gauges = SIZE_MAX;
  size_t choices = 15;        // the choice records
  size_t text_bytes = 65536;  // the text buffer and `PendingLog`, NUL included
};

enum class SlotFault {
  kNone,
  kNotSaved,  // word 0 is not 1: the slot holds no game
  kDamaged,
};

struct SlotParse {
  std::optional<SlotFile> file;  // set only when the whole file is sound
  SlotFault fault = SlotFault::kNone;
  size_t fault_offset = 0;  // byte offset of the item at fault
  std::string reason;       // what is wrong there, in English
};

// Reads and checks the whole file before anything is used: tags in their
// order, counts within the limits, every text within its field and ended by
// its NUL, the cursor offset and page text within the text buffer, frames of
// known kinds with "top" first.
SlotParse ParseSlotFile(std::span<const uint8_t> bytes, const SlotLimits& limits);

// Reads save_dir/SlotFileName(slot) under the folder's lock and parses it.
// kMissing when there is no such file (or no such slot), kFailed when the
// file could not be read; with kOk, `parse` says what was found.
struct SlotRead {
  ReadStatus status = ReadStatus::kFailed;
  SlotParse parse;
};
SlotRead ReadSlotFile(const std::filesystem::path& save_dir, int slot, const SlotLimits& limits);

// What the save screen shows of a slot, read from the header without checking
// the rest, so that a damaged file still shows its time and texts: the memo
// (at most kMemoBytes - 1 bytes) and the comment (at most kName32Bytes - 1)
// up to their NULs; a file too short for a field gives what it holds of it.
struct SlotSummary {
  bool exists = false;   // the file could be read
  int64_t modified_ns = 0;  // last write, nanoseconds since 1970 (UTC)
  std::string memo;
  std::string comment;
};
SlotSummary ReadSlotSummary(const std::filesystem::path& save_dir, int slot);

// The slot's thumbnail as far as the file holds it (at most kThumbnailBytes);
// empty when there is none.
std::vector<uint8_t> ReadSlotThumbnail(const std::filesystem::path& save_dir, int slot);

// Replace the slot's file, or its thumbnail (exactly kThumbnailBytes), as a
// whole under the save folder's lock; false when that failed, the old file
// then being untouched, or for a slot outside 0 ... 100 or a thumbnail of
// another size.
bool WriteSlotFile(const std::filesystem::path& save_dir, int slot, const SlotFile& file);
bool WriteSlotThumbnail(const std::filesystem::path& save_dir, int slot, std::span<const uint8_t> bgra);

}  // namespace tul::persistence
