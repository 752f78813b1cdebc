// The message windows: the window set of "wnd", the fades of "wndon" and
// "wndoff", "cls", the window redraw and the text display's operations that
// the frame step, the input table and the interpreter call.
#pragma once

#include <string_view>

#include "platform/host.h"
#include "scene/scene_state.h"
#include "script/text_handover.h"
#include "script/script_state.h"

namespace tul {

struct Engine;

// Creates the screen images and attaches the window commands, the frame
// parts, the input handlers and the interpreter hooks of the text display.
void InitSceneData(Engine& engine);
// The scene reset: screen images cleared, nothing waits to be presented.
void ClearScreenImages(Engine& engine);
// Attaches "wnd", "cls", "wndon" and "wndoff".
void InstallWindowCommands(ScriptState& state);

// Creates a set of `count` windows hidden by the script; the current window becomes 0.
void CreateWindowSet(Engine& engine, int count);

// The pictures of a window, or null for an index outside the set. Windows
// laid out without "wnd" get empty pictures.
WindowPictures* PicturesOf(Engine& engine, int window);

// Redraws one window (areas restored from `source`, frame, buttons, name
// plate) into `destination`; both are screen image indexes.
void WindowRedraw(Engine& engine, int destination, int window, int source);
// The window's rectangle on the screen, the frame's when it has one.
platform::Rect WindowRect(Engine& engine, int window);
// Where the speaker's name plate lies for a window.
platform::Rect NamePlateRect(const Engine& engine, const MessageWindow& w);
// Restores a rectangle of the presented image from the window-less scene.
void RestoreFromScene(Engine& engine, const platform::Rect& r);

// The text display (text_display.cpp).
void ShowTextStep(Engine& engine);
bool TextStepDue(const Engine& engine);
// Draws a page's text at once from the window's cursor: voices and prompts
// are passed over, nothing waits.
void DrawPageText(Engine& engine, int window, std::string_view text);
// Cursor to the origin, the window redrawn and `text` drawn on it at once.
void RedrawPageText(Engine& engine, std::string_view text);
// The effect tasks that clear the text (kind 1 also presents the window).
void ClearWindowText(Engine& engine, int kind);
// Places the P-prompt icon (and a cursor-following F icon) below the text.
void PlacePromptIcon(Engine& engine, WindowPictures& pics, const MessageWindow& w, bool f_icon);

// Player requests (text_control.cpp).
void AdvanceRequest(Engine& engine, int kind);
void StartSkipHeld(Engine& engine);
void StartSkip(Engine& engine);
void StopSkip(Engine& engine);
void ToggleWindows(Engine& engine);
void ShowWindowsAgain(Engine& engine);
void PromptIconAnimator(Engine& engine);
// Erases a prompt icon from the presented image.
void ErasePromptIcon(Engine& engine, const WindowPicture& icon, bool p_icon);
// The window button under the mouse, or null.
WindowButton* ButtonUnderMouse(Engine& engine);
void RunWindowButton(Engine& engine, WindowButton& button);

}  // namespace tul
