#include "resources/picture_loader.h"

#include "platform/file_bytes.h"

#include <algorithm>
#include <array>
#include <string>
#include <system_error>

#include "platform/game_files.h"
#include "platform/text_codec.h"
#include "resources/archive.h"
#include "resources/huffman.h"
#include "resources/resource_context.h"
#include "platform/show_message.h"

namespace tul {
namespace {

// The name or path at fault is appended to this text; the ones below are shown alone.
constexpr char kBadPictureName[] = "不正なグラフィック指定：";
constexpr char kNameWndSurfaceFailed[] = "NameWnd Surface の作成に失敗しました。";
constexpr char kNameWndReadFailed[] = "名前ウインドウデータの読み込みに失敗しました。";
constexpr char kCellSurfaceFailed[] = "セル Surface の作成に失敗しました。";
constexpr char kCellReadFailed[] = "セルＢＭＰデータの読み込みに失敗しました。";
constexpr char kExportCreateFailed[] = "出力ＢＭＰファイルの生成に失敗しました。";
constexpr char kExportWriteFailed[] = "出力ＢＭＰファイルの書き込みに失敗しました。";

constexpr char kNameWindowFile[] = "namewnd1.abm";
constexpr char kMessageCellFile[] = "msgcell1.bmp";
constexpr char kNameCellFile[] = "namecell1.bmp";

// Captions and texts are written here in UTF-8; `detail` is already Shift-JIS.
void Show(ResourceContext& engine, Caption caption, const char* text, std::string_view detail = {}) {
  const std::string message = Sjis(text) + std::string(detail);
  engine.diagnostics->Report(Sjis(CaptionText(caption)), message, 0);
  ShowBox(engine.host, caption, message);
}

void ShowBadPicture(ResourceContext& engine, Caption caption, std::string_view what) {
  Show(engine, caption, kBadPictureName, what);
}

// kAbsent alone lets a search go on; a file that exists but cannot be used ends it.
enum class Read { kAbsent, kOk, kUnreadable, kTooLarge };

struct Loose {
  Read result = Read::kAbsent;
  std::filesystem::path path;
};

// Reads GRP\NAME (any letter case) whole, refusing files above `limit` bytes.
Loose ReadLoose(ResourceContext& engine, std::string_view name, size_t limit, std::vector<uint8_t>& out) {
  Loose r;
  auto path = engine.files.Find(std::string("GRP\\") + std::string(name));
  std::error_code ec;
  if (!path || !std::filesystem::is_regular_file(*path, ec)) return r;
  r.path = *path;
  // On failure file_size gives the largest uintmax_t, so `ec` has to be tested before the limit,
  // or an unreadable file would count as too large.
  uintmax_t size = std::filesystem::file_size(*path, ec);
  if (ec) {
    r.result = Read::kUnreadable;
    return r;
  }
  if (size > limit) {
    r.result = Read::kTooLarge;
    return r;
  }
  auto bytes = platform::ReadFileBytes(*path, limit);
  r.result = bytes ? Read::kOk : Read::kUnreadable;
  if (bytes) out = std::move(*bytes);
  return r;
}

Read ReadArchived(CArc* archive, std::string_view name, size_t limit, std::vector<uint8_t>& out) {
  if (archive == nullptr) return Read::kAbsent;
  int64_t size = archive->SizeOf(name);
  // Tested before the cast: a negative size would turn into a huge unsigned one and be taken for a
  // file that is too large.
  if (size < 0) return Read::kAbsent;
  if (static_cast<uint64_t>(size) > limit) return Read::kTooLarge;
  return archive->ReadEntry(name, out) ? Read::kOk : Read::kUnreadable;
}

bool EndsWithCmp(std::string_view name) {
  // The length test keeps size() - 4 from wrapping for short names; folding lets .CMP match too.
  return name.size() >= 4 && platform::FoldAscii(name.substr(name.size() - 4)) == ".cmp";
}

size_t LimitFor(std::string_view name) {
  return EndsWithCmp(name) ? kCompressedWorkBufferSize : kPictureWorkBufferSize;
}

std::optional<std::vector<uint8_t>> Expand(std::vector<uint8_t> bytes, bool compressed) {
  if (!compressed) return bytes;
  return HuffmanDecode(bytes.data(), bytes.size(), kPictureWorkBufferSize);
}

// The outcome of a candidate search.
struct Found {
  enum Kind { kNone, kFile, kUnreadable, kInvalid } kind = kNone;
  std::vector<uint8_t> bytes;
  std::string name;             // the candidate that was found
  std::filesystem::path path;   // a loose file's path
};

// Loose files for every candidate first, then the archive for every candidate.
Found FindPicture(ResourceContext& engine, const std::vector<std::string>& candidates, CArc* archive) {
  Found f;
  // The order means that a loose NAME.bmp wins over an archived NAME.abm, although .abm is tried
  // first.
  for (const auto& name : candidates) {
    Loose r = ReadLoose(engine, name, LimitFor(name), f.bytes);
    if (r.result == Read::kAbsent) continue;
    f.name = name;
    f.path = r.path;
    f.kind = r.result == Read::kOk ? Found::kFile
             : r.result == Read::kTooLarge ? Found::kInvalid : Found::kUnreadable;
    return f;
  }
  for (const auto& name : candidates) {
    Read r = ReadArchived(archive, name, LimitFor(name), f.bytes);
    if (r == Read::kAbsent) continue;
    f.name = name;
    // Archive failures become kInvalid, not kUnreadable, because there is no file path to show for
    // them.
    f.kind = r == Read::kOk ? Found::kFile : Found::kInvalid;
    return f;
  }
  return f;
}

std::vector<std::string> Candidates(std::string_view name, std::initializer_list<const char*> exts) {
  std::vector<std::string> out;
  // Any dot in the name switches the extensions off: bg01 gives bg01.abm, bg01.bmp and bg01.cmp,
  // while bg01.bmp is returned as it is, once per extension, and the repeats change nothing.
  bool dotted = name.find('.') != std::string_view::npos;
  for (const char* ext : exts) out.push_back(dotted ? std::string(name) : std::string(name) + ext);
  return out;
}

// Whether the header's picture fits `bounds` (a file without a readable
// header is left to the decoder to refuse).
bool WithinBounds(const std::vector<uint8_t>& bytes, const PictureBounds& bounds) {
  auto h = ReadPictureHeader(bytes.data(), bytes.size());
  if (!h) return true;
  // Every encoding is counted at 4 bytes per pixel, with at least one frame: a single 1280 x 720
  // picture comes to 3686400 bytes. The 64-bit factors keep the product from overflowing int.
  const uint64_t bytes_needed = uint64_t{4} * static_cast<uint64_t>(h->width) * static_cast<uint64_t>(h->height) *
                                static_cast<uint64_t>(std::max(1, h->frames));
  return h->width <= bounds.max_width && h->height <= bounds.max_height && bytes_needed <= bounds.max_bytes;
}

// Shows the message of a failed search; true when the search found a file.
bool Report(ResourceContext& engine, const Found& f, std::string_view name) {
  switch (f.kind) {
    case Found::kFile:
      return true;
    case Found::kUnreadable:
      ShowBadPicture(engine, Caption::kFileRead, platform::Utf8ToCp932(f.path.string()));
      return false;
    case Found::kNone:
    case Found::kInvalid:
      ShowBadPicture(engine, Caption::kFileOpen, name);
      return false;
  }
  return false;
}

}  // namespace

bool LoadPicture(ResourceContext& engine, PictureRecord& record, std::string_view name, int slot_kind,
                 CArc* archive, bool expand_indexed, const PictureBounds& bounds) {
  if (name.empty() || name.size() > kMaxPictureName) {
    ShowBadPicture(engine, Caption::kFileOpen, name);
    return false;
  }
  Found f = FindPicture(engine, Candidates(name, {".abm", ".bmp", ".cmp"}), archive);
  if (!Report(engine, f, name)) return false;
  // Whether to expand depends on the candidate found, not on the name asked for: bg01 may have
  // been found as bg01.cmp.
  auto bytes = Expand(std::move(f.bytes), EndsWithCmp(f.name));
  if (!bytes || !WithinBounds(*bytes, bounds) ||
      !DecodePictureInto(record, bytes->data(), bytes->size(), slot_kind == kSlotMask, expand_indexed)) {
    ShowBadPicture(engine, Caption::kFileOpen, name);
    return false;
  }
  // Reached only after a successful decode, so a failed load leaves the old name and colour with
  // the old picture.
  record.name = std::string(name);
  record.red = record.green = record.blue = 0;
  return true;
}

namespace {

// ReadPictureFile's search: loose grp\NAME, the archive's NAME, and with
// `cmp_fallback` the archive's NAME with its extension replaced by .cmp.
std::optional<std::vector<uint8_t>> ReadGrpFile(ResourceContext& engine, std::string_view name, bool cmp_fallback) {
  std::vector<uint8_t> bytes;
  Loose loose = ReadLoose(engine, name, kPictureWorkBufferSize, bytes);
  // Any loose file ends the search, even an empty or unreadable one; the archive's copy does not
  // stand in for it.
  if (loose.result != Read::kAbsent) {
    if (loose.result != Read::kOk || bytes.empty()) return std::nullopt;
    return bytes;
  }
  CArc* archive = engine.archives.graphics;
  Read r = ReadArchived(archive, name, kPictureWorkBufferSize, bytes);
  if (r != Read::kAbsent) {
    if (r != Read::kOk || bytes.empty()) return std::nullopt;
    return bytes;
  }
  if (!cmp_fallback) return std::nullopt;
  // msgcell1.bmp becomes msgcell1.cmp. Without a dot rfind gives npos, so the whole name is kept
  // and .cmp is added.
  std::string cmp(name.substr(0, name.rfind('.')));
  cmp += ".cmp";
  if (ReadArchived(archive, cmp, kCompressedWorkBufferSize, bytes) != Read::kOk || bytes.empty()) return std::nullopt;
  // Only this fallback expands; a .cmp file asked for by its own name comes back still compressed.
  return Expand(std::move(bytes), true);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadPictureFile(ResourceContext& engine, std::string_view name) {
  return ReadGrpFile(engine, name, true);
}

std::optional<std::vector<uint8_t>> ReadAbmFile(ResourceContext& engine, std::string_view base_name) {
  return ReadGrpFile(engine, std::string(base_name) + ".abm", false);
}

void ShowBadPictureMessage(ResourceContext& engine, std::string_view name) {
  ShowBadPicture(engine, Caption::kFileOpen, name);
}

bool LoadPictureToBuffer(ResourceContext& engine, std::string_view name, CBuffer& buffer) {
  auto bytes = ReadPictureFile(engine, name);
  return bytes && ConvertPictureToBuffer(bytes->data(), bytes->size(), buffer);
}

namespace {

// Compares names with ASCII case folded, since a plain existence test would miss BG01.BMP for
// bg01.bmp where file names are case-sensitive. A folder that cannot be opened for listing gives
// false.
bool AnySpellingExists(const std::filesystem::path& dir, const std::string& name) {
  const std::string folded = platform::FoldAscii(name);
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (platform::FoldAscii(entry.path().filename().string()) == folded) return true;
  }
  return false;
}

}  // namespace

// Writes the bytes as found, without decoding them. .cmp is not among the extensions tried, so a
// bare name does not yield a compressed file.
bool ExportPicture(ResourceContext& engine, std::string_view name) {
  Found f = FindPicture(engine, Candidates(name, {".abm", ".bmp"}), engine.archives.graphics);
  if (!Report(engine, f, name)) return false;
  auto parts = platform::GameFiles::SplitName(f.name);
  if (!parts || parts->empty()) {
    ShowBadPicture(engine, Caption::kFileOpen, name);
    return false;
  }
  std::filesystem::path dir = engine.config.save_dir / "bmp";
  // Only the last part of the name is used, so the copy lies directly in bmp even when the name
  // contains folders.
  std::filesystem::path target = dir / parts->back();
  std::error_code ec;
  // create_directories also gives false when the folder already exists, so only `ec` tells a
  // failure.
  if (!std::filesystem::create_directories(dir, ec) && ec) {
    Show(engine, Caption::kSaveFailure, kExportCreateFailed);
    return false;
  }
  // Copied once: a file of that name in any letter case is the earlier copy.
  if (AnySpellingExists(dir, parts->back())) return true;
  // A plain file of the player's: no folder lock, so no lock file is left in bmp/.
  if (!platform::WriteFileAtomically(target, f.bytes)) {
    Show(engine, Caption::kSaveFailure, kExportWriteFailed);
    return false;
  }
  return true;
}

namespace {

// Makes a zero-filled buffer of the picture's size; false when the header is bad
// (`bad_file`) or the buffer cannot be made.
enum class Prepare { kOk, kBadFile, kNoBuffer };
Prepare PrepareStartup(ResourceContext& engine, const std::vector<uint8_t>& bytes, StartupPicture& pic) {
  auto h = ReadPictureHeader(bytes.data(), bytes.size());
  if (!h) return Prepare::kBadFile;
  std::copy(bytes.begin(), bytes.begin() + kPictureHeaderSize, pic.headers.begin());
  // The buffer gets exactly the picture's size because DecodeAlphaRun refuses any other.
  return pic.buffer.Create(kBufferHeap, h->width, h->height, &engine.use_mmx) == 0 ? Prepare::kOk
                                                                                   : Prepare::kNoBuffer;
}

template <typename DecodeFn>
void LoadStartup(ResourceContext& engine, std::optional<std::vector<uint8_t>> bytes, StartupPicture& pic,
                 const char* surface_failed, const char* read_failed, DecodeFn decode) {
  // A missing file is handled like a bad one: both give `read_failed`, and only a buffer that
  // could not be made gives `surface_failed`.
  Prepare p = bytes ? PrepareStartup(engine, *bytes, pic) : Prepare::kBadFile;
  if (p == Prepare::kOk && decode(*bytes, pic.buffer)) return;
  // Covers a decode that failed after the buffer was made, so no blank or partly filled picture
  // stays behind.
  pic.buffer.Release();
  Show(engine, Caption::kSurface, p == Prepare::kNoBuffer ? surface_failed : read_failed);
}

}  // namespace

const std::array<std::string_view, 3> kStartupPictureNames = {kNameWindowFile, kMessageCellFile, kNameCellFile};

// Tests only that the file is there, loose or in the archive; it may still turn out unreadable.
// The .cmp fallback of ReadPictureFile is not considered.
bool GraphicsFileProvided(ResourceContext& engine, std::string_view file_name) {
  auto path = engine.files.Find(std::string("GRP\\") + std::string(file_name));
  std::error_code ec;
  if (path && std::filesystem::is_regular_file(*path, ec)) return true;
  CArc* archive = engine.archives.graphics;
  return archive && archive->SizeOf(file_name) >= 0;
}

bool PictureProvided(ResourceContext& engine, std::string_view name, bool mask) {
  if (name.empty() || name.size() > kMaxPictureName) return false;
  // The second list has to match the one in LoadPicture, or the answer differs from what a load
  // would find. A mask name without a dot is looked for as .msk only.
  const std::vector<std::string> candidates =
      mask ? Candidates(name, {".msk"}) : Candidates(name, {".abm", ".bmp", ".cmp"});
  for (const std::string& candidate : candidates) {
    if (GraphicsFileProvided(engine, candidate)) return true;
  }
  return false;
}

void LoadStartupPictures(ResourceContext& engine, StartupPictures& out) {
  auto alpha_run = [](const std::vector<uint8_t>& b, CBuffer& buf) { return DecodeAlphaRun(b.data(), b.size(), buf); };
  auto convert = [](const std::vector<uint8_t>& b, CBuffer& buf) { return ConvertPictureToBuffer(b.data(), b.size(), buf); };
  // The name window must be an alpha-run .abm and has no .cmp fallback; the two cell pictures are
  // 8-bit or 24-bit and may come from a .cmp in the archive. Each is loaded on its own, so one
  // failed picture does not stop the others.
  LoadStartup(engine, ReadGrpFile(engine, kNameWindowFile, false), out.name_window, kNameWndSurfaceFailed,
              kNameWndReadFailed, alpha_run);
  LoadStartup(engine, ReadPictureFile(engine, kMessageCellFile), out.message_cell, kCellSurfaceFailed,
              kCellReadFailed, convert);
  LoadStartup(engine, ReadPictureFile(engine, kNameCellFile), out.name_cell, kCellSurfaceFailed,
              kCellReadFailed, convert);
}

}  // namespace tul
