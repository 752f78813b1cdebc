// The one-line text entry: a box the engine draws inside the game picture,
// fed by the host's text input (composition shown underlined while the input
// method composes). The text is Shift-JIS and never longer than its byte limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "render/anti_font.h"
#include "render/buffer.h"
#include "platform/win_hooks.h"

namespace tul {

class CEditBox : public IWinHook {
 public:
  CEditBox(platform::Host& host, CAntiFont& font) : host_(host), font_(font) {}
  ~CEditBox() override;

  // A hidden, empty box at a rectangle of the game picture. False when the
  // rectangle is empty or leaves the picture.
  bool Create(platform::Rect where, int control_id, size_t byte_limit);
  void Show(bool visible);
  // Focus opens the host's text input at the box; losing it closes it.
  void SetFocus(bool focused);
  bool Visible() const { return visible_; }
  bool Focused() const { return focused_; }
  int Id() const { return id_; }

  // Cut to the byte limit at a character boundary; the caret goes to the end.
  void SetText(std::string_view sjis);
  // The whole text selected: the next typing or deletion replaces it, a caret
  // key ends the selection.
  void SelectAll() { selected_ = !text_.empty(); }
  bool AllSelected() const { return selected_; }
  const std::string& Text() const { return text_; }
  const std::string& Composition() const { return composition_; }  // Shift-JIS
  size_t Caret() const { return caret_; }

  // Tab and Enter belong to the owner (the screen that made the box).
  class Owner {
   public:
    virtual ~Owner() = default;
    virtual void OwnerKey(int /*control_id*/, int /*key_code*/) {}
  };
  void SetOwner(Owner& owner) { owner_ = &owner; }

  // While focused: consumes text input, composition and the editing keys.
  int OnMessage(const platform::Message& msg) override;
  // Draws the visible box into a 32-bit target.
  void Draw(CBuffer& target);

 private:
  void Insert(const std::string& sjis);
  void ReplaceSelection();
  void HandleKey(int code);
  size_t PreviousBoundary(size_t pos) const;
  size_t NextBoundary(size_t pos) const;
  int TextWidth(std::string_view sjis) const;
  void DrawFrameAndText();

  platform::Host& host_;
  CAntiFont& font_;
  platform::Rect rect_;
  CBuffer surface_;
  int id_ = 0;
  size_t limit_ = 0;
  Owner* owner_ = &NoOwner();

  static Owner& NoOwner();
  bool visible_ = false;
  bool focused_ = false;
  std::string text_;
  std::string composition_;
  size_t caret_ = 0;  // byte offset, always at a character boundary
  bool selected_ = false;
  int scroll_ = 0;    // pixels of text scrolled out on the left
};

}  // namespace tul
