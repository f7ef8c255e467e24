#pragma once
// A window's or control's text as the W functions give it.

#include <windows.h>

#include <cstddef>
#include <string>

namespace ui::win32 {

inline std::wstring window_text(HWND window)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace ui::win32
