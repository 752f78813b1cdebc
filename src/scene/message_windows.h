// The message windows: the window set of "wnd", the fades of "wndon" and
// "wndoff", "cls", the window redraw and the text display's operations that
// the frame step, the input table and the interpreter call.
#pragma once

#include "script/script_context.h"

#include <string>
#include <string_view>

#include "platform/host.h"
#include "scene/scene_state.h"
#include "script/text_handover.h"
#include "script/script_state.h"

namespace tul {

struct SceneContext;

// Creates the four screen images.
void InitSceneData(SceneContext& engine);

// What the interpreter asks of the message windows: the scene reset, the
// automatic advance, the font, the backlog and the choices; the screens and
// movies are not drawn yet and do nothing.
class WindowPresenter : public ScriptPresenter {
 public:
  explicit WindowPresenter(SceneContext& engine) : engine_(engine) {}
  void ResetScene() override;
  void AdvanceRequest(int kind) override;
  void AddBacklogEntry(std::string_view text) override;
  void ClearBacklog() override;
  void ShowChoices() override;
  void PlayerKey(int key) override;
  void Wheel(int64_t value) override;
  void GlideToCurrent() override;
  int CreateFont(int size) override;

 private:
  SceneContext& engine_;
};
// The scene reset: screen images cleared, nothing waits to be presented.
void ClearScreenImages(SceneContext& engine);
// Attaches "wnd", "cls", "wndon" and "wndoff".
bool InstallWindowCommands(ScriptState& state);

// Creates a set of `count` windows hidden by the script; the current window becomes 0.
void CreateWindowSet(SceneContext& engine, int count);

// The pictures of a window, or null for an index outside the set.
WindowPictures* PicturesOf(SceneContext& engine, int window);

// Redraws one window (areas restored from `source`, frame, buttons, name
// plate) into `destination`; both are screen image indexes.
void WindowRedraw(SceneContext& engine, int destination, int window, int source);
// The window's rectangle on the screen, the frame's when it has one.
platform::Rect WindowRect(SceneContext& engine, int window);
// Where the speaker's name plate lies for a window.
platform::Rect NamePlateRect(const SceneContext& engine, const MessageWindow& w);
// Restores a rectangle of the presented image from the window-less scene.
void RestoreFromScene(SceneContext& engine, const platform::Rect& r);

// The text display's reveal (text_reveal.cpp).
void ShowTextStep(SceneContext& engine);
bool TextStepDue(const SceneContext& engine);
// Draws one character at (x, y) in `colour` with the font's outline rings in
// `outline_colour` (both 0x00BBGGRR) into the presented image.
void DrawOutlinedGlyph(SceneContext& engine, std::string_view ch, int x, int y, uint32_t colour, uint32_t outline_colour);
void DrawOutlinedGlyph(SceneContext& engine, CBuffer& dst, std::string_view ch, int x, int y, uint32_t colour,
                       uint32_t outline_colour);
// Draws a page's text at once from the window's cursor: voices and prompts
// are passed over, nothing waits.
void DrawPageText(SceneContext& engine, int window, std::string_view text);
// Cursor to the origin, the window redrawn and `text` drawn on it at once.
void RedrawPageText(SceneContext& engine, std::string_view text);
// The effect tasks that clear the text (kind 1 also presents the window).
void ClearWindowText(SceneContext& engine, int kind);
// Places the P-prompt icon (and a cursor-following F icon) below the text.
void PlacePromptIcon(SceneContext& engine, WindowPictures& pics, const MessageWindow& w, bool f_icon);

// The page the current window shows so far: the page's log, then the text
// line revealed up to the display cursor.
std::string ShownPageText(const TextHandover& text);

// The frame's parts besides the composition (composition.h): the hover look of
// the window buttons (player_requests.cpp), the presentation of what changed.
void UpdateButtonHover(SceneContext& engine);
void PresentScene(SceneContext& engine);

// Player requests (player_requests.cpp).
// A mouse press shows the pressed cell of the window button under the cursor.
void PressRequest(SceneContext& engine);
void AdvanceRequest(SceneContext& engine, int kind);
void StartSkipHeld(SceneContext& engine);
void StartSkip(SceneContext& engine);
void StopSkip(SceneContext& engine);
void ToggleWindows(SceneContext& engine);
void ShowWindowsAgain(SceneContext& engine);
void PromptIconAnimator(SceneContext& engine);
// The prompt icon the current window shows and animates now, or null.
const WindowPicture* AnimatedPromptIcon(SceneContext& engine);
// Erases a prompt icon from the presented image.
void ErasePromptIcon(SceneContext& engine, const WindowPicture& icon, bool p_icon);
// The window button under the mouse, or null.
WindowButton* ButtonUnderMouse(SceneContext& engine);
// Where a click plays the game now, for a player that clicks by itself: the
// choices, the usable script buttons, and the usable window buttons that act
// in place (no screen, no backlog) while the player is asked for input. Empty
// when nothing on the screen takes a click.
std::vector<platform::Rect> ClickableRects(SceneContext& engine);
void RunWindowButton(SceneContext& engine, WindowButton& button);

}  // namespace tul
