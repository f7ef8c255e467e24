#include "accessibility.h"

#include <objbase.h>
#include <oleacc.h>

#include <algorithm>
#include <cwctype>
#include <map>
#include <optional>

#include "console_text.h"
#include "installer_window.h"
#include "platform/win32/wide_text.h"
#include "window_layout.h"

namespace e2e {

namespace {

using platform::win32::from_wide;

std::wstring class_of(HWND window)
{
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

bool is_class(HWND window, const wchar_t* name) { return _wcsicmp(class_of(window).c_str(), name) == 0; }

bool is_input(HWND window) { return is_class(window, L"Edit") || is_class(window, L"ListBox"); }

bool is_labelling(HWND window)
{
    DWORD_PTR code = 0;
    ::SendMessageTimeoutW(window, WM_GETDLGCODE, 0, 0, SMTO_ABORTIFHUNG, 5000, &code);
    return (code & DLGC_STATIC) != 0 && !text_of(window).empty();
}

LONG_PTR button_type(HWND window)
{
    return is_class(window, L"Button") ? (::GetWindowLongPtrW(window, GWL_STYLE) & BS_TYPEMASK) : -1;
}

bool needs_access_key(HWND window)
{
    const LONG_PTR type = button_type(window);
    return type != -1 && type != BS_GROUPBOX;
}

// The letter after the first single & (a doubled one is a plain &), upper-cased; none without.
std::optional<wchar_t> access_key(const std::wstring& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(text[i + 1])));
    }
    return std::nullopt;
}

std::wstring without_prefix(const std::wstring& text)
{
    std::wstring out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

std::wstring wide_text(HWND window)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

HWND previous_visible(HWND window)
{
    for (HWND w = ::GetWindow(window, GW_HWNDPREV); w != nullptr; w = ::GetWindow(w, GW_HWNDPREV)) {
        if (::IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// The name oleacc gives the control, or what went wrong asking.
std::string accessible_name(HWND control)
{
    IAccessible* accessible = nullptr;
    if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                            reinterpret_cast<void**>(&accessible))) ||
        accessible == nullptr) {
        return "(no accessible object)";
    }
    VARIANT self{};
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    const HRESULT result = accessible->get_accName(self, &name);
    accessible->Release();
    if (FAILED(result)) return "(get_accName failed)";
    if (name == nullptr) return "(no name)";
    std::string text(1, '\'');
    text += one_line(from_wide(std::wstring(name, ::SysStringLen(name))));
    text += '\'';
    ::SysFreeString(name);
    return text;
}

std::vector<HWND> own_controls(HWND main_window)
{
    std::vector<HWND> out;
    for (HWND w = ::GetWindow(main_window, GW_CHILD); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (::IsWindowVisible(w)) out.push_back(w);
    }
    return out;
}

RECT rect_of(HWND window)
{
    RECT rect{};
    ::GetWindowRect(window, &rect);
    return rect;
}

// b comes after a when reading the window: lower down, or in the same row further right.
bool reads_after(const RECT& a, const RECT& b)
{
    const bool same_row = a.top < b.bottom && b.top < a.bottom;
    return same_row ? b.left >= a.right : b.top >= a.bottom;
}

class ComUse {
public:
    ComUse() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ComUse(const ComUse&) = delete;
    ComUse& operator=(const ComUse&) = delete;
    ~ComUse()
    {
        if (ok_) ::CoUninitialize();
    }

private:
    bool ok_;
};

}  // namespace

AccessReport check_accessibility(HWND main_window)
{
    const ComUse com;
    AccessReport report;
    const std::vector<HWND> controls = own_controls(main_window);
    std::vector<HWND> labels;
    for (HWND const control : controls) {
        if (!is_input(control)) continue;
        HWND const label = previous_visible(control);
        if (label == nullptr || !is_labelling(label)) {
            report.problems.push_back(name_of(control) + " has no label before it in the z-order (" +
                                      (label == nullptr ? std::string("nothing") : name_of(label)) + ")");
            continue;
        }
        labels.push_back(label);
        report.lines.push_back("label " + name_of(control) + ": '" + one_line(from_wide(without_prefix(wide_text(label)))) +
                               "'; oleacc reads " + accessible_name(control));
    }

    std::map<wchar_t, std::string> keys;
    for (HWND const control : controls) {
        const std::wstring text = wide_text(control);
        const std::optional<wchar_t> key = access_key(text);
        const bool is_label = std::find(labels.begin(), labels.end(), control) != labels.end();
        if (!key) {
            if (needs_access_key(control) || is_label) report.problems.push_back(name_of(control) + " has no access key");
            continue;
        }
        const std::string letter = from_wide(std::wstring(1, *key));
        const auto [known, added] = keys.emplace(*key, name_of(control));
        if (!added) {
            report.problems.push_back("access key " + letter + " of " + name_of(control) + " is also that of " + known->second);
        }
        report.lines.push_back("key " + letter + ": " + name_of(control));
    }

    HWND const first = ::GetNextDlgTabItem(main_window, nullptr, FALSE);
    std::string order = "tab order:";
    HWND previous = nullptr;
    int visited = 0;
    for (HWND stop = first; stop != nullptr && visited < 100; ++visited) {
        order += ' ';
        order += name_of(stop);
        if (previous != nullptr && !reads_after(rect_of(previous), rect_of(stop))) {
            report.problems.push_back("Tab goes from " + name_of(previous) + " back to " + name_of(stop));
        }
        previous = stop;
        stop = ::GetNextDlgTabItem(main_window, stop, FALSE);
        if (stop == first) break;
    }
    report.lines.push_back(order);
    return report;
}

}  // namespace e2e
