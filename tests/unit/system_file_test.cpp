/*
 * Pins down how SystemSettings turn into a fixed-size record of little-endian words and back, and
 * how an engine loads and saves that record as a file. The record tests encode settings, cut or
 * patch the bytes, decode them and compare the outcome with Defaults() or Changed(), mostly
 * through Stored(), which flattens the settings into one list. Word positions matter throughout:
 * 11 words come first, then the font face name with its NUL, padded to whole words, so what
 * follows the name moves with its length. The later tests put an engine on a save folder, and the
 * last one starts the program itself.
 */
#include "persistence/system_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "persistence/global_file.h"
#include "persistence/read_marks_file.h"
#include "persistence_fixture.h"
#include "base/speakers.h"

namespace tul::persistence {
namespace {

using test::Bytes;

// Packs each word low byte first, whatever the byte order of the host: 0x00434241 becomes 41 42 43
// 00. The expected bytes are built here and not by the encoder, so a wrong byte order in the
// encoder shows.
std::vector<uint8_t> Words(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(w >> (8 * i)));
  }
  return out;
}

// Takes a word index, not a byte offset: word 11 starts at byte 44. The bytes are taken from the
// highest down, so each shift makes room for the next lower one. at() throws past the end, so a
// record that is too short fails the test.
uint32_t WordAt(const std::vector<uint8_t>& bytes, size_t word) {
  uint32_t w = 0;
  for (int i = 3; i >= 0; --i) w = w << 8 | bytes.at(word * 4 + static_cast<size_t>(i));
  return w;
}

SystemSettings Defaults() {
  SystemSettings s;
  LoadDefaults(s);
  return s;
}

// The stored settings in the order of the file's words (the face name apart).
std::vector<int> Stored(const SystemSettings& s) {
  // These 24 values are the 11 words before the face name and the 13 after it. With the
  // attenuations and switches of 128 speaker groups the list has 280 entries. An index here is not
  // a word number, because the words of the name lie between entries 10 and 11.
  std::vector<int> v = {s.screen_mode,       s.bgm_enabled,    s.voice_enabled,     s.se_enabled,
                        s.effect_skip,       s.bgm_attenuation, s.voice_attenuation, s.se_attenuation,
                        s[kSetTextSpeed],    s.anti_aliased_text, s.skip_read_only,
                        s.font_height,       s.fade_enabled,   s.voice_ducking,     s.voice_stop_on_advance,
                        s[kSetVoiceGroups],  s[kSetAutoAdvance], s[kSetAutoMsPerChar], s[kSetAutoExtraSeconds],
                        s[kSetAutoMinSeconds], s[kSetAutoNoWait], s[kSetWindowOpacity], s[kSetMouseGlide],
                        s[kSetAdultContent]};
  v.insert(v.end(), s.voice_char_attenuation.begin(), s.voice_char_attenuation.end());
  for (int i = 0; i < kSpeakerGroups; ++i) v.push_back(s[kSetVoiceSwitchFirst + i]);
  return v;
}

// Every stored setting away from its default.
SystemSettings Changed() {
  SystemSettings s = Defaults();
  s.screen_mode = 2;
  s.bgm_enabled = s.voice_enabled = s.se_enabled = 0;
  s.effect_skip = 1;
  s.bgm_attenuation = 11;
  s.voice_attenuation = 12;
  s.se_attenuation = 13;
  s[kSetTextSpeed] = 4;
  s.anti_aliased_text = 0;
  s.skip_read_only = 0;
  // Nine letters and the NUL make 10 bytes, so the name takes 3 words and the font height lands in
  // word 14. Tests that patch encoded copies of these settings count on that length.
  s.font_face = "IPAGothic";
  s.font_height = 24;
  s.fade_enabled = 0;
  s.voice_ducking = 1;
  s.voice_stop_on_advance = 1;
  s[kSetVoiceGroups] = 1;
  s[kSetAutoAdvance] = 1;
  s[kSetAutoMsPerChar] = 120;
  s[kSetAutoExtraSeconds] = 2;
  s[kSetAutoMinSeconds] = 3;
  s[kSetAutoNoWait] = 1;
  s[kSetWindowOpacity] = 55;
  s[kSetMouseGlide] = 1;
  s[kSetAdultContent] = 0;
  for (int i = 0; i < kSpeakerGroups; ++i) {
    // The remainder keeps each attenuation within 0 to 100 while neighbours still differ, so a
    // shift by one word shows: group 14 gets 98, and group 15 gets 105 % 101 = 4.
    s.voice_char_attenuation[static_cast<size_t>(i)] = (i * 7) % 101;
    s[i] = i % 2;
  }
  return s;
}

TEST(SystemRecordTest, DefaultsRecordHoldsTheCreationValues) {
  std::vector<uint8_t> record = EncodeSystemRecord(Defaults());
  // The 28 words up to the speaker blocks are written out as numbers and not taken from
  // Defaults(), so a changed default shows here as well as a moved field.
  std::vector<uint32_t> words = {0, 1, 1, 1, 0, 60, 5, 43, 3, 1, 1};
  // "ＭＳ ゴシック": 13 bytes, 4 words.
  for (uint32_t w : {0x72826c82u, 0x83538320u, 0x83628356u, 0x0000004eu}) words.push_back(w);
  for (uint32_t w : {20, 1, 0, 0, 3, 0, 50, 1, 0, 0, 70, 0, 1}) words.push_back(w);
  for (int g = 0; g < kSpeakerGroups; ++g) words.push_back(static_cast<uint32_t>(DefaultSpeakerAttenuation(g)));
  for (int g = 0; g < kSpeakerGroups; ++g) words.push_back(1);
  // 11 words, 4 for the name, 13 single settings and two blocks of 128 make 284. The resize that
  // follows adds the zeros expected in the rest of the record.
  ASSERT_EQ(words.size(), 284u);
  words.resize(kSystemRecordBytes / 4, 0);
  std::vector<uint8_t> expected = Words(words);
  ASSERT_EQ(record.size(), expected.size());
  for (size_t w = 0; w < words.size(); ++w) EXPECT_EQ(WordAt(record, w), words[w]) << "word " << w;
}

// The NUL counts towards the length, so a name takes length / 4 + 1 words: 3 letters need 1 word,
// 4 letters need 2 although they fill the first exactly. The second word then holds nothing but
// zeros, and the height comes one word later.
TEST(SystemRecordTest, FaceNameLengthMovesTheLaterFields) {
  SystemSettings s = Defaults();
  s.font_height = 33;
  s[kSetVoiceSwitchFirst + 127] = 0;
  s.font_face = "ABC";  // 1 word
  std::vector<uint8_t> three = EncodeSystemRecord(s);
  s.font_face = "ABCD";  // 2 words
  std::vector<uint8_t> four = EncodeSystemRecord(s);

  EXPECT_EQ(WordAt(three, 11), 0x00434241u);
  EXPECT_EQ(WordAt(three, 12), 33u);
  EXPECT_EQ(WordAt(three, 12 + 268), 0u);  // the last voice switch
  EXPECT_EQ(WordAt(four, 11), 0x44434241u);
  EXPECT_EQ(WordAt(four, 12), 0u);
  EXPECT_EQ(WordAt(four, 13), 33u);
  // Counted from the font height, the last switch is word 13 + 128 + 127 = 268. Its neighbour
  // still being 1 shows that the zero after it is the switch and not padding.
  EXPECT_EQ(WordAt(four, 13 + 267), 1u);
  EXPECT_EQ(WordAt(four, 13 + 268), 0u);

  SystemSettings back;
  DecodeSystemRecord(four, back);
  EXPECT_EQ(back.font_face, "ABCD");
  EXPECT_EQ(back.font_height, 33);
  // The cell width is not among the stored values; decoding sets it from the font height.
  EXPECT_EQ(back.font_cell_width, 33);
  EXPECT_EQ(back[127], 0);
}

TEST(SystemRecordTest, EverySettingSurvivesARoundTrip) {
  SystemSettings changed = Changed();
  changed[kSetCurrentSpeaker] = 77;  // run-time values are not stored
  changed[kSetAutoDeadline] = 77;
  SystemSettings back = Defaults();
  // A value that is neither the 77 on the encoding side nor zero tells a field that decoding
  // leaves alone from one it copies or clears.
  back[kSetAutoDeadline] = 5;
  DecodeSystemRecord(EncodeSystemRecord(changed), back);
  EXPECT_EQ(Stored(back), Stored(changed));
  // Without this, the comparison above would also pass if both sides held the defaults.
  EXPECT_NE(Stored(back), Stored(Defaults()));
  EXPECT_EQ(back.font_face, "IPAGothic");
  EXPECT_EQ(back.font_cell_width, 24);
  EXPECT_EQ(back[kSetCurrentSpeaker], 0);
  EXPECT_EQ(back[kSetAutoDeadline], 5);
}

TEST(SystemRecordTest, DamagedRecordsTakeDefaultsWhereTheyCannotBeTrusted) {
  const std::vector<uint8_t> good = EncodeSystemRecord(Changed());
  const std::vector<int> changed = Stored(Changed()), defaults = Stored(Defaults());
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    size_t from_file;  // how many leading values of Stored() come from the data
    std::string face;
  };
  auto cut = [&](size_t bytes) { return std::vector<uint8_t>(good.begin(), good.begin() + bytes); };
  // The first 44 bytes are the 11 words before the name. With 'A' up to the end no NUL is found,
  // so the end of the name and the start of the later settings are unknown, and all of those take
  // their defaults too.
  std::vector<uint8_t> no_nul = cut(44);
  no_nul.resize(kSystemRecordBytes, 'A');
  std::vector<Case> cases = {
      {"empty", {}, 0, "default"},
      {"five words and a half", cut(22), 5, "default"},
      {"cut after the face", cut(4 * 14), 11, "IPAGothic"},
      // 223 whole words: the tail starts at word 14, so switches 0 to 66 are there.
      {"cut among the voice switches", cut(223 * 4 + 2), 24 + 128 + 67, "IPAGothic"},
      {"face without NUL", no_nul, 11, "default"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SystemSettings s = Defaults();
    DecodeSystemRecord(c.data, s);
    std::vector<int> got = Stored(s);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i], i < c.from_file ? changed[i] : defaults[i]) << "value " << i;
    }
    EXPECT_EQ(s.font_face, c.face == "default" ? std::string(kDefaultFontFace) : c.face);
  }
}

// A bad value is replaced on its own and the words around it keep their places: 101 in word 5
// falls back, while word 6 still yields 12.
TEST(SystemRecordTest, OutOfRangeValuesTakeTheirDefault) {
  std::vector<uint8_t> record = EncodeSystemRecord(Changed());
  auto put = [&](size_t word, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) record[word * 4 + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  const size_t tail = 11 + 3;  // "IPAGothic": 3 words
  put(0, 3);                   // screen mode
  put(5, 101);                 // music attenuation
  put(8, 0xFFFFFFFF);          // text speed -1
  put(tail, 0);                // font height
  put(tail + 10, 250);         // opacity
  put(tail + 13, 0x80000000);  // first per-speaker attenuation
  // Not filled with the defaults beforehand, so the fallback values have to come from the decoder.
  SystemSettings s;
  DecodeSystemRecord(record, s);
  SystemSettings d = Defaults();
  EXPECT_EQ(s.screen_mode, d.screen_mode);
  EXPECT_EQ(s.bgm_attenuation, d.bgm_attenuation);
  EXPECT_EQ(s[kSetTextSpeed], d[kSetTextSpeed]);
  EXPECT_EQ(s.font_height, d.font_height);
  EXPECT_EQ(s[kSetWindowOpacity], d[kSetWindowOpacity]);
  EXPECT_EQ(s.voice_char_attenuation[0], d.voice_char_attenuation[0]);
  EXPECT_EQ(s.voice_attenuation, 12);  // its neighbours are still read
  EXPECT_EQ(s.voice_char_attenuation[1], 7);
}

TEST(SystemRecordTest, RangeEndsAreKept) {
  struct Case {
    size_t word;  // counted from the word after the face name
    uint32_t value;
    bool kept;
  } cases[] = {{0, 8, true}, {0, 96, true}, {0, 7, false}, {0, 97, false}, {10, 100, true}, {10, 101, false}};
  // Each case patches a fresh record, so no case sees the bytes of the one before. Word 0 is the
  // font height, accepted from 8 to 96, and word 10 the window opacity, accepted up to 100.
  for (const Case& c : cases) {
    std::vector<uint8_t> record = EncodeSystemRecord(Changed());
    const size_t word = 11 + 3 + c.word;  // "IPAGothic": 3 words
    for (size_t i = 0; i < 4; ++i) record[word * 4 + i] = static_cast<uint8_t>(c.value >> (8 * i));
    SystemSettings s;
    DecodeSystemRecord(record, s);
    const int read = c.word == 0 ? s.font_height : s[kSetWindowOpacity];
    const int fallback = c.word == 0 ? Defaults().font_height : Defaults()[kSetWindowOpacity];
    EXPECT_EQ(read, c.kept ? static_cast<int>(c.value) : fallback) << c.word << " " << c.value;
  }
}

TEST(SystemRecordTest, LongFaceNamesAreCutWithoutSplittingACharacter) {
  std::vector<uint8_t> record = EncodeSystemRecord(Defaults());
  // 30 bytes, then a two-byte character: 32 bytes, 9 words. The reader keeps 30.
  std::string face = std::string(30, 'F') + "\x83\x53";
  // The longer name runs over the old one and the settings behind it: 36 bytes from byte 44 end at
  // byte 79, which puts the height in word 20. The settings after the height are then read from
  // shifted words, so they are not checked.
  std::copy(face.begin(), face.end(), record.begin() + 44);
  std::fill(record.begin() + 44 + 32, record.begin() + 44 + 36, 0);
  // One byte is enough, because word 20 held the auto-advance setting, which is 0 in the default
  // record.
  record[(11 + 9) * 4] = 40;  // font height in the word after the name
  SystemSettings s;
  DecodeSystemRecord(record, s);
  // At most 31 bytes of the name are kept. Here byte 31 would be the lead byte 0x83 without its
  // trail, so it is dropped as well.
  EXPECT_EQ(s.font_face, std::string(30, 'F'));
  EXPECT_EQ(s.font_height, 40);

  s.font_face = std::string(40, 'G');  // the writer keeps the same limit
  // Single-byte letters use the limit in full. Encoding is complete before decoding starts to
  // write, so s can be both source and target.
  DecodeSystemRecord(EncodeSystemRecord(s), s);
  EXPECT_EQ(s.font_face, std::string(31, 'G'));
}

TEST(SharedFilesTest, FirstStartCreatesTheThreeFiles) {
  test::SaveFolderFixture f;
  f.engine.settings.screen_mode = 2;  // whatever was there before: the defaults win
  LoadSystemFile(f.engine);
  std::vector<GlobalRecord> store = {{"old", '%', 1, {}}};
  LoadGlobalFile(f.engine, store);
  std::vector<ReadMarkRecord> marks;
  LoadReadMarks(f.engine, marks);

  EXPECT_EQ(f.Read(kSystemFileName), EncodeSystemRecord(Defaults()));
  // The explicit length keeps the two NUL bytes, at which a plain literal would end. The file has
  // just this header although the store holds an entry: creating the file does not save the store.
  EXPECT_EQ(f.Read(kGlobalFileName), Bytes(std::string_view("RF\0\0", 4)));
  EXPECT_TRUE(std::filesystem::exists(f.save_dir / kReadMarksFileName));
  EXPECT_EQ(f.Read(kReadMarksFileName).size(), 0u);
  EXPECT_EQ(Stored(f.engine.settings), Stored(Defaults()));
  EXPECT_EQ(store.size(), 1u);  // a missing file leaves the store as it is
  EXPECT_TRUE(f.Boxes().empty());
}

TEST(SharedFilesTest, SettingsSurviveShutdownAndStartUp) {
  test::SaveFolderFixture f;
  LoadSystemFile(f.engine);
  f.engine.settings = Changed();
  ASSERT_TRUE(SaveSystemFile(f.engine));

  // A second engine on the folder of the first, so the settings can only have come through the
  // file.
  test::SaveFolderFixture next;
  next.engine.config.save_dir = f.save_dir;
  LoadSystemFile(next.engine);
  EXPECT_EQ(Stored(next.engine.settings), Stored(Changed()));
  EXPECT_TRUE(next.Boxes().empty());
}

// A run that could not read the player's settings never replaces them with its
// defaults, even once the other process has let go.
TEST(SharedFilesTest, SystemFileThatCouldNotBeReadIsNeverOverwritten) {
  test::SaveFolderFixture f;
  tul::test::WriteFile(f.save_dir / kSystemFileName, EncodeSystemRecord(Changed()));
  const std::vector<uint8_t> before = f.Read(kSystemFileName);
  {
    // The inner scope drops the lock before the save is tried. The save is therefore refused
    // because the engine remembers the failed load, not because the file is still held.
    test::HeldFolderLock other(f.save_dir, /*exclusive=*/true);
    ASSERT_TRUE(other.locked());
    LoadSystemFile(f.engine);
  }
  EXPECT_EQ(Stored(f.engine.settings), Stored(Defaults()));
  EXPECT_FALSE(SaveSystemFile(f.engine));
  EXPECT_EQ(f.Read(kSystemFileName), before);
  // The one message comes from the load; the refused save adds none.
  EXPECT_EQ(f.Boxes(), (std::vector<std::string>{"エラー|システム情報のロードに失敗しました。"}));

  // A run that did read it writes it as before.
  test::SaveFolderFixture next;
  next.engine.config.save_dir = f.save_dir;
  LoadSystemFile(next.engine);
  EXPECT_TRUE(SaveSystemFile(next.engine));
}

TEST(SharedFilesTest, FirstStartThatCannotCreateTheFileStillUsesTheDefaults) {
  test::SaveFolderFixture f;
  // This folder does not exist, so the file can neither be read nor created.
  f.engine.config.save_dir = f.save_dir / "missing";
  f.engine.settings = SystemSettings{};  // all zero
  f.engine.settings.font_height = 0;
  LoadSystemFile(f.engine);
  EXPECT_EQ(Stored(f.engine.settings), Stored(Defaults()));
  EXPECT_EQ(f.Boxes(), (std::vector<std::string>{"エラー|システム情報のロードに失敗しました。"}));
}

TEST(SharedFilesTest, LongerSystemFileIsReadUpToTheRecord) {
  test::SaveFolderFixture f;
  std::vector<uint8_t> record = EncodeSystemRecord(Changed());
  record.resize(4000, 0xEE);
  tul::test::WriteFile(f.save_dir / kSystemFileName, record);
  LoadSystemFile(f.engine);
  EXPECT_EQ(Stored(f.engine.settings), Stored(Changed()));
}

// The real start-up and shutdown of `tul play`: a first run creates the file,
// a later one reads it (mending a bad value) and writes it back on exit.
TEST(SharedFilesTest, HeadlessRunsReadAndWriteTheSystemFile) {
  tul::test::TempDir save;
  // Both runs use this same command; what differs is whether a system file is already in the
  // folder. The shell discards the output, so the exit status alone reports a failed run.
  const std::string run = std::string(TUL_BINARY) + " play --headless --until 200 --save-dir " +
                          save.path().string() + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(run.c_str()), 0);
  EXPECT_EQ(tul::test::ReadFileBytes(save.path() / kSystemFileName), EncodeSystemRecord(Defaults()));

  std::vector<uint8_t> record = EncodeSystemRecord(Changed());
  // Word 24 held 55, so its upper bytes are zero and changing the low byte gives 250.
  record[(11 + 3 + 10) * 4] = 250;  // opacity out of range
  tul::test::WriteFile(save.path() / kSystemFileName, record);
  ASSERT_EQ(std::system(run.c_str()), 0);
  // On exit the opacity must come back as its default of 70 with the other settings as the player
  // left them.
  SystemSettings mended = Changed();
  mended[kSetWindowOpacity] = Defaults()[kSetWindowOpacity];
  EXPECT_EQ(tul::test::ReadFileBytes(save.path() / kSystemFileName), EncodeSystemRecord(mended));
}

}  // namespace
}  // namespace tul::persistence
