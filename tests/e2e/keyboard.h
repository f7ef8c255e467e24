#pragma once
// The keyboard alone, as an operator without a mouse uses the window: keys go through SendInput to
// whatever window of the installer is active (the main window or its open box), to the control that
// has the focus there; nothing is given the focus from outside.

#include <windows.h>

#include <string>
#include <string_view>

namespace e2e {

// KEY is tab, shift+tab, up, down, home, end, space, enter, escape, or alt+LETTER; pressed `times`
// times. Throws for another name.
void press_key(HWND main_window, const std::string& key, int times);

// Types the text into the control that has the focus.
void type_into_focus(HWND main_window, std::string_view utf8);

// The installer's control that has the keyboard focus, or nullptr.
HWND focused_control(HWND main_window);

}  // namespace e2e
