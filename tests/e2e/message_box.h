#pragma once
// The installer's message boxes: standard dialog windows (class #32770) owned by its window,
// found by their title.

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace e2e {

struct MessageBoxView {
    HWND window = nullptr;
    std::string title;
    std::string text;
};

// The visible boxes that `owner` owns, in no particular order.
std::vector<MessageBoxView> open_message_boxes(HWND owner);

// The first open box with that title, or one with a null window.
MessageBoxView find_message_box(HWND owner, std::string_view title);

// Presses the box's button of that dialog identifier (IDOK, IDYES, IDNO; posted, as a click).
void press_button(HWND box, int button_id, std::string_view button_name);
void press_ok(HWND box);

// The open boxes as one line, for a reason: "'Busy': 'Please wait...'", or "no box is open".
std::string describe_open_boxes(HWND owner);

}  // namespace e2e
