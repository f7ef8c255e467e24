#pragma once
// The installer's window as an operator meets it, seen from another process: found by its class
// and title, its controls by their ids, read and changed through window messages.

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

inline constexpr const wchar_t* WINDOW_CLASS = L"QelPrinterInstallerWindow";
inline constexpr const wchar_t* WINDOW_TITLE = L"Printer Installer";

// The window now, or nullptr.
HWND find_main_window();

// The window, waiting for it; throws when it does not appear in time.
HWND wait_for_main_window(std::chrono::milliseconds timeout);

// A control's id from its name (name, ip, lpr, raw, queue, search, models, progress, status,
// install, bundle, log, close) or from a number; throws for anything else.
int control_id(std::string_view name_or_number);

// Every name control_id knows, for the usage text.
std::string control_names();

// The name control_id knows for this id, or an empty text.
std::string control_name(int id);

// Every control control_id knows, by name and id.
std::vector<std::pair<std::string, int>> known_controls();

// The control with that id anywhere below the window; throws when there is none.
HWND find_control(HWND main_window, int id);

// The same, waiting for it: the window exists, and is found, before its controls do.
HWND wait_for_control(HWND main_window, int id, std::chrono::milliseconds timeout);

std::string text_of(HWND window);
void set_text(HWND control, std::string_view utf8);

// A key release as the edit control receives it after a key press (what the search filter listens to).
void send_key_release(HWND control);

std::vector<std::string> list_items(HWND listbox);
std::optional<std::string> selected_item(HWND listbox);

// Selects the entry whose text equals `item` exactly and tells the list's parent, as a click does.
void select_item(HWND listbox, std::string_view item);

// Posted, so that a handler that opens a modal box does not hold the driver up.
void click(HWND control);

bool is_enabled(HWND control);
bool is_checked(HWND button);

}  // namespace e2e
