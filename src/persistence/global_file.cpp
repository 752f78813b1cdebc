/*
 * Converts the persistent values to and from a list of records, each a scrambled name, a kind word
 * and a number or text, and moves that list between the store and the disk. `EncodeGlobalRecords`
 * and `ReadRecord` describe the same layout and have to change together. Loading comes first in a
 * run: when it fails, the path goes into `unread_save_files`, and `SaveGlobalFile` then refuses to
 * write over it.
 */
#include "persistence/global_file.h"

#include "persistence/atomic_file.h"
#include "persistence/file_messages.h"
#include "persistence/word_stream.h"
#include "persistence/persistence_context.h"

namespace tul::persistence {
namespace {

// The zero that ends a name, scrambled like its other bytes: 0 - 0x17 wraps to 0xE9.
constexpr uint8_t kScrambledTerminator = static_cast<uint8_t>(0 - kGlobalNameScramble);

bool IsStorableKind(char kind) { return kind == '%' || kind == '!' || kind == '$'; }

// A NUL would scramble to the terminator and cut the name short when read back; the scramble byte
// itself would become a zero.
bool IsStorableName(const std::string& name) {
  return name.find('\0') == std::string::npos &&
         name.find(static_cast<char>(kGlobalNameScramble)) == std::string::npos;
}

// Works modulo 256: 'A' (0x41) becomes 0x2A, and 0x10 wraps to 0xF9. `Unscramble` adds the same
// value back.
std::string Scramble(const std::string& name) {
  std::string out;
  for (char c : name) out.push_back(static_cast<char>(static_cast<uint8_t>(c) - kGlobalNameScramble));
  out.push_back(static_cast<char>(kScrambledTerminator));
  return out;
}

std::string Unscramble(const std::string& scrambled) {
  std::string out;
  for (char c : scrambled) out.push_back(static_cast<char>(static_cast<uint8_t>(c) + kGlobalNameScramble));
  return out;
}

// One record, or nothing when the data ends inside it.
std::optional<GlobalRecord> ReadRecord(WordReader& in) {
  std::optional<std::string> name = in.PaddedBytesUntil(kScrambledTerminator);
  // Each read runs only if the one before it succeeded, so one check covers both name and kind.
  std::optional<uint32_t> kind_word = name ? in.Word() : std::nullopt;
  if (!kind_word) return std::nullopt;
  // Larger words must not be narrowed to a char: 0x125 would turn into 0x25, which is '%'.
  char kind = *kind_word < 0x80 ? static_cast<char>(*kind_word) : '\0';
  // An unknown kind is returned as '\0' with no value read, so the caller can drop the record and
  // go on after its kind word.
  GlobalRecord record{Unscramble(*name), IsStorableKind(kind) ? kind : '\0', 0, {}};
  if (record.kind == '%' || record.kind == '!') {
    std::optional<int32_t> number = in.Int();
    if (!number) return std::nullopt;
    record.number = *number;
  } else if (record.kind == '$') {
    std::optional<std::string> text = in.PaddedText();
    if (!text) return std::nullopt;
    record.text = std::move(*text);
  }
  return record;
}

std::filesystem::path GlobalFilePath(const PersistenceContext& engine) { return engine.config.save_dir / kGlobalFileName; }

}  // namespace

std::vector<uint8_t> EncodeGlobalRecords(std::span<const GlobalRecord> records) {
  WordWriter out;
  for (const GlobalRecord& r : records) {
    if (!IsStorableKind(r.kind) || !IsStorableName(r.name)) continue;
    out.PaddedBytes(Scramble(r.name));
    out.Word(static_cast<uint8_t>(r.kind));
    if (r.kind == '$') {
      out.PaddedText(r.text);
    } else {
      // '%' and '!' share this branch, since `number` already holds a float as its bits.
      out.Int(r.number);
    }
  }
  out.Word(kGlobalEndTag);
  return std::move(out.Bytes());
}

std::vector<GlobalRecord> DecodeGlobalRecords(std::span<const uint8_t> data) {
  std::vector<GlobalRecord> records;
  WordReader in(data);
  // A record cannot be mistaken for the end tag: the tag has zeros after 'R', 'F', while a
  // scrambled name holds no zero and has its 0xE9 before any padding.
  while (!in.AtEnd() && in.PeekWord() != kGlobalEndTag) {
    std::optional<GlobalRecord> record = ReadRecord(in);
    if (!record) break;
    if (IsStorableKind(record->kind)) records.push_back(std::move(*record));
  }
  return records;
}

void LoadGlobalFile(PersistenceContext& engine, std::vector<GlobalRecord>& store) {
  FileRead file = ReadWholeFile(GlobalFilePath(engine), kGlobalFileMaxBytes, platform::Oversize::kRefuse);
  switch (file.status) {
    case ReadStatus::kOk:
      // The only path that changes `store`.
      store = DecodeGlobalRecords(file.bytes);
      return;
    case ReadStatus::kMissing:
      // The path is not marked as unread here, so even if creating the file fails, later saves
      // still try to write it.
      if (!ReplaceFile(GlobalFilePath(engine), EncodeGlobalRecords({}))) {
        ShowLoadFailure(engine, "グローバル変数のロードに失敗しました。");
      }
      return;
    case ReadStatus::kFailed:
      // Keeps `SaveGlobalFile` from replacing data that this run never saw.
      engine.unread_save_files.Add(GlobalFilePath(engine));
      ShowLoadFailure(engine, "グローバル変数のロードに失敗しました。");
      return;
  }
}

bool SaveGlobalFile(PersistenceContext& engine, std::span<const GlobalRecord> store) {
  // Reported at start-up; the stored values outlive this run.
  if (engine.unread_save_files.Holds(GlobalFilePath(engine))) return false;
  std::vector<uint8_t> bytes = EncodeGlobalRecords(store);
  // The size is checked before the file is touched. A larger file would be refused by the next
  // load, which would then block saving as well.
  if (bytes.size() <= kGlobalFileMaxBytes && ReplaceFile(GlobalFilePath(engine), bytes)) return true;
  ShowSaveFailure(engine, "グローバル変数のセーブに失敗しました。");
  return false;
}

}  // namespace tul::persistence
