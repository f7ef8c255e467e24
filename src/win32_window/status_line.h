#pragma once
// The status line: at most a few lines on screen, however long its text. A text that would take
// more is drawn with its longest word (the log's path, which cannot wrap) shortened in the middle;
// the control's own text stays whole, for WM_GETTEXT and screen readers, and a tooltip shows it
// whole when the pointer rests on the line.

#include <windows.h>

#include <string>

namespace ui::win32 {

// What the status line shows of `text` in `font` on lines `width` pixels wide, at most `max_lines`.
std::wstring fitted_status_text(HDC dc, HFONT font, const std::wstring& text, int width, int max_lines);

// Makes `status` (a static control) draw its text fitted to `max_lines` lines and gives it a
// tooltip; the tooltip window is owned by the status line's parent and goes with it.
void make_status_line(HWND status, int max_lines);

// Tells the tooltip the status line's new text; call after every SetWindowText on it.
void status_line_text_changed(HWND status);

}  // namespace ui::win32
