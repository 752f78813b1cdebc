/*
 * Paints a message box in software: it measures the wrapped text, button labels and caption,
 * derives the box rectangle from them, then copies the shown picture, darkens it and draws frame,
 * icon, text and buttons on top. Paint drives the rest. The helpers share font_, whose current
 * size and weight decide the measured widths, so a text must be measured in the weight it is drawn
 * in. They also share box_, which must be set before darkening and framing.
 */
#include "render/message_box_painter.h"

#include <algorithm>
#include <cstring>

#include "platform/font_lookup.h"
#include "platform/text_codec.h"
#include "render/blend.h"

namespace tul {

using platform::MsgIcon;
using platform::Rect;

namespace {

constexpr int kTextHeight = 20;
constexpr int kLinePitch = 28;
constexpr int kMargin = 24;
constexpr int kTitleBar = 40;
// The shapes in DrawIcon and InTriangle use fixed coordinates for a 48-pixel square, so changing
// this value alone crops or pads them instead of scaling.
constexpr int kIconSize = 48;
constexpr int kIconGap = 20;
constexpr int kButtonWidth = 128;
constexpr int kButtonHeight = 34;
constexpr int kButtonGap = 16;
constexpr int kMinBoxWidth = 400;
constexpr int kMaxBoxWidth = 900;
constexpr int kMaxBoxHeight = 640;
constexpr int kShadeRows = 16;
constexpr int kPictureShade = 120;  // of 256: how much of the picture is taken away
constexpr int kShadowShade = 96;
constexpr int kShadowOffset = 6;

// Colours are 0x00BBGGRR.
constexpr uint32_t kBorder = 0x00505050;
constexpr uint32_t kBody = 0x00F2F2F2;
constexpr uint32_t kTitle = 0x00704A26;
constexpr uint32_t kCaptionInk = 0x00FFFFFF;
constexpr uint32_t kTextInk = 0x00202020;
constexpr uint32_t kButtonFace = 0x00E1E1E1;
constexpr uint32_t kButtonHover = 0x00F7E8DC;
constexpr uint32_t kButtonPressed = 0x00C4C4C4;
constexpr uint32_t kButtonEdge = 0x00A0A0A0;
constexpr uint32_t kFocusEdge = 0x00D77800;
constexpr uint32_t kInfoBlue = 0x00D07020;
constexpr uint32_t kErrorRed = 0x002828D0;
constexpr uint32_t kWarningYellow = 0x0000C8F8;
constexpr uint32_t kWhite = 0x00FFFFFF;

constexpr const char kEllipsis[] = "\x81\x63";  // …
// Per button set, left to right: OK | OK, キャンセル | はい, いいえ | OK, 今後このメッセージを表示しない.
constexpr std::string_view kButtonLabels[4][2] = {
    {"OK", ""},
    {"OK", "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b"},
    {"\x82\xcd\x82\xa2", "\x82\xa2\x82\xa2\x82\xa6"},
    {"OK", "\x8d\xa1\x8c\xe3\x82\xb1\x82\xcc\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x82\xf0\x95\x5c"
           "\x8e\xa6\x82\xb5\x82\xc8\x82\xa2"}};

// '@' and a digit are plain text in a message, never picture glyphs.
uint32_t PlainCharacter(std::string_view s, size_t pos, int& length) { return CharacterKey(s, pos, length, false); }

// The longest prefix of the line after which an ellipsis still fits.
void EndWithEllipsis(const CAntiFont& font, WrappedLine& line, int width) {
  // A whole cell is held back for the ellipsis before a character is accepted: with a cell of 20
  // and a width of 100, characters stay while the pen after them is at most 80. An empty line
  // becomes the ellipsis alone.
  const int cell = font.RowBytes();
  size_t keep = 0;
  int pen = 0;
  for (size_t pos = 0; pos < line.sjis.size();) {
    int length = 0;
    const uint32_t key = PlainCharacter(line.sjis, pos, length);
    if (length == 0 || pen + font.Advance(key) + cell > width) break;
    pen += font.Advance(key);
    pos += static_cast<size_t>(length);
    keep = pos;
  }
  line.sjis.resize(keep);
  line.sjis += kEllipsis;
  line.extent = pen + cell;
}

// Blends the colour over a size x size square at (x, y) by the share of 4 x 4
// sample points that fall inside the shape (given in the square's coordinates).
template <class Inside>
void FillShape(CBuffer& target, int x, int y, int size, uint32_t colour, Inside inside) {
  // Pixels lie blue, green, red in memory, so blue is taken out of bits 16 to 23 first.
  const int ink[3] = {static_cast<int>((colour >> 16) & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                      static_cast<int>(colour & 0xFF)};
  for (int py = 0; py < size; ++py) {
    if (y + py < 0 || y + py >= target.Height()) continue;
    for (int px = 0; px < size; ++px) {
      if (x + px < 0 || x + px >= target.Width()) continue;
      int n = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) n += inside(px + (sx + 0.5) / 4, py + (sy + 0.5) / 4) ? 1 : 0;
      if (n == 0) continue;
      auto* p = reinterpret_cast<uint8_t*>(target.Pixel32(x + px, y + py));
      // The hits out of 16 are the opacity: with n = 8, a channel of 100 and ink of 200 give 150,
      // and n = 16 gives the ink itself. The fourth byte is left alone.
      for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(p[c] + (ink[c] - p[c]) * n / 16);
    }
  }
}

auto Disc(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

// Points within half a stroke width of the segment from (ax, ay) to (bx, by).
auto Stroke(double ax, double ay, double bx, double by, double half_width) {
  // Projects the point onto the segment and clamps to its ends, which makes the caps round. For
  // (24, 21) to (24, 36) with half width 3.5, the point (24, 39) gets t = 1.2, clamped to 1, and
  // lies 3 from the end, so it is inside. The two ends must differ, or the division is by zero.
  return [=](double x, double y) {
    const double dx = bx - ax, dy = by - ay;
    const double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    const double ex = x - (ax + t * dx), ey = y - (ay + t * dy);
    return ex * ex + ey * ey <= half_width * half_width;
  };
}

bool InTriangle(double x, double y) {
  // (24, 3), (46, 44), (2, 44), clockwise on screen.
  auto edge = [&](double ax, double ay, double bx, double by) { return (bx - ax) * (y - ay) - (by - ay) * (x - ax); };
  // With the corners in this order, a point inside has a non-negative cross product against each
  // edge; (24, 30) gives 594, 616 and 594. Points on an edge count as inside.
  return edge(24, 3, 46, 44) >= 0 && edge(46, 44, 2, 44) >= 0 && edge(2, 44, 24, 3) >= 0;
}

}  // namespace

// Fills each line greedily, character by character, without regard to words. The result is empty
// for empty text, for max_lines of 0 or less, and when one cell is wider than the width; that last
// check means a fresh line can take at least one character.
std::vector<WrappedLine> WrapMessageText(const CAntiFont& font, std::string_view sjis, int width,
                                         int max_lines) {
  std::vector<WrappedLine> lines;
  const int cell = font.RowBytes();
  if (max_lines <= 0 || cell <= 0 || width < cell) return lines;
  WrappedLine line;
  int pen = 0;
  auto next_line = [&] {
    lines.push_back(std::move(line));
    line = WrappedLine{};
    pen = 0;
  };
  // One line more than fits is enough to know that text is left over.
  for (size_t pos = 0; pos < sjis.size() && static_cast<int>(lines.size()) <= max_lines;) {
    int length = 0;
    uint32_t key = PlainCharacter(sjis, pos, length);
    if (length == 0) break;
    std::string_view ch = sjis.substr(pos, static_cast<size_t>(length));
    pos += static_cast<size_t>(length);
    if (key == '\n') {
      next_line();
      continue;
    }
    if (key == '\t') {
      key = ' ';
      ch = " ";
    }
    if (key < 0x20 || key == 0x7F) continue;
    // The test uses the full cell, not the advance, to match how extent measures the line's right
    // edge.
    if (pen + cell > width) next_line();
    line.sjis += ch;
    line.extent = pen + cell;
    pen += font.Advance(key);
  }
  // Text ending in a line feed adds no blank last line, while blank lines in between were already
  // pushed.
  if (!line.sjis.empty()) next_line();
  if (static_cast<int>(lines.size()) > max_lines) {
    lines.resize(static_cast<size_t>(max_lines));
    EndWithEllipsis(font, lines.back(), width);
  }
  return lines;
}

CMessageBoxPainter::CMessageBoxPainter(platform::Host& host) : font_(host) {
  // Create zero-fills, so the strip is black without being drawn. On failure it stays empty and
  // Paint refuses to run.
  if (shade_.Create(kBufferHeap, platform::kScreenWidth, kShadeRows, nullptr) != 0) shade_.Release();
}

void CMessageBoxPainter::UseFont(int height, int weight) {
  FontDesc d;
  d.height = height;
  d.weight = weight;
  d.face = std::string(platform::kDefaultFaceSjis);
  font_.SetFont(d);
}

// Covers a rectangle in bands as high as the strip, the last one cut to what remains: a height of
// 194 takes twelve bands of 16 and one of 2.
void CMessageBoxPainter::Darken(CBuffer& target) {
  auto shade = [&](const Rect& r, int amount) {
    for (int y = r.y; y < r.y + r.h; y += kShadeRows)
      ConstAlphaBlit(target, r.x, y, r.w, std::min(kShadeRows, r.y + r.h - y), shade_, 0, 0, amount);
  };
  shade(Rect{0, 0, target.Width(), target.Height()}, kPictureShade);
  shade(Rect{box_.x + kShadowOffset, box_.y + kShadowOffset, box_.w, box_.h}, kShadowShade);
}

void CMessageBoxPainter::DrawLine(CBuffer& target, std::string_view sjis, int x, int y, uint32_t colour) {
  font_.DrawString(sjis, target, x, y, colour, static_cast<int>(sjis.size()), /*picture_glyphs=*/false);
}

void CMessageBoxPainter::DrawCentred(CBuffer& target, std::string_view sjis, const Rect& r, uint32_t colour) {
  const auto lines = WrapMessageText(font_, sjis, r.w, 1);
  if (lines.empty()) return;
  DrawLine(target, lines[0].sjis, r.x + (r.w - lines[0].extent) / 2, r.y + (r.h - font_.GlyphHeight()) / 2,
           colour);
}

void CMessageBoxPainter::DrawFrame(CBuffer& target, std::string_view caption_sjis) {
  FillColour(target, box_.x, box_.y, box_.w, box_.h, kBorder);
  FillColour(target, box_.x + 1, box_.y + 1, box_.w - 2, box_.h - 2, kBody);
  FillColour(target, box_.x + 1, box_.y + 1, box_.w - 2, kTitleBar - 1, kTitle);
  UseFont(kTextHeight, 700);
  // Wrapped again at the final box width, since Paint measured it against the maximum width only.
  const auto caption = WrapMessageText(font_, caption_sjis, box_.w - 2 * kMargin, 1);
  if (!caption.empty())
    DrawLine(target, caption[0].sjis, box_.x + kMargin, box_.y + (kTitleBar - font_.GlyphHeight()) / 2,
             kCaptionInk);
}

void CMessageBoxPainter::DrawIcon(CBuffer& target, MsgIcon icon, int x, int y) {
  const int s = kIconSize;
  switch (icon) {
    case MsgIcon::kNone: return;
    case MsgIcon::kInformation:
      FillShape(target, x, y, s, kInfoBlue, Disc(24, 24, 22));
      FillShape(target, x, y, s, kWhite, Disc(24, 13.5, 3.5));
      FillShape(target, x, y, s, kWhite, Stroke(24, 21, 24, 36, 3.5));
      return;
    case MsgIcon::kQuestion:
      FillShape(target, x, y, s, kInfoBlue, Disc(24, 24, 22));
      // The hook: a ring open at its lower left, then the stem and the dot.
      FillShape(target, x, y, s, kWhite, [](double px, double py) {
        const double dx = px - 24, dy = py - 17, d2 = dx * dx + dy * dy;
        return d2 >= 4.0 * 4.0 && d2 <= 10.0 * 10.0 && !(dx < 0 && dy > 0);
      });
      FillShape(target, x, y, s, kWhite, Stroke(24, 25, 24, 29, 3));
      FillShape(target, x, y, s, kWhite, Disc(24, 36.5, 3.5));
      return;
    case MsgIcon::kError:
      FillShape(target, x, y, s, kErrorRed, Disc(24, 24, 22));
      FillShape(target, x, y, s, kWhite, Stroke(15, 15, 33, 33, 3.2));
      FillShape(target, x, y, s, kWhite, Stroke(33, 15, 15, 33, 3.2));
      return;
    case MsgIcon::kWarning:
      FillShape(target, x, y, s, kWarningYellow, InTriangle);
      FillShape(target, x, y, s, kTextInk, Stroke(24, 16, 24, 30, 2.6));
      FillShape(target, x, y, s, kTextInk, Disc(24, 37, 3));
      return;
  }
}

void CMessageBoxPainter::DrawButton(CBuffer& target, const Rect& r, std::string_view label_sjis, bool focused,
                                    bool hovered, bool pressed) {
  const int edge = focused ? 2 : 1;
  FillColour(target, r.x, r.y, r.w, r.h, focused ? kFocusEdge : kButtonEdge);
  FillColour(target, r.x + edge, r.y + edge, r.w - 2 * edge, r.h - 2 * edge,
             pressed ? kButtonPressed : hovered ? kButtonHover : kButtonFace);
  const int shift = pressed ? 1 : 0;
  DrawCentred(target, label_sjis, Rect{r.x + shift, r.y + shift, r.w, r.h}, kTextInk);
}

bool CMessageBoxPainter::Paint(const platform::MessageBoxContent& content, const platform::MessageBoxState& state,
                               const uint8_t* shown, int shown_stride, uint8_t* out, int out_stride,
                               platform::MessageBoxLayout& layout) {
  using platform::kScreenHeight;
  using platform::kScreenWidth;
  // Cleared first so that a refused call does not hand back an earlier layout.
  layout = platform::MessageBoxLayout{};
  // out_stride must equal the stride InitView derives, because the view cannot be given another
  // one; shown may have wider rows, since it is copied row by row.
  if (shade_.Empty() || !shown || !out || out_stride != StrideFor(kScreenWidth, 32) ||
      shown_stride < kScreenWidth * 4)
    return false;
  UseFont(kTextHeight, 400);
  if (font_.CurrentFile().path.empty()) return false;  // no face that can show the text

  const int count = platform::MessageBoxButtonCount(content.buttons);
  const int icon_area = content.icon == MsgIcon::kNone ? 0 : kIconSize + kIconGap;
  const int fixed_height = kTitleBar + 3 * kMargin + kButtonHeight;
  // (640 - 146) / 28 gives 17 lines, so the tallest text makes a box of 17 * 28 + 146 = 622
  // pixels.
  const int max_lines = (kMaxBoxHeight - fixed_height) / kLinePitch;
  const auto lines = WrapMessageText(font_, content.text_sjis, kMaxBoxWidth - 2 * kMargin - icon_area, max_lines);
  int text_width = 0;
  for (const auto& line : lines) text_width = std::max(text_width, line.extent);
  const int text_height = static_cast<int>(lines.size()) * kLinePitch;
  // Every button of a set is as wide as its longest label needs.
  const auto& labels = kButtonLabels[static_cast<int>(content.buttons)];
  int button_width = kButtonWidth;
  for (int i = 0; i < count; ++i) {
    const auto label = WrapMessageText(font_, labels[i], kMaxBoxWidth, 1);
    if (!label.empty()) button_width = std::max(button_width, label[0].extent + 2 * kMargin);
  }

  // The caption is measured in the bold weight DrawFrame uses; the text and labels above were
  // measured at 400, as they are drawn.
  UseFont(kTextHeight, 700);
  const auto caption = WrapMessageText(font_, content.caption_sjis, kMaxBoxWidth - 2 * kMargin, 1);
  const int caption_width = caption.empty() ? 0 : caption[0].extent;
  const int buttons_width = count * button_width + (count - 1) * kButtonGap;
  // The pitch as a minimum keeps room for one line when there is neither text nor icon.
  const int content_height = std::max({text_height, icon_area ? kIconSize : 0, kLinePitch});
  // With an icon, 300 pixels of text, a short caption and two 128-pixel buttons, 68 + 300 beats
  // 272 and the margins make 416. With 200 pixels of text the buttons win: 272 + 48 = 320, raised
  // to 400.
  const int w = std::clamp(std::max({icon_area + text_width, caption_width, buttons_width}) + 2 * kMargin,
                           kMinBoxWidth, kMaxBoxWidth);
  const int h = kTitleBar + kMargin + content_height + kMargin + kButtonHeight + kMargin;
  box_ = Rect{(kScreenWidth - w) / 2, (kScreenHeight - h) / 2, w, h};

  CBuffer target;
  target.InitView(kScreenWidth, 32, kScreenHeight, out);
  for (int y = 0; y < kScreenHeight; ++y)
    std::memcpy(target.Row(y), shown + static_cast<ptrdiff_t>(y) * shown_stride, kScreenWidth * 4);
  Darken(target);
  DrawFrame(target, content.caption_sjis);

  const int content_top = box_.y + kTitleBar + kMargin;
  DrawIcon(target, content.icon, box_.x + kMargin, content_top);
  // DrawFrame left the font bold, so the text and button labels need the regular weight back.
  UseFont(kTextHeight, 400);
  // Centres the block of lines in the content area, then the glyph within its pitch: one line next
  // to an icon starts (48 - 28) / 2 = 10 pixels down, plus half of what the glyph leaves of the
  // pitch.
  const int text_top = content_top + (content_height - text_height) / 2 + (kLinePitch - font_.GlyphHeight()) / 2;
  for (size_t i = 0; i < lines.size(); ++i)
    DrawLine(target, lines[i].sjis, box_.x + kMargin + icon_area, text_top + static_cast<int>(i) * kLinePitch,
             kTextInk);

  layout.count = count;
  const int left = box_.x + (w - buttons_width) / 2;
  const int top = box_.y + h - kMargin - kButtonHeight;
  for (int i = 0; i < count; ++i) {
    const Rect r{left + i * (button_width + kButtonGap), top, button_width, kButtonHeight};
    // The recorded rectangle is the one drawn, and i is the index that state uses for focus, hover
    // and press.
    layout.buttons[static_cast<size_t>(i)] = r;
    DrawButton(target, r, labels[i], state.focused == i, state.hovered == i, state.pressed == i);
  }
  return true;
}

}  // namespace tul
