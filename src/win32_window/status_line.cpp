#include "win32_window/status_line.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "platform/win32/wide_text.h"
#include "ui/middle_ellipsis.h"
#include "win32_window/gdi_object.h"
#include "win32_window/window_text.h"

namespace ui::win32 {
namespace {

constexpr UINT FORMAT = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX;
constexpr UINT_PTR SUBCLASS_ID = 1;
constexpr const wchar_t* TOOLTIP_PROPERTY = L"QelStatusTooltip";
constexpr const wchar_t* LINES_PROPERTY = L"QelStatusLines";

int line_height(HDC dc)
{
    TEXTMETRICW metrics{};
    ::GetTextMetricsW(dc, &metrics);
    return metrics.tmHeight;
}

int text_height(HDC dc, const std::wstring& text, int width)
{
    RECT bounds{0, 0, width, 0};
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds, FORMAT | DT_CALCRECT);
    return bounds.bottom - bounds.top;
}

HWND tooltip_of(HWND status) { return static_cast<HWND>(::GetPropW(status, TOOLTIP_PROPERTY)); }

int max_lines_of(HWND status)
{
    return static_cast<int>(reinterpret_cast<INT_PTR>(::GetPropW(status, LINES_PROPERTY)));
}

TOOLINFOW tool_info(HWND status)
{
    TOOLINFOW info{};
    info.cbSize = sizeof(info);
    info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    info.hwnd = ::GetParent(status);
    info.uId = reinterpret_cast<UINT_PTR>(status);
    return info;
}

// Drawn as a plain static control draws: the parent's WM_CTLCOLORSTATIC chooses the colours (by
// default the system's), so a high-contrast theme applies here too.
void paint(HWND status)
{
    PAINTSTRUCT ps{};
    HDC const dc = ::BeginPaint(status, &ps);
    RECT client{};
    ::GetClientRect(status, &client);
    auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(::GetParent(status), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(status)));
    if (brush == nullptr) {
        brush = ::GetSysColorBrush(COLOR_BTNFACE);
        ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    }
    ::FillRect(dc, &client, brush);
    ::SetBkMode(dc, TRANSPARENT);
    if (!::IsWindowEnabled(status)) ::SetTextColor(dc, ::GetSysColor(COLOR_GRAYTEXT));
    const auto font = reinterpret_cast<HFONT>(::SendMessageW(status, WM_GETFONT, 0, 0));
    const std::wstring shown = fitted_status_text(dc, font, window_text(status), client.right, max_lines_of(status));
    const SelectedObject selected(dc, font);
    ::DrawTextW(dc, shown.c_str(), static_cast<int>(shown.size()), &client, FORMAT);
    ::EndPaint(status, &ps);
}

LRESULT CALLBACK status_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR subclass_id, DWORD_PTR)
{
    switch (message) {
    case WM_PAINT:
        paint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        ::InvalidateRect(window, nullptr, FALSE);
        break;
    case WM_NCDESTROY:
        ::RemovePropW(window, TOOLTIP_PROPERTY);
        ::RemovePropW(window, LINES_PROPERTY);
        ::RemoveWindowSubclass(window, &status_proc, subclass_id);
        break;
    default:
        break;
    }
    return ::DefSubclassProc(window, message, wparam, lparam);
}

}  // namespace

std::wstring fitted_status_text(HDC dc, HFONT font, const std::wstring& text, int width, int max_lines)
{
    const SelectedObject selected(dc, font);
    const int most = std::max(1, max_lines) * line_height(dc);
    const auto fits = [&](std::string_view utf8) {
        return text_height(dc, platform::win32::to_wide(utf8), width) <= most;
    };
    const std::wstring whole = text;
    if (text_height(dc, whole, width) <= most) return whole;
    return platform::win32::to_wide(shorten_in_middle(platform::win32::from_wide(whole), fits));
}

void make_status_line(HWND status, int max_lines)
{
    ::SetPropW(status, LINES_PROPERTY, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(max_lines)));
    ::SetWindowSubclass(status, &status_proc, SUBCLASS_ID, 0);
    HWND const tooltip = ::CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                           ::GetParent(status), nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (tooltip == nullptr) return;  // the line still works; only the whole text on hover is lost
    ::SetPropW(status, TOOLTIP_PROPERTY, tooltip);
    TOOLINFOW info = tool_info(status);
    std::wstring text = window_text(status);
    info.lpszText = text.data();
    ::SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    // Wide enough for a path on a line of its own; longer texts wrap.
    ::SendMessageW(tooltip, TTM_SETMAXTIPWIDTH, 0, ::MulDiv(600, static_cast<int>(::GetDpiForWindow(status)), 96));
}

void status_line_text_changed(HWND status)
{
    HWND const tooltip = tooltip_of(status);
    if (tooltip != nullptr) {
        TOOLINFOW info = tool_info(status);
        std::wstring text = window_text(status);
        info.lpszText = text.data();
        ::SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    }
    ::InvalidateRect(status, nullptr, FALSE);
    // Screen readers read the line out again when its name changes.
    ::NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, status, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace ui::win32
