#pragma once
// Places a form's controls for a client area: natural sizes measured from the controls' fonts and
// texts at the window's DPI, the form's figures scaled to that DPI, each container's grid solved.

#include <windows.h>

#include "ui/grid_layout.h"
#include "win32_window/form_controls.h"
#include "win32_window/style_fonts.h"

namespace ui::win32 {

struct LayoutContext {
    int dpi = 96;
    const StyleFonts* fonts = nullptr;
    grid::Size logo;  // the logo's natural size in device pixels
};

// What the layout decided that the window must draw to fit.
struct FormPlacement {
    grid::Size logo;  // the logo control's size (the logo scales down when the window is short)
};

// The client size at which every control has its natural size.
grid::Size natural_form_size(HWND parent, const FormControls& form, const LayoutContext& context);

// Moves and sizes every control for a client area of `client` device pixels. When the client area
// is shorter than the natural size, the form gives up height in the stages its description sets.
FormPlacement layout_form(HWND parent, const FormControls& form, grid::Size client, const LayoutContext& context);

}  // namespace ui::win32
