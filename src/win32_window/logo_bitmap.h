#pragma once
// The logo as a bitmap a static control can show: its transparency blended over the window's
// background, so the control draws it as it is.

#include <windows.h>

#include "ui/main_window.h"
#include "win32_window/gdi_object.h"

namespace ui::win32 {

UniqueBitmap opaque_bitmap(const Image& image, COLORREF background);

}  // namespace ui::win32
