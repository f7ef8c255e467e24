#pragma once
// The installer's window as it lies on the screen: its rectangle and every control's, read with
// GetWindowRect in device pixels. The driver is per-monitor DPI aware, so Wine hands it the same
// pixels that X shows, unscaled.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct ControlRect {
    std::string name;  // the driver's name for it, or its class and text
    RECT rect{};
    bool frame = false;  // a group box, which holds other controls
};

struct WindowLayout {
    RECT screen{};     // the window's monitor
    RECT work_area{};  // the monitor less its taskbar
    UINT dpi = 0;      // the system's, which Wine gives every monitor
    RECT window{};
    RECT client{};  // the client area on the screen
    std::vector<ControlRect> controls;  // the visible ones, in Z order
    double model_rows = 0;              // how many entries of the model list its height shows
};

// The least number of model-list entries that must show on every screen, in every state: what
// the operator picks from must not be the hardest thing to see.
inline constexpr double MIN_MODEL_ROWS = 3;

// The driver's name for a control, or its class and text: "Static 'Printer Name:'".
std::string name_of(HWND window);

WindowLayout read_layout(HWND main_window);

// One rectangle a line, "window 103 0 1177 800 (1074 x 800)", for the results.
std::string describe(const WindowLayout& layout);

// What an operator could not use: the window reaching past the work area, a control reaching past
// the screen or the client area, a control of no size, two controls overlapping (group boxes
// aside), a control the driver knows missing or hidden, a model list showing fewer than
// MIN_MODEL_ROWS entries. Empty when there is nothing.
std::vector<std::string> layout_problems(const WindowLayout& layout);

// Where a mouse click lands on the control, or on the list entry with exactly this text: the
// middle of it, in screen pixels. Throws when that point is off the screen or another window
// covers it.
POINT click_point(HWND main_window, HWND control);
POINT click_point(HWND main_window, HWND listbox, std::string_view item);

}  // namespace e2e
