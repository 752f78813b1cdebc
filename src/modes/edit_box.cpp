/*
 * A one-line Shift-JIS text box that draws itself. While it has the focus, OnMessage sends
 * finished text to Insert and editing keys to HandleKey, and keeps the input method's unfinished
 * text apart in composition_. caret_ is a byte offset into text_ that must stay on a character
 * boundary, and a selection covers the whole text. Draw renders into the box's own surface,
 * scrolled so that the caret stays in view, and copies that to the target.
 */
#include "modes/edit_box.h"

#include <algorithm>

#include "platform/text_codec.h"
#include "render/blend.h"
#include "base/settings.h"

namespace tul {

using namespace platform;

namespace {

constexpr uint32_t kPaper = 0xFFFFFFFF;
constexpr uint32_t kFrame = 0xFF7F7F7F;
constexpr uint32_t kInk = 0x00000000;          // 0x00BBGGRR
constexpr uint32_t kCompositionInk = 0x00801000;
constexpr uint32_t kCompositionLine = 0xFF001080;  // a pixel: blue, green, red, alpha
constexpr uint32_t kCaret = 0xFF000000;
constexpr uint32_t kSelection = 0xFF804020;  // a pixel: blue, green, red, alpha
constexpr uint32_t kSelectedInk = 0x00FFFFFF;
constexpr int kMargin = 2;

// Clips to the surface, so callers may pass rectangles that stick out, such as the selection of a
// scrolled text.
void FillRect(CBuffer& b, int x, int y, int w, int h, uint32_t pixel) {
  int x0 = std::max(0, x), x1 = std::min(b.Width(), x + w);
  int y0 = std::max(0, y), y1 = std::min(b.Height(), y + h);
  for (int yy = y0; yy < y1; ++yy)
    for (int xx = x0; xx < x1; ++xx) *b.Pixel32(xx, yy) = pixel;
}

// Drops control characters: a one-line box holds none.
std::string Printable(const std::string& sjis) {
  std::string out;
  for (size_t i = 0; i < sjis.size(); ++i) {
    auto c = static_cast<unsigned char>(sjis[i]);
    // A two-byte character is copied whole, so its trail byte is not tested on its own; a lead
    // byte at the very end is dropped.
    if (IsSjisLead(c) && i + 1 < sjis.size()) {
      out.append(sjis, i, 2);
      ++i;
    } else if (c >= 0x20 && c != 0x7F && !IsSjisLead(c)) {
      out.push_back(sjis[i]);
    }
  }
  return out;
}

}  // namespace

CEditBox::~CEditBox() { SetFocus(false); }

bool CEditBox::Create(Rect where, int control_id, size_t byte_limit) {
  if (where.w <= 2 * kMargin || where.h <= 2 * kMargin || where.x < 0 || where.y < 0 ||
      where.x + where.w > kScreenWidth || where.y + where.h > kScreenHeight)
    return false;
  if (surface_.Create(kBufferHeap, where.w, where.h, nullptr) != 0) return false;
  rect_ = where;
  id_ = control_id;
  limit_ = byte_limit;
  visible_ = false;
  text_.clear();
  composition_.clear();
  caret_ = 0;
  scroll_ = 0;
  return true;
}

void CEditBox::Show(bool visible) {
  visible_ = visible;
  if (!visible) SetFocus(false);
}

void CEditBox::SetFocus(bool focused) {
  // Keeps the host's start and stop calls paired, so repeated calls do no harm.
  if (focused == focused_) return;
  focused_ = focused;
  composition_.clear();
  if (focused) {
    host_.StartTextInput(rect_);
  } else {
    host_.StopTextInput();
  }
}

void CEditBox::SetText(std::string_view sjis) {
  text_.clear();
  caret_ = 0;
  selected_ = false;
  // Goes through Insert so that the byte limit and the control character filter apply here too.
  Insert(std::string(sjis));
}

void CEditBox::ReplaceSelection() {
  if (!selected_) return;
  selected_ = false;
  text_.clear();
  caret_ = 0;
}

void CEditBox::Insert(const std::string& sjis) {
  std::string add = Printable(sjis);
  // Text with nothing printable in it leaves the selection standing.
  if (!add.empty()) ReplaceSelection();
  for (size_t i = 0; i < add.size();) {
    size_t length = IsSjisLead(static_cast<unsigned char>(add[i])) ? 2 : 1;
    // The limit counts bytes and a character goes in whole or not at all. With 4 of 5 bytes used,
    // a two-byte character ends the insertion, and whatever follows it is dropped too.
    if (text_.size() + length > limit_) break;
    text_.insert(caret_, add, i, length);
    caret_ += length;
    i += length;
  }
}

size_t CEditBox::NextBoundary(size_t pos) const {
  if (pos >= text_.size()) return text_.size();
  // The minimum keeps the result inside the text should it end in a lone lead byte.
  return std::min(text_.size(), pos + (IsSjisLead(static_cast<unsigned char>(text_[pos])) ? 2 : 1));
}

// Walks from the start: a trail byte can look like a lead byte.
size_t CEditBox::PreviousBoundary(size_t pos) const {
  size_t previous = 0;
  // For a two-byte character followed by a letter, position 3 visits 0 and 2 and gives 2; position
  // 0 gives 0.
  for (size_t i = 0; i < pos; i = NextBoundary(i)) previous = i;
  return previous;
}

void CEditBox::HandleKey(int code) {
  if ((code == kKeyBackspace || code == kKeyDelete) && selected_) return ReplaceSelection();
  // Keys that type something arrive as text as well and replace the selection then.
  if (code == kKeyLeft || code == kKeyRight || code == kKeyHome || code == kKeyEnd) selected_ = false;
  switch (code) {
    case kKeyBackspace:
      if (caret_ > 0) {
        size_t from = PreviousBoundary(caret_);
        text_.erase(from, caret_ - from);
        caret_ = from;
      }
      break;
    // At the end of the text the next boundary is the caret itself, so nothing is erased.
    case kKeyDelete: text_.erase(caret_, NextBoundary(caret_) - caret_); break;
    case kKeyLeft: caret_ = PreviousBoundary(caret_); break;
    case kKeyRight: caret_ = NextBoundary(caret_); break;
    case kKeyHome: caret_ = 0; break;
    case kKeyEnd: caret_ = text_.size(); break;
    default: break;
  }
}

// Returns 1 for a message the box has used and 0 for one left to others.
int CEditBox::OnMessage(const Message& msg) {
  if (!focused_) return 0;
  switch (msg.id) {
    case kMsgTextInput:
      composition_.clear();
      Insert(Utf8ToCp932(msg.text));
      return 1;
    case kMsgTextEditing:
      // Each message carries the whole unfinished text, so it replaces the old one; an empty one
      // ends the composition.
      composition_ = Printable(Utf8ToCp932(msg.text));
      return 1;
    case kMsgKeyDown: {
      int code = static_cast<int>(msg.wparam);
      // While composing, the keys belong to the input method.
      if (!composition_.empty()) return 1;
      if (code == kKeyTab || code == kKeyEnter || code == kKeyKpEnter) {
        owner_->OwnerKey(id_, code);
        return 1;
      }
      HandleKey(code);
      return 1;
    }
    default: return 0;
  }
}

int CEditBox::TextWidth(std::string_view sjis) const {
  int width = 0;
  for (size_t pos = 0; pos < sjis.size();) {
    int length = 0;
    uint32_t key = CharacterKey(sjis, pos, length);
    // Without this a character of length 0 would keep the loop from ending.
    if (length == 0) break;
    width += font_.Advance(key);
    pos += static_cast<size_t>(length);
  }
  return width;
}

// The box's own surface clips the text: glyphs that leave it are not drawn.
void CEditBox::DrawFrameAndText() {
  const int w = rect_.w, h = rect_.h;
  FillRect(surface_, 0, 0, w, h, kFrame);
  FillRect(surface_, 1, 1, w - 2, h - 2, kPaper);

  const std::string before = text_.substr(0, caret_);
  const std::string after = text_.substr(caret_);
  const int caret_x = TextWidth(before) + TextWidth(composition_);
  // One pixel is kept for the caret. In a box 100 wide room is 95: a caret at 120 sets scroll_ to
  // 25 and is drawn at 2 - 25 + 120 = 97, just inside the margin.
  const int room = w - 2 * kMargin - 1;
  if (caret_x - scroll_ > room) scroll_ = caret_x - room;
  if (caret_x < scroll_) scroll_ = caret_x;

  const int x = kMargin - scroll_;
  const int y = std::max(0, (h - font_.GlyphHeight()) / 2);
  // A selected text is drawn alone, without composition or caret.
  if (selected_) {
    FillRect(surface_, x, y, TextWidth(text_), font_.GlyphHeight(), kSelection);
    font_.DrawString(text_, surface_, x, y, kSelectedInk, static_cast<int>(text_.size()));
    return;
  }
  font_.DrawString(before, surface_, x, y, kInk, static_cast<int>(before.size()));
  const int comp_x = x + TextWidth(before);
  font_.DrawString(composition_, surface_, comp_x, y, kCompositionInk, static_cast<int>(composition_.size()));
  if (!composition_.empty())
    FillRect(surface_, comp_x, y + font_.GlyphHeight(), TextWidth(composition_), 1, kCompositionLine);
  // caret_x includes the composition, so the rest of the text moves right to make room for it.
  font_.DrawString(after, surface_, x + caret_x, y, kInk, static_cast<int>(after.size()));
  if (focused_) FillRect(surface_, x + caret_x, y, 1, font_.GlyphHeight(), kCaret);
}

void CEditBox::Draw(CBuffer& target) {
  if (!visible_ || surface_.Empty() || target.Bits() != 32) return;
  // The box's font: bold gothic of the box height less 4; the renderer's
  // current font is given back afterwards.
  const FontDesc* previous = font_.Current();
  // Copied by value, since the pointer need not show the old font any more once SetFont has run.
  FontDesc saved = previous ? *previous : FontDesc{};
  FontDesc own;
  own.height = std::min(rect_.h - 4, CAntiFont::kMaxHeight);
  own.weight = 700;
  own.face = kDefaultFontFace;
  font_.SetFont(own);
  DrawFrameAndText();
  if (previous) font_.SetFont(saved);

  CopyRect(target, rect_.x, rect_.y, rect_.w, rect_.h, surface_, 0, 0);
}

CEditBox::Owner& CEditBox::NoOwner() {
  static Owner none;
  return none;
}

}  // namespace tul
