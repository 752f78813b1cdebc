/*
 * Checks the saved-game slot format at three levels: the names of the slot files, the encoding and
 * parsing of a record in memory, and whole files written to and read from a folder. One small
 * record exists both as a SlotFile and as bytes laid down by hand, so the encoder is held to fixed
 * bytes and not just to its own parser. The same bytes, with their marked offsets, are the base
 * that the damage tests patch. A richer record from the fixture serves the round trips, the
 * truncations and the tests on disk.
 */
#include "persistence/slot_file.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <thread>

#include "persistence_fixture.h"
#include "slot_file_fixture.h"

namespace tul::persistence {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;
using namespace std::string_literals;

// File numbers run one ahead of the slot and have at least two digits, so slot 0 is file01 and
// slot 98 is file99. Slot 99 does not follow on to 100 but takes 00, while slot 100 becomes
// file101. Slots below 0 or above 100 have no file.
TEST(SlotFileNameTest, SlotsMapToTheirFiles) {
  struct Case {
    int slot;
    const char* file;
    // Null here stands for a slot without a name and is turned into nullopt for the comparison.
    const char* thumbnail;
  };
  const Case cases[] = {{0, "file01.dat", "file01c.dat"},
                        {1, "file02.dat", "file02c.dat"},
                        {9, "file10.dat", "file10c.dat"},
                        {98, "file99.dat", "file99c.dat"},
                        {99, "file00.dat", "file00c.dat"},
                        {100, "file101.dat", "file101c.dat"},
                        {-1, nullptr, nullptr},
                        {101, nullptr, nullptr}};
  for (const Case& c : cases) {
    EXPECT_EQ(SlotFileName(c.slot), c.file ? std::optional<std::string>(c.file) : std::nullopt) << c.slot;
    EXPECT_EQ(SlotThumbnailFileName(c.slot), c.thumbnail ? std::optional<std::string>(c.thumbnail) : std::nullopt)
        << c.slot;
  }
}

// Expected file bytes written out by hand, item by item, with the offsets
// of the items the tests patch.
class HandBytes {
 public:
  // Appends the value lowest byte first whatever the byte order of the host, so 7 becomes 07 00 00
  // 00.
  void Word(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void Raw(std::string_view s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
  // `text` in a zero-filled field of `field` bytes.
  void Field(std::string_view text, size_t field) {
    Raw(text);
    // Raw has already added the text, so the new size is the old one plus `field`. A text as long
    // as the field is left without a NUL.
    bytes.resize(bytes.size() + field - text.size(), 0);
  }
  // Stores the offset of whatever is appended next, so the call must stand directly before its
  // item.
  void Mark(const std::string& name) { at[name] = bytes.size(); }

  std::vector<uint8_t> bytes;
  std::map<std::string, size_t> at;
};

// A small record and its bytes.
SlotFile SmallSlotFile() {
  // Every value here has its counterpart in SmallSlotBytes; a change to one needs the same change
  // in the other. The values mostly differ from their neighbours so that two swapped fields show
  // up.
  SlotFile f;
  f.memo = "memo";
  f.comment = "ab";
  f.file_name = "START";
  f.section_label = "S1";
  f.line = 7;
  f.cursor_offset = 4;
  f.pending_log = "abcd";  // 4 bytes: the NUL takes a word of its own
  f.page_text = "xyz";     // 3 bytes: one word
  f.sound = {1, 0, "b1", 0, "", 2, "e"};
  f.current_window = 0;
  f.wait_state = 3;
  f.window_redraw = 1;
  f.call_stack = {{"top"}, {"wh", 5}};
  f.variables = {{"x", '%', 42}};
  f.choices = {{1, 2, 3, 4, "A"}};
  SlotWindow framed{0, 10, 20, 300, 100, 0, 1, 2, 3, 4, ColourWord{0x11, 0x22, 0x33, 0}, 50, 5, 6, 2, 1, 3, 20};
  framed.frame = SlotFramePicture{"frm", 0, 0};
  framed.buttons = {{"b", "save", 7, 8, "", 0, 0}};
  SlotWindow plain{0, 99, 98, 97, 96, 95, 0, 0, 0, 0, ColourWord{}, 0, 0, 0, 0, 0, 0, 0};
  f.windows = {framed, plain};
  f.sprites = {{"", 0, 0, 0, 0, 1, 2, 1, 3}};  // not shown, but class, blend, anchor and animation kept
  f.effects = {0, 0, 0x00FF00, 1, -1, 0, 0, 0, "", 0, 0};
  f.gauges = {{ColourWord{0xFF, 0, 0, 7}, 1, 2, 3, 4, 5, 1, 0, 10, 6}};
  return f;
}

// Spells out the layout without calling the encoder. The size checks along the way catch a
// miscounted field near its place, before it shifts all later offsets.
HandBytes SmallSlotBytes() {
  HandBytes b;
  b.Word(1);
  b.Field("", 12);
  // One word and 12 zero bytes come before the first text.
  EXPECT_EQ(b.bytes.size(), 16u);
  b.Mark("memo");
  b.Field("memo", 64);
  b.Field("ab", 32);
  b.Field("", 32);  // backlog voice
  b.Mark("file");
  b.Field("START", 32);
  b.Field("S1", 32);
  b.Field("", 32);  // marker
  // 16 bytes of header, 64 of memo and five fields of 32 make 240, so the line number is at 240,
  // the cursor at 244 and the pending log at 248.
  EXPECT_EQ(b.bytes.size(), 240u);
  b.Mark("line");
  b.Word(7);
  b.Mark("cursor");
  b.Word(4);
  b.Mark("pending");
  // These texts have no fixed field: they take their bytes, a NUL and zeros up to a whole word.
  // The sv suffix keeps the zeros, which a plain char pointer would lose.
  b.Raw("abcd\0\0\0\0"sv);
  b.Raw("xyz\0"sv);
  b.Mark("W");
  b.Word(1);  // BGM mode, hold, name
  b.Word(0);
  b.Field("b1", 32);
  b.Word(0);  // SE
  b.Field("", 32);
  b.Word(2);  // ENV
  b.Field("e", 32);
  b.Word(0);  // colour filter
  b.Mark("current window");
  b.Word(0);
  b.Word(0);  // script mode
  b.Word(3);  // wait state
  b.Word(1);  // reserved
  b.Word(1);  // window redraw
  // Three names of 8 words each and ten single numbers make the 34 words between the page text and
  // the STK tag.
  EXPECT_EQ(b.bytes.size() - b.at["W"], 34u * 4);
  b.Mark("STK");
  b.Raw("STK\0"sv);
  b.Mark("top");
  b.Raw("top\0"sv);
  b.Mark("wh");
  b.Raw("wh\0\0"sv);
  b.Word(5);
  b.Raw("VAR\0"sv);
  b.Raw("x\0\0\0"sv);
  b.Mark("kind");
  // The kind is stored as a whole word holding the character code, 37 for '%'.
  b.Word(37);
  b.Word(42);
  // With no constants, the next section's tag follows at once; an empty set still writes its own
  // tag.
  b.Raw("DEF\0"sv);
  b.Raw("SEL\0"sv);
  b.Mark("choice count");
  b.Word(1);
  for (uint32_t v : {1, 2, 3, 4}) b.Word(v);
  b.Raw("A\0\0\0"sv);
  b.Raw("WND\0"sv);
  b.Mark("window 0");
  for (uint32_t v : {0, 10, 20, 300, 100, 0, 1, 2, 3, 4}) b.Word(v);
  b.Mark("area colour");
  b.Raw("\x00\x33\x22\x11"sv);  // red in the highest byte, a zero lowest byte
  for (uint32_t v : {50, 5, 6, 2, 1, 3, 20}) b.Word(v);
  b.Raw("FRM\0"sv);
  b.Field("frm", 32);
  b.Word(0);
  b.Word(0);
  // 18 words of window, then the FRM part: one word of tag, 8 of name and 2 numbers.
  EXPECT_EQ(b.bytes.size() - b.at["window 0"], (18u + 11) * 4);
  b.Mark("BTN");
  b.Raw("BTN\0"sv);
  b.Field("b", 32);
  b.Field("save", 32);
  b.Word(7);
  b.Word(8);
  b.Field("", 32);  // no overlay: the entry is 28 words all the same
  b.Word(0);
  b.Word(0);
  EXPECT_EQ(b.bytes.size() - b.at["BTN"], 4u + 28 * 4);
  b.Mark("window 1");
  // A window without optional parts is its 18 words alone, with no tag to say that anything is
  // left out.
  for (uint32_t v : {0, 99, 98, 97, 96, 95}) b.Word(v);
  for (int i = 0; i < 12; ++i) b.Word(0);
  b.Mark("SPR");
  b.Raw("SPR\0"sv);
  b.Mark("sprite");
  b.Field("", 32);
  for (uint32_t v : {0, 0, 0, 0, 1, 2, 1, 3}) b.Word(v);
  b.Raw("BUF\0"sv);
  // The -1 of the record is written as 0xFFFFFFFF, in two's complement.
  for (uint32_t v : {0u, 0u, 0x00FF00u, 1u, 0xFFFFFFFFu, 0u, 0u, 0u}) b.Word(v);
  b.Field("", 32);
  b.Word(0);
  b.Word(0);
  b.Mark("BUF BTN");
  b.Raw("BTN\0"sv);
  b.Raw("ANM\0"sv);
  b.Mark("GG");
  b.Raw("GG\0\0"sv);
  b.Mark("gauge");
  // The gauge colour keeps its fourth component, 7, in the lowest byte, where the window's colour
  // above has zero. With the nine numbers after it a gauge is 10 words, or 40 bytes.
  b.Word(0xFF000007);
  for (uint32_t v : {1, 2, 3, 4, 5, 1, 0, 10, 6}) b.Word(v);
  return b;
}

// Encoding and parsing are each compared with the hand-written form, so an error made alike in
// both directions cannot cancel itself out.
TEST(SlotFileEncodingTest, SmallRecordHasTheHandWrittenBytes) {
  const HandBytes expected = SmallSlotBytes();
  EXPECT_EQ(EncodeSlotFile(SmallSlotFile()), expected.bytes);
  SlotParse parse = ParseSlotFile(expected.bytes, SlotLimits{});
  ASSERT_TRUE(parse.file) << parse.fault_offset << ": " << parse.reason;
  EXPECT_EQ(*parse.file, SmallSlotFile());
}

// Each case fills one part of an otherwise empty record, so a failure names the section at fault;
// the first case takes all of them together.
TEST(SlotFileEncodingTest, EverySectionSurvivesARoundTrip) {
  const SlotFile rich = test::RichSlotFile();
  struct Case {
    const char* name;
    std::function<void(SlotFile&)> fill;
  };
  const Case cases[] = {
      {"the whole rich record", [&](SlotFile& f) { f = rich; }},
      {"nothing in any set", [](SlotFile& f) { f.call_stack = {{"top"}}; }},
      {"header texts at their longest",
       [](SlotFile& f) {
         // One byte of each field is left for the NUL: 63 of 64 for the memo, 31 of 32 for the
         // names. The two free-length texts and the cursor are at 65535, the largest cursor that
         // is accepted.
         f.memo = std::string(63, 'm');
         f.comment = std::string(31, 'c');
         f.file_name = std::string(31, 'f');
         f.marker = std::string(31, 'k');
         f.pending_log = std::string(65535, 'p');
         f.page_text = std::string(65535, 'q');
         f.cursor_offset = 65535;
       }},
      {"every frame kind", [&](SlotFile& f) { f.call_stack = rich.call_stack; }},
      {"variables of every kind", [&](SlotFile& f) { f.variables = rich.variables; }},
      {"a container as the last record",
       [&](SlotFile& f) {
         // Here the container is followed directly by the SEL tag, so its elements must stop there
         // and not take the tag for another record.
         f.constants = {test::Int("a", 1), rich.variables[3]};
       }},
      {"constants", [&](SlotFile& f) { f.constants = rich.constants; }},
      {"choices", [&](SlotFile& f) { f.choices = rich.choices; }},
      {"windows with every optional part", [&](SlotFile& f) { f.windows = rich.windows; }},
      {"buttons on the last window",
       [&](SlotFile& f) {
         // The order is swapped so that the buttons are followed by the SPR tag instead of by
         // another window.
         f.windows = {rich.windows[1], rich.windows[0]};
       }},
      {"empty names in the optional parts",
       [&](SlotFile& f) {
         // The rich record must keep a frame and an fp_icon on its first window, as they are
         // dereferenced here. An empty name must come back as a part that is present, not as a
         // missing one.
         f.windows = rich.windows;
         f.windows[0].frame->picture = "";
         f.windows[0].fp_icon->picture = "";
         f.windows[1].pp_icon = SlotPromptIcon{"", 3, 4, 0, 0};
       }},
      {"sprites shown and hidden", [&](SlotFile& f) { f.sprites = rich.sprites; }},
      {"effects", [&](SlotFile& f) { f.effects = rich.effects; }},
      {"script buttons", [&](SlotFile& f) { f.script_buttons = rich.script_buttons; }},
      {"gauges", [&](SlotFile& f) { f.gauges = rich.gauges; }},
  };
  for (const Case& c : cases) {
    SlotFile file;
    // The parser refuses a call stack that does not begin with "top", so even the emptiest valid
    // record needs this frame.
    file.call_stack = {{"top"}};
    c.fill(file);
    SlotParse parse = ParseSlotFile(EncodeSlotFile(file), SlotLimits{});
    ASSERT_TRUE(parse.file) << c.name << ": " << parse.fault_offset << ": " << parse.reason;
    EXPECT_EQ(*parse.file, file) << c.name;
  }
}

TEST(SlotFileEncodingTest, TextsLongerThanTheirFieldsAreCutAtAWholeCharacter) {
  SlotFile file;
  file.call_stack = {{"top"}};
  file.memo = std::string(70, 'm');
  // The last character takes two bytes in CP932, and only 31 bytes fit before the NUL. Cutting at
  // 31 would leave its first byte alone, so both go and 30 bytes remain.
  file.comment = std::string(30, 'c') + platform::Utf8ToCp932("字");  // 32 bytes: the last character goes
  // The explicit length keeps the inner NUL in the string; the field then reads back only up to
  // it, as "ab".
  file.file_name = std::string("ab\0cd", 5);
  file.sprites = {{std::string(40, 's')}};
  file.script_buttons = {{"b", 0, 0, std::string(300, 'l')}};
  SlotParse parse = ParseSlotFile(EncodeSlotFile(file), SlotLimits{});
  ASSERT_TRUE(parse.file) << parse.fault_offset << ": " << parse.reason;
  EXPECT_EQ(parse.file->memo, std::string(63, 'm'));
  EXPECT_EQ(parse.file->comment, std::string(30, 'c'));
  EXPECT_EQ(parse.file->file_name, "ab");
  EXPECT_EQ(parse.file->sprites[0].picture, std::string(31, 's'));
  EXPECT_EQ(parse.file->script_buttons[0].label, std::string(255, 'l'));

  // A comment filling its 32 bytes without a NUL is read as its first 31.
  std::vector<uint8_t> image = EncodeSlotFile(file);
  // The comment starts at 80, after 16 bytes of header and 64 of memo. Unlike the memo and the
  // file name, it is not refused for lacking a NUL.
  std::fill_n(image.begin() + 80, 32, 'c');
  parse = ParseSlotFile(image, SlotLimits{});
  ASSERT_TRUE(parse.file) << parse.fault_offset << ": " << parse.reason;
  EXPECT_EQ(parse.file->comment, std::string(31, 'c'));
}

TEST(SlotFileParseTest, EveryTruncationIsRefusedAtOrBeforeTheCut) {
  const SlotFile rich = test::RichSlotFile();
  const std::vector<uint8_t> image = EncodeSlotFile(rich);
  // Gauges are the last section and take 40 bytes each, so the start of the section follows from
  // the end of the image.
  const size_t gauges_start = image.size() - rich.gauges.size() * 40;
  for (size_t n = 0; n < image.size(); ++n) {
    SlotParse parse = ParseSlotFile(std::span(image).first(n), SlotLimits{});
    // A cut right at gauges_start gives a valid file of no gauges, one 40 bytes later a file of
    // one. One byte more is again a broken gauge.
    if (n >= gauges_start && (n - gauges_start) % 40 == 0) {
      // The format has no length: a cut after a whole gauge is a file of fewer gauges.
      ASSERT_TRUE(parse.file) << n;
      EXPECT_EQ(parse.file->gauges.size(), (n - gauges_start) / 40);
      continue;
    }
    ASSERT_FALSE(parse.file) << n;
    EXPECT_EQ(parse.fault, SlotFault::kDamaged) << n;
    // The fault is placed at the start of the item that is cut short, which can lie well before n
    // but never past it.
    EXPECT_LE(parse.fault_offset, n) << n << ": " << parse.reason;
    // The reason must speak of the file's end in one of its two wordings, so that a cut is not
    // reported as, say, a wrong tag.
    EXPECT_TRUE(parse.reason.find("ends inside") != std::string::npos ||
                parse.reason.find("to the end of the file") != std::string::npos)
        << n << ": " << parse.reason;
  }
}

TEST(SlotFileParseTest, DamagedFormsAreRefusedAtTheirOffset) {
  const HandBytes good = SmallSlotBytes();
  // The map's at() throws for an unknown mark, so a misspelt name fails instead of patching offset
  // 0.
  auto at = [&](const char* mark) { return good.at.at(mark); };
  // A patch overwrites bytes in place and never inserts, so the marked offsets stay true for the
  // expected fault.
  struct Patch {
    size_t offset;
    std::string bytes;
  };
  auto word = [](uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
  };
  struct Case {
    const char* name;
    std::vector<Patch> patches;
    // An empty {} keeps the default limits; a case that names one member tightens just that one.
    // Some cases leave the bytes intact and fail by the limit alone.
    SlotLimits limits;
    size_t fault_offset;
    const char* reason;
  };
  // The pending-log case also sets the cursor to 0: its usual 4 would lie outside a 4-byte buffer
  // and be refused first. That limit counts the NUL, hence "more than 3". The kind word 0x10025
  // has '%' in its low byte, so a parser looking at that byte alone would accept it. In the DEF
  // case, "wh" takes one word and its number another, which puts the VAR tag 8 bytes after the
  // mark.
  const Case cases[] = {
      {"memo without NUL", {{at("memo"), std::string(64, 'm')}}, {}, at("memo"), "memo has no NUL"},
      {"file name without NUL", {{at("file"), std::string(32, 'f')}}, {}, at("file"), "file name has no NUL"},
      {"sprite name without NUL", {{at("sprite"), std::string(32, 's')}}, {}, at("sprite"), "has no NUL"},
      {"negative line", {{at("line"), word(0xFFFFFFFF)}}, {}, at("line"), "line number -1"},
      {"cursor past the text buffer", {{at("cursor"), word(65536)}}, {}, at("cursor"), "cursor offset 65536"},
      {"negative cursor", {{at("cursor"), word(0x80000000)}}, {}, at("cursor"), "cursor offset -2147483648"},
      {"pending log longer than the buffer",
       {{at("cursor"), word(0)}},
       {.text_bytes = 4},
       at("pending"),
       "pending log is 4 bytes, more than 3"},
      {"current window outside the set",
       {{at("current window"), word(2)}},
       {.windows = 2},
       at("current window"),
       "current window 2"},
      {"current window below -1",
       {{at("current window"), word(0xFFFFFFFE)}},
       {},
       at("current window"),
       "current window -2"},
      {"state words one short", {{at("STK"), "STX\0"s}}, {}, at("STK"), "expected the tag \"STK\""},
      {"stack without its top", {{at("top"), "tip\0"s}}, {}, at("top"), "does not start with \"top\""},
      {"unknown frame", {{at("wh"), "wx\0\0"s}}, {}, at("wh"), "unknown frame \"wx\""},
      {"VAR missing before DEF", {{at("wh") + 8, "DEF\0"s}}, {}, at("wh") + 8, "unknown frame \"DEF\""},
      {"kind word not a character", {{at("kind"), word(0x10025)}}, {}, at("kind"), "kind word 65573"},
      {"huge choice count",
       {{at("choice count"), word(0x7FFFFFFF)}},
       {},
       at("choice count"),
       "choice count 2147483647"},
      {"negative choice count", {{at("choice count"), word(0xFFFFFFFF)}}, {}, at("choice count"), "choice count -1"},
      {"more choices than the records",
       {{at("choice count"), word(1)}},
       {.choices = 0},
       at("choice count"),
       "choice count 1 outside 0 ... 0"},
      {"tag out of order in the windows", {{at("SPR"), "BUF\0"s}}, {}, at("SPR"), "the tag \"BUF\" out of order"},
      {"more windows than the set", {}, {.windows = 1}, at("window 1"), "more windows than the game's 1"},
      {"more sprites than the set", {}, {.sprites = 0}, at("sprite"), "more sprites than the game's 0"},
      {"more gauges than the set", {}, {.gauges = 0}, at("gauge"), "more gauges than the game's 0"},
      {"effects not ended by BTN", {{at("BUF BTN"), "BTX\0"s}}, {}, at("BUF BTN"), "expected the tag \"BTN\""},
      {"GG missing after ANM", {{at("GG"), "ANM\0"s}}, {}, at("GG"), "expected the tag \"GG\""},
  };
  for (const Case& c : cases) {
    // Each case patches a fresh copy, so no damage carries over to the next.
    std::vector<uint8_t> bytes = good.bytes;
    for (const Patch& p : c.patches)
      std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + static_cast<ptrdiff_t>(p.offset));
    SlotParse parse = ParseSlotFile(bytes, c.limits);
    EXPECT_FALSE(parse.file) << c.name;
    EXPECT_EQ(parse.fault, SlotFault::kDamaged) << c.name;
    EXPECT_EQ(parse.fault_offset, c.fault_offset) << c.name << ": " << parse.reason;
    EXPECT_NE(parse.reason.find(c.reason), std::string::npos) << c.name << ": " << parse.reason;
  }
}

TEST(SlotFileParseTest, GarbageAndThumbnailsAreNoSavedGame) {
  std::mt19937 rng(5);
  std::vector<uint8_t> garbage(5000);
  for (uint8_t& b : garbage) b = static_cast<uint8_t>(rng());
  // The first word of a saved game is 1. Setting its lowest byte to something else makes sure that
  // the random bytes cannot begin with it.
  garbage[0] = 0x35;
  SlotParse parse = ParseSlotFile(garbage, SlotLimits{});
  EXPECT_FALSE(parse.file);
  EXPECT_EQ(parse.fault, SlotFault::kNotSaved);
  EXPECT_EQ(parse.fault_offset, 0u);

  // A thumbnail of an opaque screen, and one whose every pixel happens to read as the word 1.
  std::vector<uint8_t> thumbnail(kThumbnailBytes);
  // Every fourth byte is 0xFF, so the first word reads as 0xFF000000 and not as 1.
  for (size_t i = 0; i < thumbnail.size(); ++i) thumbnail[i] = i % 4 == 3 ? 0xFF : static_cast<uint8_t>(i / 2240);
  EXPECT_EQ(ParseSlotFile(thumbnail, SlotLimits{}).fault, SlotFault::kNotSaved);
  std::vector<uint8_t> ones(kThumbnailBytes, 0);
  for (size_t i = 0; i < ones.size(); i += 4) ones[i] = 1;
  parse = ParseSlotFile(ones, SlotLimits{});
  EXPECT_FALSE(parse.file);
  EXPECT_EQ(parse.fault, SlotFault::kDamaged);
  // Every text is "\x01" and every number 1, up to the word that must be "STK".
  EXPECT_EQ(parse.fault_offset, 248u + 8 + 34 * 4) << parse.reason;
}

// The format cannot tell these apart; they read as the words stand.
TEST(SlotFileParseTest, FormatLimitsAreKept) {
  SlotFile file;
  file.call_stack = {{"top"}};
  // The container has no elements of its own and is followed by an ordinary variable, which
  // nothing in the bytes marks as standing outside it.
  file.variables = {{"empty", '*'}, test::Int("n", 5)};
  SlotParse parse = ParseSlotFile(EncodeSlotFile(file), SlotLimits{});
  ASSERT_TRUE(parse.file);
  ASSERT_EQ(parse.file->variables.size(), 1u);  // "n" became the container's element
  EXPECT_EQ(parse.file->variables[0].elements, std::vector<SlotVariable>{test::Int("n", 5)});

  // A variable named "DEF" begins with the same four bytes as the tag that ends the variables.
  file.variables = {test::Int("DEF", 1), test::Int("after", 2)};
  parse = ParseSlotFile(EncodeSlotFile(file), SlotLimits{});
  // Either outcome passes, a refusal or a different record; the test only pins that the variables
  // do not come back unchanged.
  EXPECT_FALSE(parse.file && parse.file->variables == file.variables);
}

TEST(SlotFileFilesTest, SlotAndThumbnailAreWrittenWholeAndReadBack) {
  tul::test::TempDir dir;
  const SlotFile rich = test::RichSlotFile();
  std::vector<uint8_t> pixels(kThumbnailBytes);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);

  ASSERT_TRUE(WriteSlotFile(dir.path(), kQuickSaveSlot, rich));
  ASSERT_TRUE(WriteSlotThumbnail(dir.path(), kQuickSaveSlot, pixels));
  // The file holds exactly the encoded record, with nothing added around it.
  EXPECT_EQ(tul::test::ReadFileBytes(dir.path() / "file101.dat"), EncodeSlotFile(rich));
  EXPECT_EQ(tul::test::ReadFileBytes(dir.path() / "file101c.dat"), pixels);
  SlotRead read = ReadSlotFile(dir.path(), kQuickSaveSlot, SlotLimits{});
  ASSERT_TRUE(read.parse.file) << read.parse.reason;
  EXPECT_EQ(*read.parse.file, rich);

  // A thumbnail of another size, or a slot that does not exist, writes nothing.
  EXPECT_FALSE(WriteSlotThumbnail(dir.path(), kQuickSaveSlot, std::span(pixels).first(kThumbnailBytes - 4)));
  // The refused write has left the earlier thumbnail as it was.
  EXPECT_EQ(tul::test::ReadFileBytes(dir.path() / "file101c.dat"), pixels);
  EXPECT_FALSE(WriteSlotFile(dir.path(), 101, rich));
  // A slot number out of range and a valid slot that was never written give the same status.
  EXPECT_EQ(ReadSlotFile(dir.path(), 101, SlotLimits{}).status, ReadStatus::kMissing);
  EXPECT_EQ(ReadSlotFile(dir.path(), 0, SlotLimits{}).status, ReadStatus::kMissing);

  // A damaged file on disk is read and refused.
  tul::test::WriteFile(dir.path() / "file01.dat", std::string_view("\x01\0\0\0", 4));
  read = ReadSlotFile(dir.path(), 0, SlotLimits{});
  // The status tells only whether the file could be read; what is wrong with its content is in the
  // parse result. A caller has to look at both.
  EXPECT_EQ(read.status, ReadStatus::kOk);
  EXPECT_EQ(read.parse.fault, SlotFault::kDamaged);

  // So is one larger than any game writes, without parsing a part of it.
  fs::resize_file(dir.path() / "file01.dat", kSlotFileMaxBytes + 1);
  read = ReadSlotFile(dir.path(), 0, SlotLimits{});
  EXPECT_EQ(read.parse.fault, SlotFault::kDamaged);
  // The file grows by zero bytes, so a parser would have stopped early at the missing STK tag. A
  // fault at the size limit shows that the size is checked first.
  EXPECT_EQ(read.parse.fault_offset, kSlotFileMaxBytes);
}

TEST(SlotFileFilesTest, AnotherTransferInProgressLeavesTheOldSlot) {
  tul::test::TempDir dir;
  SlotFile old_game = test::RichSlotFile();
  ASSERT_TRUE(WriteSlotFile(dir.path(), 3, old_game));
  SlotFile new_game = old_game;
  new_game.memo = "new";
  {
    // The lock lives only inside this block, so it is given up before the slot's bytes are
    // compared below.
    test::HeldFolderLock other(dir.path(), /*exclusive=*/true);
    ASSERT_TRUE(other.locked());
    EXPECT_FALSE(WriteSlotFile(dir.path(), 3, new_game));
    EXPECT_FALSE(WriteSlotThumbnail(dir.path(), 3, std::vector<uint8_t>(kThumbnailBytes)));
    // Reading is refused as well while the folder is held, and reported as failed, not as missing,
    // since the slot does exist.
    EXPECT_EQ(ReadSlotFile(dir.path(), 3, SlotLimits{}).status, ReadStatus::kFailed);
  }
  EXPECT_EQ(tul::test::ReadFileBytes(dir.path() / "file04.dat"), EncodeSlotFile(old_game));
  EXPECT_FALSE(fs::exists(dir.path() / "file04c.dat"));
}

// A process killed during a series of saves leaves one whole game in the slot.
TEST(SlotFileFilesTest, ProcessKilledDuringRepeatedSavesLeavesAWholeSlot) {
  tul::test::TempDir dir;
  SlotFile a = test::RichSlotFile(), b = a;
  b.memo = "the other game";
  // The long page text gives the two games different sizes as well as contents, so a mixture of
  // both would not compare equal to either.
  b.page_text.assign(40000, 'x');
  // The slot is filled before the first child starts, so a kill before any save of its own must
  // still find a whole game.
  ASSERT_TRUE(WriteSlotFile(dir.path(), 5, a));
  for (int delay_us : {0, 500, 2000, 8000}) {
    pid_t child = ::fork();
    // This must stop a failed fork: its -1 passed on to kill would signal every process the user
    // may signal.
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child never leaves this loop, so it cannot go on into the rest of the test or run the
      // destructors of the parent's objects. It starts with b and then alternates.
      for (int i = 0;; ++i) WriteSlotFile(dir.path(), 5, i % 2 ? a : b);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child has been reaped by now, so nothing is writing while the slot is read.
    SlotRead read = ReadSlotFile(dir.path(), 5, SlotLimits{});
    ASSERT_TRUE(read.parse.file) << "after " << delay_us << " us: " << read.parse.reason;
    // Which game is found depends on when the kill struck, so both are accepted.
    EXPECT_TRUE(*read.parse.file == a || *read.parse.file == b) << delay_us;
  }
}

}  // namespace
}  // namespace tul::persistence
