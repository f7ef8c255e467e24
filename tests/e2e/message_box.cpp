#include "message_box.h"

#include <stdexcept>

#include "console_text.h"
#include "installer_window.h"

namespace e2e {

namespace {

// The id a message box gives the static control that holds its text.
constexpr int MESSAGE_TEXT_ID = 0xFFFF;

struct BoxSearch {
    HWND owner;
    std::vector<HWND> found;
};

BOOL CALLBACK match_box(HWND window, LPARAM search)
{
    auto* const s = reinterpret_cast<BoxSearch*>(search);
    wchar_t class_name[16] = {};
    ::GetClassNameW(window, class_name, 16);
    if (std::wstring_view(class_name) == L"#32770" && ::GetWindow(window, GW_OWNER) == s->owner &&
        ::IsWindowVisible(window)) {
        s->found.push_back(window);
    }
    return TRUE;
}

}  // namespace

std::vector<MessageBoxView> open_message_boxes(HWND owner)
{
    BoxSearch search{owner, {}};
    ::EnumWindows(&match_box, reinterpret_cast<LPARAM>(&search));
    std::vector<MessageBoxView> boxes;
    for (const HWND window : search.found) {
        const HWND text = ::GetDlgItem(window, MESSAGE_TEXT_ID);
        boxes.push_back({window, text_of(window), text == nullptr ? std::string() : text_of(text)});
    }
    return boxes;
}

MessageBoxView find_message_box(HWND owner, std::string_view title)
{
    for (MessageBoxView& box : open_message_boxes(owner)) {
        if (box.title == title) return box;
    }
    return {};
}

void press_button(HWND box, int button_id, std::string_view button_name)
{
    const HWND button = ::GetDlgItem(box, button_id);
    if (button == nullptr) throw std::runtime_error("the box has no " + std::string(button_name) + " button");
    click(button);
}

void press_ok(HWND box) { press_button(box, IDOK, "OK"); }

std::string describe_open_boxes(HWND owner)
{
    std::string out;
    for (const MessageBoxView& box : open_message_boxes(owner)) {
        out += out.empty() ? "open box '" : ", open box '";
        out += box.title + "': '" + one_line(box.text) + "'";
    }
    return out.empty() ? "no box is open" : out;
}

}  // namespace e2e
