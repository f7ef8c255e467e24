#include "keyboard.h"

#include <stdexcept>
#include <vector>

#include "platform/win32/wide_text.h"
#include "polling.h"

namespace e2e {

namespace {

constexpr std::chrono::milliseconds ACTIVE_TIMEOUT{5000};

GUITHREADINFO thread_info(HWND main_window)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(main_window, nullptr), &info);
    return info;
}

// The installer's active window (the main window, or the box open over it) comes to the front, so
// that the keys reach it.
void bring_forward(HWND main_window)
{
    HWND const active = thread_info(main_window).hwndActive;
    HWND const target = active != nullptr ? active : main_window;
    if (::GetForegroundWindow() == target) return;
    ::SetForegroundWindow(target);
    if (!wait_until(ACTIVE_TIMEOUT, [&] { return ::GetForegroundWindow() == target; })) {
        throw std::runtime_error("the installer's window did not come to the front");
    }
}

INPUT key_input(WORD virtual_key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtual_key;
    input.ki.wScan = static_cast<WORD>(::MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

void send(std::vector<INPUT>& inputs)
{
    if (inputs.empty()) return;
    if (::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) != inputs.size()) {
        throw std::runtime_error("SendInput took only part of the keys");
    }
}

struct Chord {
    WORD modifier = 0;
    WORD key = 0;
};

Chord chord_of(const std::string& name)
{
    if (name == "tab") return {0, VK_TAB};
    if (name == "shift+tab") return {VK_SHIFT, VK_TAB};
    if (name == "up") return {0, VK_UP};
    if (name == "down") return {0, VK_DOWN};
    if (name == "home") return {0, VK_HOME};
    if (name == "end") return {0, VK_END};
    if (name == "space") return {0, VK_SPACE};
    if (name == "enter") return {0, VK_RETURN};
    if (name == "escape") return {0, VK_ESCAPE};
    if (name.size() == 5 && name.starts_with("alt+") && name[4] >= 'a' && name[4] <= 'z') {
        return {VK_MENU, static_cast<WORD>(name[4] - 'a' + 'A')};
    }
    throw std::invalid_argument("no key named '" + name + "'");
}

}  // namespace

void press_key(HWND main_window, const std::string& key, int times)
{
    const Chord chord = chord_of(key);
    bring_forward(main_window);
    std::vector<INPUT> inputs;
    for (int i = 0; i < times; ++i) {
        if (chord.modifier != 0) inputs.push_back(key_input(chord.modifier, false));
        inputs.push_back(key_input(chord.key, false));
        inputs.push_back(key_input(chord.key, true));
        if (chord.modifier != 0) inputs.push_back(key_input(chord.modifier, true));
    }
    send(inputs);
}

void type_into_focus(HWND main_window, std::string_view utf8)
{
    bring_forward(main_window);
    std::vector<INPUT> inputs;
    for (const wchar_t unit : platform::win32::to_wide(utf8)) {
        for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT key{};
            key.type = INPUT_KEYBOARD;
            key.ki.wScan = static_cast<WORD>(unit);
            key.ki.dwFlags = KEYEVENTF_UNICODE | up;
            inputs.push_back(key);
        }
    }
    send(inputs);
}

HWND focused_control(HWND main_window) { return thread_info(main_window).hwndFocus; }

}  // namespace e2e
