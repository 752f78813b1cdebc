/*
 * Turns the player's settings into a word record and back, driven by two tables that pair word
 * positions with accepted ranges and an accessor. Encoding and decoding walk the same tables, so
 * the layouts agree. The face name between them varies in length, so the second table is addressed
 * from the word after its padding. Loading fills engine.settings or creates the file; a failed
 * read is noted in engine.unread_save_files, which a later save consults before replacing
 * anything.
 */
#include "persistence/system_file.h"

#include <limits>
#include <optional>
#include <string>

#include "persistence/atomic_file.h"
#include "persistence/file_messages.h"
#include "persistence/word_stream.h"
#include "base/little_endian.h"
#include "platform/text_codec.h"
#include "persistence/persistence_context.h"

namespace tul::persistence {
namespace {

using Settings = SystemSettings;
using FieldRef = int& (*)(Settings&, int);

// One stored value, or `count` consecutive ones, with the range the engine
// accepts for it.
struct Field {
  // Relative to the base passed to EncodeFields or DecodeFields, not to the start of the record.
  size_t word;
  int count;
  // Both ends are accepted. Checked only when decoding; encoding writes the value as it stands.
  int lo, hi;
  // Gives a reference, so one table entry serves both reading and writing the setting.
  FieldRef at;
};

// Ignores the index, so a field using this accessor must have a count of 1.
template <int Settings::*kMember>
int& Member(Settings& s, int) {
  return s.*kMember;
}

// For settings reached by number: element i is setting kFirst + i, so a run of values needs
// consecutive numbers.
template <int kFirst>
int& Table(Settings& s, int i) {
  return s[kFirst + i];
}

int& VoiceCharAttenuation(Settings& s, int i) { return s.voice_char_attenuation.at(static_cast<size_t>(i)); }

// As an upper bound it leaves only the lower one in force: with lo 0, just negative values are
// refused.
constexpr int kAny = std::numeric_limits<int>::max();

// Words 0 to 10, before the face name.
constexpr Field kHeadFields[] = {
    {0, 1, 0, 2, Member<&Settings::screen_mode>},
    {1, 1, 0, 1, Member<&Settings::bgm_enabled>},
    {2, 1, 0, 1, Member<&Settings::voice_enabled>},
    {3, 1, 0, 1, Member<&Settings::se_enabled>},
    {4, 1, 0, 1, Member<&Settings::effect_skip>},
    {5, 1, 0, 100, Member<&Settings::bgm_attenuation>},
    {6, 1, 0, 100, Member<&Settings::voice_attenuation>},
    {7, 1, 0, 100, Member<&Settings::se_attenuation>},
    {8, 1, 0, kAny, Table<kSetTextSpeed>},  // above 3: text at once
    {9, 1, 0, 1, Member<&Settings::anti_aliased_text>},
    {10, 1, 0, 1, Member<&Settings::skip_read_only>},
};

constexpr size_t kFaceWord = 11;

// Words counted from the one after the face name.
constexpr Field kTailFields[] = {
    {0, 1, 8, 96, Member<&Settings::font_height>},
    {1, 1, 0, 1, Member<&Settings::fade_enabled>},
    {2, 1, 0, 1, Member<&Settings::voice_ducking>},
    {3, 1, 0, 1, Member<&Settings::voice_stop_on_advance>},
    {4, 1, 0, 3, Table<kSetVoiceGroups>},
    {5, 1, 0, 1, Table<kSetAutoAdvance>},
    {6, 1, 0, 60000, Table<kSetAutoMsPerChar>},
    {7, 1, 0, 3600, Table<kSetAutoExtraSeconds>},
    {8, 1, 0, 3600, Table<kSetAutoMinSeconds>},
    {9, 1, 0, 1, Table<kSetAutoNoWait>},
    {10, 1, 0, 100, Table<kSetWindowOpacity>},
    {11, 1, 0, 1, Table<kSetMouseGlide>},
    {12, 1, 0, 1, Table<kSetAdultContent>},
    {13, kSpeakerGroups, 0, 100, VoiceCharAttenuation},
    {141, kSpeakerGroups, 0, 1, Table<kSetVoiceSwitchFirst>},
};

// At most kFontFaceMaxBytes bytes of the name, never splitting a character.
std::string CutFaceName(std::string_view name) {
  // An embedded NUL would end the stored text early, so the name ends there before its bytes are
  // counted.
  name = name.substr(0, name.find('\0'));
  size_t keep = 0;
  while (keep < name.size()) {
    size_t width = platform::IsSjisLead(static_cast<unsigned char>(name[keep])) ? 2 : 1;
    // A two-byte character that would begin on the last allowed byte is dropped whole, and so is a
    // lead byte with nothing after it.
    if (keep + width > name.size() || keep + width > static_cast<size_t>(kFontFaceMaxBytes)) break;
    keep += width;
  }
  return std::string(name.substr(0, keep));
}

void PutWord(std::vector<uint8_t>& record, size_t word, int value) {
  auto v = static_cast<uint32_t>(value);
  // Low byte first. The unsigned copy gives negative values a plain bit pattern (-1 becomes four
  // 0xFF bytes), and at() throws for a word beyond the record.
  for (size_t i = 0; i < 4; ++i) record.at(word * 4 + i) = static_cast<uint8_t>(v >> (8 * i));
}

std::optional<int> GetWord(std::span<const uint8_t> data, size_t word) {
  // A word counts only when all four bytes are there: 10 bytes of data hold words 0 and 1, while
  // word 2 would need 12.
  if ((word + 1) * 4 > data.size()) return std::nullopt;
  const uint8_t* p = data.data() + word * 4;
  return ReadI32(p);
}

void EncodeFields(std::span<const Field> fields, size_t base, Settings& settings, std::vector<uint8_t>& record) {
  for (const Field& f : fields) {
    for (int i = 0; i < f.count; ++i) PutWord(record, base + f.word + static_cast<size_t>(i), f.at(settings, i));
  }
}

// `data` empty: every field takes its default.
void DecodeFields(std::span<const Field> fields, size_t base, std::span<const uint8_t> data, Settings& defaults,
                  Settings& settings) {
  for (const Field& f : fields) {
    for (int i = 0; i < f.count; ++i) {
      std::optional<int> v = GetWord(data, base + f.word + static_cast<size_t>(i));
      // The default is taken per element, so one bad value in a run leaves its neighbours as
      // stored. For a range of 0 to 100, a stored 101 is replaced and 100 is kept.
      f.at(settings, i) = v && *v >= f.lo && *v <= f.hi ? *v : f.at(defaults, i);
    }
  }
}

Settings CreationDefaults() {
  Settings s;
  LoadDefaults(s);
  return s;
}

std::filesystem::path SystemFilePath(const PersistenceContext& engine) { return engine.config.save_dir / kSystemFileName; }

}  // namespace

std::vector<uint8_t> EncodeSystemRecord(const SystemSettings& settings) {
  // The accessors need a mutable object, hence the copy.
  Settings s = settings;
  std::vector<uint8_t> record(kSystemRecordBytes, 0);
  EncodeFields(kHeadFields, 0, s, record);

  WordWriter face;
  face.PaddedText(CutFaceName(s.font_face));
  std::copy(face.Bytes().begin(), face.Bytes().end(), record.begin() + kFaceWord * 4);

  // A 9-byte name takes 9 / 4 + 1 = 3 words, so the tail starts at word 14. Words after the tail
  // keep the zeros the record was created with.
  EncodeFields(kTailFields, kFaceWord + face.Bytes().size() / 4, s, record);
  return record;
}

void DecodeSystemRecord(std::span<const uint8_t> data, SystemSettings& settings) {
  // Bytes beyond the record are dropped first, so the search for the face name's NUL cannot run
  // into them either.
  data = data.subspan(0, std::min(data.size(), kSystemRecordBytes));
  Settings defaults = CreationDefaults();
  DecodeFields(kHeadFields, 0, data, defaults, settings);

  // Without the face name's NUL the later fields cannot be found.
  WordReader reader(data.size() > kFaceWord * 4 ? data.subspan(kFaceWord * 4) : std::span<const uint8_t>{});
  std::optional<std::string> face = reader.PaddedText();
  std::string cut = face ? CutFaceName(*face) : std::string();
  settings.font_face = cut.empty() ? defaults.font_face : cut;

  std::span<const uint8_t> tail_data = face ? data : std::span<const uint8_t>{};
  // Uses the length as stored, not the cut one: an overlong name still occupies all its words in
  // the file.
  size_t tail_base = kFaceWord + (face ? PaddedTextWords(face->size()) : 0);
  DecodeFields(kTailFields, tail_base, tail_data, defaults, settings);
  settings.font_cell_width = settings.font_height;
}

void LoadSystemFile(PersistenceContext& engine) {
  // A longer file is read up to the record; the writer always writes it whole.
  FileRead file = ReadWholeFile(SystemFilePath(engine), kSystemRecordBytes, platform::Oversize::kReadPrefix);
  switch (file.status) {
    // Decoding cannot fail as a whole, so a short or damaged file gives no message, just defaults
    // where needed.
    case ReadStatus::kOk:
      DecodeSystemRecord(file.bytes, engine.settings);
      return;
    case ReadStatus::kMissing:
      // The defaults apply even when the file cannot be created: a first start
      // must not run with every setting at zero.
      LoadDefaults(engine.settings);
      if (!ReplaceFile(SystemFilePath(engine), EncodeSystemRecord(engine.settings))) {
        ShowLoadFailure(engine, "システム情報のロードに失敗しました。");
      }
      return;
    case ReadStatus::kFailed:
      // Makes SaveSystemFile leave this file alone at shutdown.
      engine.unread_save_files.Add(SystemFilePath(engine));
      ShowLoadFailure(engine, "システム情報のロードに失敗しました。");
      return;
  }
}

bool SaveSystemFile(PersistenceContext& engine) {
  // Reported at start-up; the player's stored settings outlive this run.
  if (engine.unread_save_files.Holds(SystemFilePath(engine))) return false;
  if (ReplaceFile(SystemFilePath(engine), EncodeSystemRecord(engine.settings))) return true;
  ShowSaveFailure(engine, "システム情報のセーブに失敗しました。");
  return false;
}

}  // namespace tul::persistence
