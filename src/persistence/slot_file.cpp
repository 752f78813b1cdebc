/*
 * Turns a saved game into the bytes of a slot file and back, and reads and writes the slot files
 * and their thumbnails in the save folder. The format is one run of words and texts split by tag
 * words, with few counts, so a section mostly ends where the next tag stands. EncodeSlotFile calls
 * the Write functions in file order, and ParseSlotFile calls the matching Read functions in the
 * same order on one SlotReader, which holds the position and the first fault. A change to the
 * layout must therefore be made on both sides at once.
 */
#include "persistence/slot_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <initializer_list>

#include "persistence/word_stream.h"
#include "base/little_endian.h"
#include "platform/text_codec.h"

namespace tul::persistence {
namespace {

// A tag word: up to three ASCII letters and NULs ("STK" is 'S', 'T', 'K', 0).
constexpr uint32_t Tag(const char (&letters)[4]) {
  // The first letter goes in the lowest byte, so "STK" becomes 0x004B5453 and its letters stand in
  // reading order in a little-endian file. The cast through uint8_t keeps a char from being
  // sign-extended over the other letters.
  return static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) |
         static_cast<uint32_t>(static_cast<uint8_t>(letters[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(letters[2])) << 16;
}
// For two letters plus the literal's own NUL: four elements fit only the overload above, so "FP"
// becomes 0x00005046.
constexpr uint32_t Tag(const char (&letters)[3]) { return Tag({letters[0], letters[1], 0, 0}); }

constexpr uint32_t kTagStk = Tag("STK"), kTagVar = Tag("VAR"), kTagDef = Tag("DEF"), kTagSel = Tag("SEL"),
                   kTagWnd = Tag("WND"), kTagFrm = Tag("FRM"), kTagFp = Tag("FP"), kTagPp = Tag("PP"),
                   kTagBtn = Tag("BTN"), kTagSpr = Tag("SPR"), kTagBuf = Tag("BUF"), kTagAnm = Tag("ANM"),
                   kTagGg = Tag("GG");
// ReadWindows uses this list to tell a misplaced tag from the start of a window, so a new tag has
// to be added here as well.
constexpr std::array kAllTags = {kTagStk, kTagVar, kTagDef, kTagSel, kTagWnd, kTagFrm, kTagFp,
                                 kTagPp,  kTagBtn, kTagSpr, kTagBuf, kTagAnm, kTagGg};

constexpr uint32_t kInUse = 1;
// Written in a fixed place among the state words; ReadStateWords steps over it without checking
// its value.
constexpr uint32_t kReservedStateWord = 1;
// With the in-use word before them, these bytes put the memo at offset 16, which is the value of
// kMemoOffset further down.
constexpr size_t kHeaderZeroBytes = 12;
// One colour word and nine plain words for each gauge. ReadGauges checks for this many bytes
// before it reads an entry, so the figure must follow the fields WriteGauges puts out.
constexpr size_t kGaugeBytes = 10 * 4;

// Red lands in the top byte: red 0x12, green 0x34, blue 0x56 and fourth 0 give 0x12345600.
// UnpackColour is the exact inverse, and its casts drop the higher bytes.
uint32_t PackColour(const ColourWord& c) {
  return static_cast<uint32_t>(c.red) << 24 | static_cast<uint32_t>(c.green) << 16 |
         static_cast<uint32_t>(c.blue) << 8 | c.fourth;
}
ColourWord UnpackColour(uint32_t word) {
  return {static_cast<uint8_t>(word >> 24), static_cast<uint8_t>(word >> 16), static_cast<uint8_t>(word >> 8),
          static_cast<uint8_t>(word)};
}

// Used for fault messages. Letters are taken from the lowest byte up to the first zero byte, so a
// two-letter tag shows as two letters; a word without a zero byte gives four characters.
std::string TagName(uint32_t tag) {
  std::string name;
  for (int shift = 0; shift < 32 && (tag >> shift & 0xFF) != 0; shift += 8) {
    name.push_back(static_cast<char>(tag >> shift & 0xFF));
  }
  return "\"" + name + "\"";
}

// The text up to its first NUL; when longer than `max` bytes, cut there
// without splitting a double-byte character.
std::string_view CutText(std::string_view text, size_t max) {
  // Without a NUL, find returns npos and substr keeps the whole text.
  text = text.substr(0, text.find('\0'));
  if (text.size() <= max) return text;
  size_t keep = 0;
  // The walk has to begin at the first byte, because a byte in the middle cannot be told apart as
  // a lead or a trail byte on its own. With max 4 and three double-byte characters, keep goes 2, 4
  // and stops, as 6 is too many; with max 3 it stops at 2, one byte short of the limit.
  while (keep < text.size()) {
    size_t width = platform::IsSjisLead(static_cast<unsigned char>(text[keep])) ? 2 : 1;
    if (keep + width > text.size() || keep + width > max) break;
    keep += width;
  }
  return text.substr(0, keep);
}

// ---- Writing ----

class SlotWriter {
 public:
  void Word(int32_t value) { out_.Int(value); }
  void Tag(uint32_t tag) { out_.Word(tag); }
  void Colour(const ColourWord& colour) { out_.Word(PackColour(colour)); }
  void Text(std::string_view text) { out_.PaddedText(text); }
  // A NUL-terminated text in a zero-filled field of `field` bytes.
  void Fixed(std::string_view text, size_t field) {
    // One byte is held back so that at least one NUL always follows the text; SlotReader::Fixed
    // refuses a field without one. `field` must be at least 1.
    std::string_view kept = CutText(text, field - 1);
    std::vector<uint8_t>& bytes = out_.Bytes();
    bytes.insert(bytes.end(), kept.begin(), kept.end());
    // The size already includes the kept bytes, so the field as a whole adds exactly `field`
    // bytes: "abc" in a field of 8 is 3 bytes of text and 5 zeros.
    bytes.resize(bytes.size() + field - kept.size(), 0);
  }
  void Name(std::string_view text) { Fixed(text, kName32Bytes); }

  // Moves the buffer out, so this is the last call made on a writer.
  std::vector<uint8_t> Take() { return std::move(out_.Bytes()); }

 private:
  WordWriter out_;
};

// The fixed part comes first and the two texts of varying length last, which keeps the memo and
// the comment at constant offsets. ReadSlotSummary depends on that to find them without parsing.
void WriteHeader(SlotWriter& out, const SlotFile& file) {
  out.Word(kInUse);
  for (size_t i = 0; i < kHeaderZeroBytes / 4; ++i) out.Word(0);
  out.Fixed(file.memo, kMemoBytes);
  out.Name(file.comment);
  out.Name(file.voice_name);
  out.Name(file.file_name);
  out.Name(file.section_label);
  out.Name(file.marker);
  out.Word(file.line);
  out.Word(file.cursor_offset);
  out.Text(file.pending_log);
  out.Text(file.page_text);
}

void WriteStateWords(SlotWriter& out, const SlotFile& file) {
  const SlotSound& sound = file.sound;
  out.Word(sound.bgm_mode);
  out.Word(sound.bgm_hold);
  out.Name(sound.bgm_name);
  out.Word(sound.se_mode);
  out.Name(sound.se_name);
  out.Word(sound.env_mode);
  out.Name(sound.env_name);
  out.Word(file.colour_filter);
  out.Word(file.current_window);
  out.Word(file.mode);
  out.Word(file.wait_state);
  out.Word(kReservedStateWord);
  out.Word(file.window_redraw);
}

// No frame count is stored: the "VAR" tag written next ends the stack. What follows a name depends
// on that name, and a frame such as "top" is its name alone. A new kind of frame needs a branch
// here and in ReadFrame, which refuses names it does not know.
void WriteCallStack(SlotWriter& out, const std::vector<SlotFrame>& frames) {
  out.Tag(kTagStk);
  for (const SlotFrame& frame : frames) {
    out.Text(frame.name);
    if (frame.name == "wh") {
      out.Word(frame.line);
    } else if (frame.name == "gsb") {
      out.Text(frame.file_name);
      out.Text(frame.section_label);
      out.Word(frame.line);
      out.Text(frame.marker);
    } else if (frame.name == "jsb") {
      out.Text(frame.section_label);
      out.Word(frame.line);
    }
  }
}

// The kinds that carry a value after the kind word. Both WriteValue and ReadValue ask here, so
// they agree on whether a value is present.
bool HasValue(char kind) { return kind == '%' || kind == '!' || kind == '$'; }

void WriteValue(SlotWriter& out, const SlotVariable& v) {
  out.Text(v.name);
  // Going through uint8_t keeps a char above 0x7F from turning into a negative word, which
  // ReadValue would refuse as being over 0xFF.
  out.Word(static_cast<uint8_t>(v.kind));
  if (v.kind == '$') {
    out.Text(v.text);
  } else if (HasValue(v.kind)) {
    out.Word(static_cast<int32_t>(v.cell));
  }
}

// The tag opens the section, while ReadVariables looks for the tag that closes it, which is the
// one the next writer puts out. The elements of a '*' record follow it directly with no count.
// They go one level deep and must share one name, since the reader takes a change of name as the
// end of the run.
void WriteVariables(SlotWriter& out, uint32_t tag, const std::vector<SlotVariable>& records) {
  out.Tag(tag);
  for (const SlotVariable& record : records) {
    WriteValue(out, record);
    if (record.kind == '*') {
      for (const SlotVariable& element : record.elements) WriteValue(out, element);
    }
  }
}

// This section does carry a count, so ReadChoices knows how many entries to expect without
// searching for the next tag.
void WriteChoices(SlotWriter& out, const std::vector<SlotChoice>& choices) {
  out.Tag(kTagSel);
  out.Word(static_cast<int32_t>(choices.size()));
  for (const SlotChoice& c : choices) {
    for (int32_t v : {c.x, c.y, c.width, c.height}) out.Word(v);
    out.Text(c.text);
  }
}

// Each window is a fixed run of words followed by the optional parts it has. The parts must keep
// the order FRM, FP, PP, BTN, because ReadWindow tries each tag once in that order.
void WriteWindows(SlotWriter& out, const std::vector<SlotWindow>& windows) {
  out.Tag(kTagWnd);
  for (const SlotWindow& w : windows) {
    for (int32_t v :
         {w.reserved, w.x, w.y, w.width, w.height, w.tint_percent, w.area_x, w.area_y, w.area_width, w.area_height}) {
      out.Word(v);
    }
    // Works on a copy so that the fourth byte is 0 in the file whatever the caller left there;
    // ReadWindow clears it too.
    ColourWord area = w.area_color;
    area.fourth = 0;
    out.Colour(area);
    for (int32_t v :
         {w.area_opacity, w.origin_x, w.origin_y, w.line_spacing, w.char_spacing, w.lines_per_page, w.chars_per_line}) {
      out.Word(v);
    }
    if (w.frame) {
      out.Tag(kTagFrm);
      out.Name(w.frame->picture);
      out.Word(w.frame->x);
      out.Word(w.frame->y);
    }
    if (w.fp_icon) {
      out.Tag(kTagFp);
      out.Name(w.fp_icon->picture);
      for (int32_t v : {w.fp_icon->x, w.fp_icon->y, w.fp_icon->cells_minus1, w.fp_icon->auto_position}) out.Word(v);
    }
    // This part has one word fewer than the one before it: auto_position is neither written nor
    // read here, although both use the same struct.
    if (w.pp_icon) {
      out.Tag(kTagPp);
      out.Name(w.pp_icon->picture);
      for (int32_t v : {w.pp_icon->x, w.pp_icon->y, w.pp_icon->cells_minus1}) out.Word(v);
    }
    // The tag is left out when there are no buttons, as ReadWindowButtons reports a tag with no
    // entry behind it as damage.
    if (!w.buttons.empty()) {
      out.Tag(kTagBtn);
      for (const SlotWindowButton& b : w.buttons) {
        out.Name(b.picture);
        out.Name(b.command);
        out.Word(b.x);
        out.Word(b.y);
        out.Name(b.overlay_picture);
        out.Word(b.overlay_x);
        out.Word(b.overlay_y);
      }
    }
  }
}

void WriteSprites(SlotWriter& out, const std::vector<SlotSprite>& sprites) {
  out.Tag(kTagSpr);
  for (const SlotSprite& s : sprites) {
    out.Name(s.picture);
    for (int32_t v : {s.x, s.y, s.cells_minus1, s.cell, s.sprite_class, s.blend, s.anchor, s.animation}) out.Word(v);
  }
}

// Exactly one entry, so no count is needed. The "BTN" at the end already belongs to the next
// section: WriteScriptButtons writes no opening tag of its own and has to follow directly.
void WriteEffects(SlotWriter& out, const SlotEffects& e) {
  out.Tag(kTagBuf);
  for (int32_t v : {e.raster_state, e.raster_kind, e.background_colour, e.readal, e.right_click_button, e.weather_state,
                    e.weather_kind, e.overlay_state}) {
    out.Word(v);
  }
  out.Name(e.overlay_picture);
  out.Word(e.overlay_dx);
  out.Word(e.overlay_dy);
  out.Tag(kTagBtn);
}

void WriteScriptButtons(SlotWriter& out, const std::vector<SlotScriptButton>& buttons) {
  for (const SlotScriptButton& b : buttons) {
    out.Name(b.picture);
    out.Word(b.x);
    out.Word(b.y);
    // Cut to the length that ReadScriptButtons accepts; a longer label would make the whole file
    // unreadable later.
    out.Text(CutText(b.label, kButtonLabelBytes - 1));
    out.Word(b.label_x);
    out.Word(b.label_y);
  }
  // "ANM" closes the buttons, and "GG" from WriteGauges must come right behind it, as the reader
  // allows nothing between them.
  out.Tag(kTagAnm);
}

// The last section. It has neither a count nor a closing tag, so its entries run to the end of the
// file and nothing may be appended after them.
void WriteGauges(SlotWriter& out, const std::vector<SlotGauge>& gauges) {
  out.Tag(kTagGg);
  for (const SlotGauge& g : gauges) {
    out.Colour(g.colour);
    for (int32_t v : {g.x, g.y, g.width, g.height, g.opacity, g.shown, g.direction, g.maximum, g.value}) out.Word(v);
  }
}

// ---- Reading ----

// Reads items from untrusted bytes, each bounded by the data; the first item
// that cannot be read, or that a check refuses, records the fault and every
// later read fails.
class SlotReader {
 public:
  // Neither the bytes nor the limits are copied, so both must outlive the reader.
  SlotReader(std::span<const uint8_t> data, const SlotLimits& limits) : data_(data), limits_(limits) {}

  size_t Offset() const { return pos_; }
  // Cannot wrap below zero: pos_ moves only after the bytes it passes have been checked to exist.
  size_t Left() const { return data_.size() - pos_; }
  const SlotLimits& Limits() const { return limits_; }

  // Keeps the first fault only, so a caller that fails as a consequence cannot replace the
  // original reason. It always returns false, which lets a check report and return in one
  // statement. The position stays where it was, and the parse stops because callers pass the false
  // on.
  bool Fail(size_t offset, std::string reason, SlotFault kind = SlotFault::kDamaged) {
    if (result_.fault == SlotFault::kNone) {
      result_.fault = kind;
      result_.fault_offset = offset;
      result_.reason = std::move(reason);
    }
    return false;
  }
  SlotParse Result(bool whole, SlotFile&& file) {
    // A partly read file is dropped, and the caller gets only the fault. The result is moved out,
    // so this is called once, at the end.
    if (whole) result_.file = std::move(file);
    return std::move(result_);
  }

  std::optional<uint32_t> Peek() const {
    if (Left() < 4) return std::nullopt;
    return ReadU32(data_.data() + pos_);
  }
  std::optional<uint8_t> PeekByte() const {
    if (Left() < 1) return std::nullopt;
    return data_[pos_];
  }
  // True (and past it) when the next word is `tag`.
  bool Take(uint32_t tag) {
    // With fewer than 4 bytes left, Peek is empty and compares unequal to every tag, so the end of
    // the data means "not this tag" and not a fault. Loops that wait for a tag must therefore
    // check for the end themselves.
    if (Peek() != tag) return false;
    pos_ += 4;
    return true;
  }

  bool Word(int32_t& out, std::string_view what) {
    auto word = Peek();
    if (!word) return Ends(what);
    out = static_cast<int32_t>(*word);
    pos_ += 4;
    return true;
  }
  // Chosen by the type of `out`. The trip through int32_t keeps all 32 bits, so 0xFFFFFFFF comes
  // back unchanged.
  bool Word(uint32_t& out, std::string_view what) {
    int32_t v = 0;
    if (!Word(v, what)) return false;
    out = static_cast<uint32_t>(v);
    return true;
  }
  bool Colour(ColourWord& out, std::string_view what) {
    uint32_t word = 0;
    if (!Word(word, what)) return false;
    out = UnpackColour(word);
    return true;
  }
  bool Expect(uint32_t tag) {
    if (Take(tag)) return true;
    // Tells a file that was cut short from one that holds something else at this place.
    if (Left() < 4) return Ends("the tag " + TagName(tag));
    return Fail(pos_, "expected the tag " + TagName(tag));
  }
  bool Skip(size_t bytes, std::string_view what) {
    if (Left() < bytes) return Ends(what);
    pos_ += bytes;
    return true;
  }

  // A NUL-terminated text in a field of `field` bytes.
  bool Fixed(std::string& out, std::string_view what, size_t field) {
    if (Left() < field) return Ends(what);
    auto begin = data_.begin() + static_cast<ptrdiff_t>(pos_);
    // The search stays inside the field, so a missing NUL cannot pull in bytes of the next one.
    // Whatever stands behind the NUL is skipped unseen.
    auto nul = std::find(begin, begin + static_cast<ptrdiff_t>(field), 0);
    if (nul == begin + static_cast<ptrdiff_t>(field)) {
      return Fail(pos_, std::string(what) + " has no NUL within its " + std::to_string(field) + " bytes");
    }
    out.assign(begin, nul);
    pos_ += field;
    return true;
  }
  bool Name(std::string& out, std::string_view what) { return Fixed(out, what, kName32Bytes); }
  // The comment field: its last byte is taken as NUL, so it always has one.
  bool Comment(std::string& out) {
    if (Left() < kName32Bytes) return Ends("the comment");
    const char* begin = reinterpret_cast<const char*>(data_.data() + pos_);
    // Leaving out the last byte stands in for its NUL. A comment that fills the field completely
    // is read one byte short, where Fixed would refuse the file.
    std::string_view field(begin, kName32Bytes - 1);
    out.assign(field.substr(0, field.find('\0')));
    pos_ += kName32Bytes;
    return true;
  }

  // A padded text of at most `max` bytes.
  bool Text(std::string& out, std::string_view what, size_t max) {
    std::optional<std::string_view> text = PeekText();
    if (!text) return Fail(pos_, std::string(what) + " runs to the end of the file without its NUL");
    // Checked on the view before anything is copied, so an overlong text costs no allocation.
    if (text->size() > max) {
      return Fail(
          pos_, std::string(what) + " is " + std::to_string(text->size()) + " bytes, more than " + std::to_string(max));
    }
    // The padding has to be counted as WordWriter::PaddedText writes it; otherwise every item
    // after this text would be read from the wrong place.
    size_t words = PaddedTextWords(text->size());
    if (Left() < words * 4) return Ends(std::string(what) + "'s padding");
    out.assign(*text);
    pos_ += words * 4;
    return true;
  }
  // A padded text of at most the text buffer's length.
  bool Text(std::string& out, std::string_view what) { return Text(out, what, limits_.text_bytes - 1); }
  // The text that starts here, up to its NUL, or nothing without one.
  std::optional<std::string_view> PeekText() const {
    auto begin = data_.begin() + static_cast<ptrdiff_t>(pos_);
    auto nul = std::find(begin, data_.end(), 0);
    // Returning here also covers empty data, so `begin` is dereferenced below only when there is a
    // byte. The view points into the reader's data and does not move the position.
    if (nul == data_.end()) return std::nullopt;
    return std::string_view(reinterpret_cast<const char*>(&*begin), static_cast<size_t>(nul - begin));
  }

  bool Ends(std::string_view what) { return Fail(pos_, "the file ends inside " + std::string(what)); }

  // Before an entry of a set of at most `limit` entries that has `count`.
  bool Room(size_t count, size_t limit, std::string_view set) {
    // `count` is the number of entries held so far, so call this before adding one: with a limit
    // of 2, the third entry is refused when count is 2.
    if (count < limit) return true;
    return Fail(pos_, "more " + std::string(set) + " than the game's " + std::to_string(limit));
  }

 private:
  std::span<const uint8_t> data_;
  const SlotLimits& limits_;
  size_t pos_ = 0;
  SlotParse result_;
};

bool ReadHeader(SlotReader& in, SlotFile& file) {
  uint32_t in_use = 0;
  if (!in.Word(in_use, "the in-use word")) return false;
  if (in_use != kInUse) {
    // The one fault that is not kDamaged: it lets a caller tell a file without a saved game from a
    // broken one.
    return in.Fail(0, "word 0 is " + std::to_string(in_use) + ", not 1: no game saved here", SlotFault::kNotSaved);
  }
  if (!in.Skip(kHeaderZeroBytes, "the header") || !in.Fixed(file.memo, "the memo", kMemoBytes) ||
      !in.Comment(file.comment) || !in.Name(file.voice_name, "the backlog voice name") ||
      !in.Name(file.file_name, "the script file name") || !in.Name(file.section_label, "the section label") ||
      !in.Name(file.marker, "the marker")) {
    return false;
  }
  // The offset is noted before the word is read, so that a fault points at the word and not behind
  // it. The same pattern returns in the functions below.
  size_t at = in.Offset();
  if (!in.Word(file.line, "the line number")) return false;
  if (file.line < 0) return in.Fail(at, "line number " + std::to_string(file.line));
  at = in.Offset();
  if (!in.Word(file.cursor_offset, "the cursor offset")) return false;
  // The sign is tested first, because a negative number cast to size_t would become huge. With a
  // text buffer of 100 bytes, 0 to 99 pass.
  if (file.cursor_offset < 0 || static_cast<size_t>(file.cursor_offset) >= in.Limits().text_bytes) {
    return in.Fail(at, "cursor offset " + std::to_string(file.cursor_offset) + " outside the text buffer of " +
                           std::to_string(in.Limits().text_bytes) + " bytes");
  }
  return in.Text(file.pending_log, "the pending log") && in.Text(file.page_text, "the page text");
}

bool ReadStateWords(SlotReader& in, SlotFile& file) {
  SlotSound& sound = file.sound;
  if (!in.Word(sound.bgm_mode, "the BGM mode") || !in.Word(sound.bgm_hold, "the BGM hold") ||
      !in.Name(sound.bgm_name, "the BGM name") || !in.Word(sound.se_mode, "the SE mode") ||
      !in.Name(sound.se_name, "the SE name") || !in.Word(sound.env_mode, "the ENV mode") ||
      !in.Name(sound.env_name, "the ENV name") || !in.Word(file.colour_filter, "the colour filter")) {
    return false;
  }
  size_t at = in.Offset();
  if (!in.Word(file.current_window, "the current window")) return false;
  const SlotLimits& limits = in.Limits();
  // -1 is accepted besides the real window numbers: with a limit of 4 windows, -1 to 3 pass.
  if (file.current_window < -1 ||
      (file.current_window >= 0 && static_cast<uint64_t>(file.current_window) >= limits.windows)) {
    return in.Fail(at, "current window " + std::to_string(file.current_window) + " outside the game's " +
                           std::to_string(limits.windows) + " windows");
  }
  int32_t reserved = 0;  // always 1, not read
  return in.Word(file.mode, "the script mode") && in.Word(file.wait_state, "the wait state") &&
         in.Word(reserved, "the state words") && in.Word(file.window_redraw, "the window-redraw flag") &&
         in.Expect(kTagStk);
}

bool ReadFrame(SlotReader& in, SlotFrame& frame, bool first) {
  size_t at = in.Offset();
  if (!in.Text(frame.name, "a frame name")) return false;
  // One comparison covers two rules: the first frame must be "top" and no other may be. It is true
  // when exactly one of the two holds.
  if (first != (frame.name == "top")) {
    return in.Fail(at, first ? "the call stack does not start with \"top\"" : "a second \"top\" frame");
  }
  if (frame.name == "top") return true;
  if (frame.name == "wh") return in.Word(frame.line, "a loop frame");
  if (frame.name == "gsb") {
    return in.Text(frame.file_name, "a call frame's file name") &&
           in.Text(frame.section_label, "a call frame's section label") && in.Word(frame.line, "a call frame") &&
           in.Text(frame.marker, "a call frame's marker");
  }
  if (frame.name == "jsb") {
    return in.Text(frame.section_label, "a jump frame's section label") && in.Word(frame.line, "a jump frame");
  }
  // The name is converted because it is CP932 text from the file, while the reason is built as
  // UTF-8.
  return in.Fail(at, "unknown frame \"" + platform::Cp932ToUtf8(frame.name) + "\"");
}

bool ReadCallStack(SlotReader& in, SlotFile& file) {
  while (!in.Take(kTagVar)) {
    if (in.Left() < 4) return in.Ends("the call stack (no tag \"VAR\")");
    if (!ReadFrame(in, file.call_stack.emplace_back(), file.call_stack.empty())) return false;
  }
  // Reached when "VAR" follows "STK" directly. Take has already moved past the tag, so 4 is taken
  // off to point the fault at it.
  if (file.call_stack.empty()) return in.Fail(in.Offset() - 4, "the call stack does not start with \"top\"");
  return true;
}

// One record or container element: name, kind word, value.
bool ReadValue(SlotReader& in, SlotVariable& v) {
  if (!in.Text(v.name, "a variable name")) return false;
  size_t at = in.Offset();
  uint32_t kind = 0;
  if (!in.Word(kind, "a variable's kind word")) return false;
  // Tested before the narrowing below: 0x124 would otherwise be cut to 0x24 and pass for '$'.
  if (kind > 0xFF) return in.Fail(at, "kind word " + std::to_string(kind) + " is not a character");
  v.kind = static_cast<char>(kind);
  if (v.kind == '$') return in.Text(v.text, "a text variable");
  if (HasValue(v.kind)) return in.Word(v.cell, "a variable's value");
  // Other kinds, '*' among them, end with the kind word; the elements of a '*' are left to
  // ReadVariables.
  return true;
}

// Serves two sections: the variables end at "DEF" and the constants at "SEL".
bool ReadVariables(SlotReader& in, uint32_t end_tag, std::vector<SlotVariable>& records) {
  while (!in.Take(end_tag)) {
    if (in.Left() < 4) return in.Ends("the variables (no tag " + TagName(end_tag) + ")");
    SlotVariable& record = records.emplace_back();
    if (!ReadValue(in, record)) return false;
    if (record.kind != '*') continue;
    // The elements run while the names are the first element's.
    while (in.Peek() && in.Peek() != end_tag) {
      std::optional<std::string_view> name = in.PeekText();
      // The name is looked at without being consumed, so one that differs stays in place for the
      // outer loop to read as the next record. After a '*', the names a, a, b give two elements
      // and then the record b. The first item has nothing to be compared with and is taken as an
      // element. A name without its NUL also breaks out here, and ReadValue then reports it.
      if (!record.elements.empty() && name != record.elements.front().name) break;
      if (!ReadValue(in, record.elements.emplace_back())) return false;
    }
  }
  return true;
}

bool ReadChoices(SlotReader& in, SlotFile& file) {
  size_t at = in.Offset();
  int32_t count = 0;
  if (!in.Word(count, "the choice count")) return false;
  // Must come before the resize, so that a damaged count cannot ask for a huge allocation.
  if (count < 0 || static_cast<uint64_t>(count) > in.Limits().choices) {
    return in.Fail(at,
                   "choice count " + std::to_string(count) + " outside 0 ... " + std::to_string(in.Limits().choices));
  }
  file.choices.resize(static_cast<size_t>(count));
  for (SlotChoice& c : file.choices) {
    if (!in.Word(c.x, "a choice") || !in.Word(c.y, "a choice") || !in.Word(c.width, "a choice") ||
        !in.Word(c.height, "a choice") || !in.Text(c.text, "a choice's text")) {
      return false;
    }
  }
  return in.Expect(kTagWnd);
}

// The list must name the fields in file order, matching the loops over values in the Write
// functions.
bool ReadWords(SlotReader& in, std::initializer_list<int32_t*> fields, std::string_view what) {
  for (int32_t* field : fields) {
    if (!in.Word(*field, what)) return false;
  }
  return true;
}

bool ReadWindowButtons(SlotReader& in, std::vector<SlotWindowButton>& buttons) {
  size_t at = in.Offset();
  // An entry starts with a picture name, never empty; a zero byte there is
  // the reserved word of the next window.
  for (;;) {
    std::optional<uint32_t> word = in.Peek();
    if (!word) return in.Ends("the window buttons (no tag \"SPR\")");
    // The buttons have no count, so two things end them: the "SPR" tag after the last window, or a
    // zero first byte. A picture name that starts with "SPR" and a NUL would count as the tag.
    if (*word == kTagSpr || in.PeekByte() == 0) break;
    SlotWindowButton& b = buttons.emplace_back();
    if (!in.Name(b.picture, "a window button's picture name") || !in.Name(b.command, "a window button's command") ||
        !ReadWords(in, {&b.x, &b.y}, "a window button") ||
        !in.Name(b.overlay_picture, "a window button's overlay name") ||
        !ReadWords(in, {&b.overlay_x, &b.overlay_y}, "a window button")) {
      return false;
    }
  }
  if (buttons.empty()) return in.Fail(at, "the tag \"BTN\" without a button");
  return true;
}

bool ReadWindow(SlotReader& in, SlotWindow& w) {
  if (!ReadWords(in,
                 {&w.reserved, &w.x, &w.y, &w.width, &w.height, &w.tint_percent, &w.area_x, &w.area_y, &w.area_width,
                  &w.area_height},
                 "a window entry") ||
      !in.Colour(w.area_color, "a window entry") ||
      !ReadWords(in,
                 {&w.area_opacity, &w.origin_x, &w.origin_y, &w.line_spacing, &w.char_spacing, &w.lines_per_page,
                  &w.chars_per_line},
                 "a window entry")) {
    return false;
  }
  // Keeps the fourth byte at 0 after reading, as WriteWindows does when writing, so a window
  // survives a round trip unchanged.
  w.area_color.fourth = 0;
  // The optional parts are tried once each, in written order. If FRM came after FP, it would be
  // left unread here, and ReadWindows would report it as out of order.
  if (in.Take(kTagFrm)) {
    SlotFramePicture& f = w.frame.emplace();
    if (!in.Name(f.picture, "the frame picture name") || !ReadWords(in, {&f.x, &f.y}, "the frame part")) return false;
  }
  if (in.Take(kTagFp)) {
    SlotPromptIcon& icon = w.fp_icon.emplace();
    if (!in.Name(icon.picture, "the F-prompt icon name") ||
        !ReadWords(in, {&icon.x, &icon.y, &icon.cells_minus1, &icon.auto_position}, "the F-prompt part")) {
      return false;
    }
  }
  if (in.Take(kTagPp)) {
    SlotPromptIcon& icon = w.pp_icon.emplace();
    if (!in.Name(icon.picture, "the P-prompt icon name") ||
        !ReadWords(in, {&icon.x, &icon.y, &icon.cells_minus1}, "the P-prompt part")) {
      return false;
    }
  }
  // A window without the "BTN" tag is complete as it stands, so a failed Take counts as success.
  return !in.Take(kTagBtn) || ReadWindowButtons(in, w.buttons);
}

bool ReadWindows(SlotReader& in, SlotFile& file) {
  while (!in.Take(kTagSpr)) {
    std::optional<uint32_t> word = in.Peek();
    if (!word) return in.Ends("the windows (no tag \"SPR\")");
    // A window entry starts with its reserved word, which is 0.
    if (std::find(kAllTags.begin(), kAllTags.end(), *word) != kAllTags.end()) {
      return in.Fail(in.Offset(), "the tag " + TagName(*word) + " out of order");
    }
    // Room is evaluated first, so no window is added once the limit is reached.
    if (!in.Room(file.windows.size(), in.Limits().windows, "windows") || !ReadWindow(in, file.windows.emplace_back())) {
      return false;
    }
  }
  return true;
}

bool ReadSprites(SlotReader& in, SlotFile& file) {
  while (!in.Take(kTagBuf)) {
    if (in.Left() < 4) return in.Ends("the sprites (no tag \"BUF\")");
    if (!in.Room(file.sprites.size(), in.Limits().sprites, "sprites")) return false;
    SlotSprite& s = file.sprites.emplace_back();
    if (!in.Name(s.picture, "a sprite's picture name") ||
        !ReadWords(in, {&s.x, &s.y, &s.cells_minus1, &s.cell, &s.sprite_class, &s.blend, &s.anchor, &s.animation},
                   "a sprite entry")) {
      return false;
    }
  }
  return true;
}

// Its last step takes the "BTN" that WriteEffects puts out, leaving ReadScriptButtons at the first
// button or at "ANM".
bool ReadEffects(SlotReader& in, SlotEffects& e) {
  return ReadWords(in,
                   {&e.raster_state, &e.raster_kind, &e.background_colour, &e.readal, &e.right_click_button,
                    &e.weather_state, &e.weather_kind, &e.overlay_state},
                   "the effects") &&
         in.Name(e.overlay_picture, "the overlay picture name") &&
         ReadWords(in, {&e.overlay_dx, &e.overlay_dy}, "the effects") && in.Expect(kTagBtn);
}

bool ReadScriptButtons(SlotReader& in, SlotFile& file) {
  while (!in.Take(kTagAnm)) {
    if (in.Left() < 4) return in.Ends("the script buttons (no tag \"ANM\")");
    if (!in.Room(file.script_buttons.size(), in.Limits().script_buttons, "script buttons")) return false;
    SlotScriptButton& b = file.script_buttons.emplace_back();
    if (!in.Name(b.picture, "a script button's picture name") || !ReadWords(in, {&b.x, &b.y}, "a script button") ||
        !in.Text(b.label, "a script button's label", kButtonLabelBytes - 1) ||
        !ReadWords(in, {&b.label_x, &b.label_y}, "a script button")) {
      return false;
    }
  }
  return in.Expect(kTagGg);
}

bool ReadGauges(SlotReader& in, SlotFile& file) {
  // The end of the data is the normal end here, so leftover bytes count as the start of another
  // entry: 85 bytes give two gauges of 40 and then a fault for the remaining 5.
  while (in.Left() > 0) {
    if (!in.Room(file.gauges.size(), in.Limits().gauges, "gauges")) return false;
    if (in.Left() < kGaugeBytes) return in.Ends("a gauge entry");
    SlotGauge& g = file.gauges.emplace_back();
    // The results of these reads are not tested because the size check above has already made sure
    // of all ten words.
    in.Colour(g.colour, "a gauge entry");
    ReadWords(in, {&g.x, &g.y, &g.width, &g.height, &g.opacity, &g.shown, &g.direction, &g.maximum, &g.value},
              "a gauge entry");
  }
  return true;
}

}  // namespace

std::optional<std::string> SlotFileName(int slot) {
  // kQuickSaveSlot has to lie below kSlotCount too, or it would be turned away here before its own
  // number is chosen.
  if (slot < 0 || slot >= kSlotCount) return std::nullopt;
  // Slot 99 wraps round to 00; the quick slot is 101.
  int number = slot == kQuickSaveSlot ? 101 : (slot + 1) % 100;
  char name[16];
  // Two digits are a minimum, not a maximum: slot 0 gives file01.dat, slot 98 file99.dat, slot 99
  // file00.dat, and the quick slot file101.dat.
  std::snprintf(name, sizeof name, "file%02d.dat", number);
  return name;
}

std::optional<std::string> SlotThumbnailFileName(int slot) {
  std::optional<std::string> name = SlotFileName(slot);
  // The 4 is the length of ".dat", so file01.dat becomes file01c.dat. An invalid slot stays empty.
  if (name) name->insert(name->size() - 4, "c");
  return name;
}

// The order of these calls is the file format. The tag after "VAR" data is the "DEF" of the next
// call, so leaving out or swapping a section also removes the end mark of the one before it.
std::vector<uint8_t> EncodeSlotFile(const SlotFile& file) {
  SlotWriter out;
  WriteHeader(out, file);
  WriteStateWords(out, file);
  WriteCallStack(out, file.call_stack);
  WriteVariables(out, kTagVar, file.variables);
  WriteVariables(out, kTagDef, file.constants);
  WriteChoices(out, file.choices);
  WriteWindows(out, file.windows);
  WriteSprites(out, file.sprites);
  WriteEffects(out, file.effects);
  WriteScriptButtons(out, file.script_buttons);
  WriteGauges(out, file.gauges);
  return out.Take();
}

SlotParse ParseSlotFile(std::span<const uint8_t> bytes, const SlotLimits& limits) {
  SlotReader in(bytes, limits);
  SlotFile file;
  // Each step runs only when the one before it succeeded.
  bool whole = ReadHeader(in, file) && ReadStateWords(in, file) && ReadCallStack(in, file) &&
               ReadVariables(in, kTagDef, file.variables) && ReadVariables(in, kTagSel, file.constants) &&
               ReadChoices(in, file) && ReadWindows(in, file) && ReadSprites(in, file) &&
               ReadEffects(in, file.effects) && ReadScriptButtons(in, file) && ReadGauges(in, file);
  return in.Result(whole, std::move(file));
}

// The status tells whether the file could be read, and the parse whether its content is usable. A
// file can be kOk and still carry a fault, so a caller has to check both.
SlotRead ReadSlotFile(const std::filesystem::path& save_dir, int slot, const SlotLimits& limits) {
  SlotRead result;
  std::optional<std::string> name = SlotFileName(slot);
  if (!name) {
    result.status = ReadStatus::kMissing;
    return result;
  }
  // Asks for one byte more than is allowed, which makes an oversized file show up as a size above
  // the maximum without loading all of it.
  FileRead read = ReadWholeFile(save_dir / *name, kSlotFileMaxBytes + 1, platform::Oversize::kReadPrefix);
  result.status = read.status;
  if (read.status != ReadStatus::kOk) return result;
  if (read.bytes.size() > kSlotFileMaxBytes) {
    result.parse.fault = SlotFault::kDamaged;
    result.parse.fault_offset = kSlotFileMaxBytes;
    result.parse.reason = "larger than " + std::to_string(kSlotFileMaxBytes) + " bytes";
    return result;
  }
  result.parse = ParseSlotFile(read.bytes, limits);
  return result;
}

namespace {

// The text of a fixed field up to its NUL, with its last byte a NUL whatever the file holds.
std::string HeaderText(const std::vector<uint8_t>& bytes, size_t offset, size_t field) {
  if (bytes.size() <= offset) return {};
  // The end is the nearer of the file's end and the field's last byte, which is never part of the
  // text. For offset 16 and a field of 64 that is 79, or 50 in a file of 50 bytes, so a short file
  // yields what it has.
  const size_t end = std::min(bytes.size(), offset + field - 1);
  const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset);
  return std::string(first, std::find(first, bytes.begin() + static_cast<std::ptrdiff_t>(end), uint8_t{0}));
}

// These follow from WriteHeader: 4 bytes in use and 12 zero bytes come before the memo, and 64
// bytes of memo before the comment. They must be changed together with it.
constexpr size_t kMemoOffset = 16, kCommentOffset = 80;

}  // namespace

// Reads only the start of the file, up to the end of the comment, so listing many slots stays
// cheap. Neither the in-use word nor the rest is checked: `exists` means that the file could be
// read, not that ParseSlotFile would accept it.
SlotSummary ReadSlotSummary(const std::filesystem::path& save_dir, int slot) {
  SlotSummary summary;
  std::optional<std::string> name = SlotFileName(slot);
  if (!name) return summary;
  const FileRead read =
      ReadWholeFile(save_dir / *name, kCommentOffset + kName32Bytes, platform::Oversize::kReadPrefix);
  if (read.status != ReadStatus::kOk) return summary;
  summary.exists = true;
  summary.modified_ns = read.modified_ns;
  summary.memo = HeaderText(read.bytes, kMemoOffset, kMemoBytes);
  summary.comment = HeaderText(read.bytes, kCommentOffset, kName32Bytes);
  return summary;
}

// Empty for an invalid slot or a failed read. A short file is returned as it is, so the caller
// must compare the size with kThumbnailBytes before using it as a picture.
std::vector<uint8_t> ReadSlotThumbnail(const std::filesystem::path& save_dir, int slot) {
  std::optional<std::string> name = SlotThumbnailFileName(slot);
  if (!name) return {};
  FileRead read = ReadWholeFile(save_dir / *name, kThumbnailBytes, platform::Oversize::kReadPrefix);
  return read.status == ReadStatus::kOk ? std::move(read.bytes) : std::vector<uint8_t>{};
}

bool WriteSlotFile(const std::filesystem::path& save_dir, int slot, const SlotFile& file) {
  std::optional<std::string> name = SlotFileName(slot);
  // An invalid slot gives false before anything is encoded or written.
  return name && ReplaceFile(save_dir / *name, EncodeSlotFile(file));
}

bool WriteSlotThumbnail(const std::filesystem::path& save_dir, int slot, std::span<const uint8_t> bgra) {
  std::optional<std::string> name = SlotThumbnailFileName(slot);
  // The size must match exactly; a picture of any other size leaves the existing thumbnail
  // untouched.
  return name && bgra.size() == kThumbnailBytes && ReplaceFile(save_dir / *name, bgra);
}

}  // namespace tul::persistence
