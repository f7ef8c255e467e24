#include "window_layout.h"

#include <cstdio>
#include <stdexcept>

#include "console_text.h"
#include "installer_window.h"
#include "platform/win32/wide_text.h"

namespace e2e {

namespace {

using platform::win32::from_wide;

std::string rect_text(const RECT& rect)
{
    return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
           std::to_string(rect.bottom) + " (" + std::to_string(rect.right - rect.left) + " x " +
           std::to_string(rect.bottom - rect.top) + ")";
}

bool inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

bool overlap(const RECT& a, const RECT& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool is_empty(const RECT& rect) { return rect.right <= rect.left || rect.bottom <= rect.top; }

std::wstring class_of(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

bool is_group_box(HWND window)
{
    return _wcsicmp(class_of(window).c_str(), L"Button") == 0 &&
           (::GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX;
}


BOOL CALLBACK collect(HWND window, LPARAM found)
{
    if (::IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
    return TRUE;
}

RECT window_rect(HWND window)
{
    RECT rect{};
    if (!::GetWindowRect(window, &rect)) throw std::runtime_error("GetWindowRect failed");
    return rect;
}

RECT client_on_screen(HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
    ::MapWindowPoints(window, nullptr, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// The point must be on the screen and the control (or a child of it) the window found there.
POINT checked_point(HWND main_window, HWND control, POINT point, const std::string& what)
{
    const WindowLayout layout = read_layout(main_window);
    if (point.x < layout.screen.left || point.x >= layout.screen.right || point.y < layout.screen.top ||
        point.y >= layout.screen.bottom) {
        throw std::runtime_error(what + " lies off the screen, at " + std::to_string(point.x) + ", " +
                                 std::to_string(point.y));
    }
    HWND there = ::WindowFromPoint(point);
    // A group box lets the pointer through (it answers WM_NCHITTEST with HTTRANSPARENT, which
    // WindowFromPoint does not ask another process's window): what the mouse reaches is the first
    // window under it in the z-order.
    while (there != nullptr && is_group_box(there)) {
        HWND below = ::GetWindow(there, GW_HWNDNEXT);
        RECT rect{};
        while (below != nullptr &&
               !(::IsWindowVisible(below) && ::GetWindowRect(below, &rect) && ::PtInRect(&rect, point))) {
            below = ::GetWindow(below, GW_HWNDNEXT);
        }
        there = below != nullptr ? below : ::GetParent(there);
        if (there == ::GetParent(control)) break;
    }
    if (there != control && ::IsChild(control, there) == FALSE) {
        throw std::runtime_error(what + " is covered at " + std::to_string(point.x) + ", " + std::to_string(point.y) +
                                 " by " + (there == nullptr ? std::string("nothing") : name_of(there)));
    }
    return point;
}

}  // namespace

std::string name_of(HWND window)
{
    std::string name = control_name(::GetDlgCtrlID(window));
    if (!name.empty()) return name;
    name = from_wide(class_of(window));
    const std::string text = text_of(window);
    if (!text.empty()) name += " '" + one_line(text) + "'";
    return name;
}

WindowLayout read_layout(HWND main_window)
{
    WindowLayout layout;
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    if (!::GetMonitorInfoW(::MonitorFromWindow(main_window, MONITOR_DEFAULTTONEAREST), &monitor)) {
        throw std::runtime_error("the window's monitor cannot be asked");
    }
    layout.screen = monitor.rcMonitor;
    layout.work_area = monitor.rcWork;
    // Wine gives every monitor, and so every per-monitor aware window, the system DPI; its answer
    // to GetDpiForWindow for another process's window is not to be trusted (96 after a session at
    // another scaling, whatever the window works at).
    layout.dpi = ::GetDpiForSystem();
    layout.window = window_rect(main_window);
    layout.client = client_on_screen(main_window);
    std::vector<HWND> children;
    ::EnumChildWindows(main_window, &collect, reinterpret_cast<LPARAM>(&children));
    for (HWND const child : children) {
        // Only the window's own controls: a list's or an entry's inner parts are theirs.
        if (::GetParent(child) != main_window) continue;
        layout.controls.push_back({name_of(child), window_rect(child), is_group_box(child)});
    }
    const HWND models = find_control(main_window, control_id("models"));
    RECT list_client{};
    ::GetClientRect(models, &list_client);
    const auto item_height = ::SendMessageW(models, LB_GETITEMHEIGHT, 0, 0);
    if (item_height > 0) layout.model_rows = static_cast<double>(list_client.bottom) / static_cast<double>(item_height);
    return layout;
}

std::string describe(const WindowLayout& layout)
{
    std::string out = "dpi " + std::to_string(layout.dpi) + "\n";
    out += "screen " + rect_text(layout.screen) + "\n";
    out += "work-area " + rect_text(layout.work_area) + "\n";
    out += "window " + rect_text(layout.window) + "\n";
    out += "client " + rect_text(layout.client) + "\n";
    for (const ControlRect& control : layout.controls) out += "control " + rect_text(control.rect) + " " + control.name + "\n";
    char rows[32];
    std::snprintf(rows, sizeof(rows), "%.1f", layout.model_rows);
    out += std::string("model-rows ") + rows + "\n";
    return out;
}

std::vector<std::string> layout_problems(const WindowLayout& layout)
{
    std::vector<std::string> problems;
    if (!inside(layout.window, layout.work_area)) {
        problems.push_back("the window " + rect_text(layout.window) + " reaches past the work area " +
                           rect_text(layout.work_area));
    }
    for (const ControlRect& control : layout.controls) {
        if (is_empty(control.rect)) problems.push_back(control.name + " has no size: " + rect_text(control.rect));
        if (!inside(control.rect, layout.screen)) {
            problems.push_back(control.name + " " + rect_text(control.rect) + " reaches past the screen");
        } else if (!inside(control.rect, layout.client)) {
            problems.push_back(control.name + " " + rect_text(control.rect) + " reaches past the client area " +
                               rect_text(layout.client));
        }
    }
    for (std::size_t i = 0; i < layout.controls.size(); ++i) {
        for (std::size_t j = i + 1; j < layout.controls.size(); ++j) {
            const ControlRect& a = layout.controls[i];
            const ControlRect& b = layout.controls[j];
            if (!a.frame && !b.frame && overlap(a.rect, b.rect)) {
                problems.push_back(a.name + " " + rect_text(a.rect) + " overlaps " + b.name + " " + rect_text(b.rect));
            }
        }
    }
    if (layout.model_rows < MIN_MODEL_ROWS) {
        char rows[32];
        std::snprintf(rows, sizeof(rows), "%.1f", layout.model_rows);
        problems.push_back(std::string("the model list shows ") + rows + " entries, fewer than " +
                           std::to_string(static_cast<int>(MIN_MODEL_ROWS)));
    }
    for (const auto& [name, id] : known_controls()) {
        bool shown = false;
        for (const ControlRect& control : layout.controls) shown = shown || control.name == name;
        if (!shown) problems.push_back(name + " is missing or hidden");
    }
    return problems;
}

POINT click_point(HWND main_window, HWND control)
{
    const RECT rect = window_rect(control);
    const POINT middle{rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2};
    return checked_point(main_window, control, middle, name_of(control));
}

POINT click_point(HWND main_window, HWND listbox, std::string_view item)
{
    const std::vector<std::string> items = list_items(listbox);
    std::size_t index = items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i] == item) index = i;
    }
    const std::string what = "the list entry '" + std::string(item) + "'";
    if (index == items.size()) throw std::runtime_error("the model list has no entry '" + std::string(item) + "'");
    RECT entry{};
    if (::SendMessageW(listbox, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&entry)) == LB_ERR) {
        throw std::runtime_error(what + " has no rectangle");
    }
    RECT client{};
    ::GetClientRect(listbox, &client);
    if (!inside(entry, client)) throw std::runtime_error(what + " is scrolled out of the list's view");
    POINT middle{entry.left + (entry.right - entry.left) / 2, entry.top + (entry.bottom - entry.top) / 2};
    ::MapWindowPoints(listbox, nullptr, &middle, 1);
    return checked_point(main_window, listbox, middle, what);
}

}  // namespace e2e
