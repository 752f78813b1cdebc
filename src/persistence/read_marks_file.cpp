/*
 * Keeps the read marks as a flat list of key, kind word and line number, closed by a zero word.
 * Loading replaces the caller's list when the file can be read, and each save writes the whole
 * list anew. A failed load records the path in `unread_save_files`, which makes `SaveReadMarks`
 * leave the file alone for the rest of the run.
 */
#include "persistence/read_marks_file.h"

#include "persistence/atomic_file.h"
#include "persistence/file_messages.h"
#include "persistence/word_stream.h"
#include "persistence/persistence_context.h"

namespace tul::persistence {
namespace {

// Written with each mark to fill its place in the record; `DecodeReadMarks` reads the word without
// checking it.
constexpr uint32_t kIntegerKind = '%';

std::filesystem::path ReadMarksPath(const PersistenceContext& engine) { return engine.config.save_dir / kReadMarksFileName; }

}  // namespace

// Joins the parts with commas, the 2 extra bytes reserved: "a", "b" and "c" give "a,b,c".
std::string ReadMarkKey(std::string_view file, std::string_view section, std::string_view marker) {
  std::string key;
  key.reserve(file.size() + section.size() + marker.size() + 2);
  key.append(file).append(",").append(section).append(",").append(marker);
  return key;
}

std::vector<uint8_t> EncodeReadMarks(std::span<const ReadMarkRecord> marks) {
  WordWriter out;
  for (const ReadMarkRecord& mark : marks) {
    std::string_view key(mark.key);
    // A key that is empty or begins with a NUL is stored as empty text, which a reader could take
    // for the zero word that ends the list.
    if (key.empty() || key.front() == '\0') continue;
    out.PaddedText(key);
    out.Word(kIntegerKind);
    out.Int(mark.line);
  }
  out.Word(0);
  return std::move(out.Bytes());
}

std::vector<ReadMarkRecord> DecodeReadMarks(std::span<const uint8_t> data) {
  std::vector<ReadMarkRecord> marks;
  WordReader in(data);
  // The zero word and data too short for another word both stop the loop, so the empty file that
  // `LoadReadMarks` creates decodes to no marks.
  while (in.PeekWord().value_or(0) != 0) {
    std::optional<std::string> key = in.PaddedText();
    std::optional<uint32_t> kind = key ? in.Word() : std::nullopt;  // passed over
    std::optional<int32_t> line = kind ? in.Int() : std::nullopt;
    // A record cut off by the end of the data is dropped; the whole ones before it are kept.
    if (!line) break;
    // A first word that is not zero can still begin with a NUL. Such a record is consumed, to stay
    // in step, but adds no mark.
    if (!key->empty()) marks.push_back({std::move(*key), *line});
  }
  return marks;
}

void LoadReadMarks(PersistenceContext& engine, std::vector<ReadMarkRecord>& marks) {
  FileRead file = ReadWholeFile(ReadMarksPath(engine), kReadMarksFileMaxBytes, platform::Oversize::kRefuse);
  switch (file.status) {
    case ReadStatus::kOk:
      marks = DecodeReadMarks(file.bytes);
      return;
    case ReadStatus::kMissing:
      // A missing file is an empty list; creating it is a courtesy, and a
      // failure here is reported when the marks are first saved.
      ReplaceFile(ReadMarksPath(engine), {});
      return;
    case ReadStatus::kFailed:
      // Without this the next save would replace marks that were never loaded.
      engine.unread_save_files.Add(ReadMarksPath(engine));
      ShowLoadFailure(engine, "既読情報のロードに失敗しました。");
      return;
  }
}

bool SaveReadMarks(PersistenceContext& engine, std::span<const ReadMarkRecord> marks) {
  // Reported at start-up; the stored marks outlive this run.
  if (engine.unread_save_files.Holds(ReadMarksPath(engine))) return false;
  std::vector<uint8_t> bytes = EncodeReadMarks(marks);
  // An oversized list fails before anything is written, so the file on disk stays one that
  // `LoadReadMarks` accepts.
  if (bytes.size() <= kReadMarksFileMaxBytes && ReplaceFile(ReadMarksPath(engine), bytes)) return true;
  ShowSaveFailure(engine, "既読情報のセーブに失敗しました。");
  return false;
}

}  // namespace tul::persistence
