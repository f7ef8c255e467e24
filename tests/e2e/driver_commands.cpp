#include "driver_commands.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>

#include "accessibility.h"
#include "console_text.h"
#include "installer_window.h"
#include "keyboard.h"
#include "message_box.h"
#include "polling.h"
#include "save_dialog.h"
#include "unicode_typing.h"
#include "window_layout.h"

namespace e2e {

namespace {

HWND main_window(const Call& call) { return wait_for_main_window(call.timeout); }

HWND control_of(const Call& call, const std::string& name)
{
    return wait_for_control(main_window(call), control_id(name), call.timeout);
}

std::string seconds(const Call& call) { return seconds_text(call.timeout); }

std::string quoted(const std::string& text) { return "'" + one_line(text) + "'"; }

std::string joined(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (const std::string& item : items) out += (out.size() > 1 ? ", " : "") + quoted(item);
    return out + "]";
}

bool yes_no(const std::string& word)
{
    if (word == "yes") return true;
    if (word == "no") return false;
    throw UsageError("expected yes or no, not '" + word + "'");
}

// Everything the operator could see that explains why a wait failed.
std::string window_state(HWND window)
{
    if (::IsWindow(window) == FALSE) return "the window is gone";
    return "status " + quoted(text_of(find_control(window, control_id("status")))) + ", " + describe_open_boxes(window);
}

void wait_window(const Call& call) { main_window(call); }

void wait_gone(const Call& call)
{
    if (!wait_until(call.timeout, [] { return find_main_window() == nullptr; })) {
        throw std::runtime_error("the window is still open after " + seconds(call) + "; " +
                                 window_state(find_main_window()));
    }
}

void wait_status(const Call& call)
{
    const std::string& how = call.args[0];
    if (how != "equals" && how != "starts-with") throw UsageError("wait-status takes equals or starts-with");
    const std::string& expected = call.args[1];
    const HWND window = main_window(call);
    const HWND status = wait_for_control(window, control_id("status"), call.timeout);
    const bool reached = wait_until(call.timeout, [&] {
        const std::string text = text_of(status);
        return how == "equals" ? text == expected : text.starts_with(expected);
    });
    if (!reached) {
        throw std::runtime_error("the status did not become " + quoted(expected) + (how == "equals" ? "" : "...") +
                                 " within " + seconds(call) + "; " + window_state(window));
    }
}

void print_text(const Call& call) { write_stdout(text_of(control_of(call, call.args[0])) + "\n"); }

void expect_text(const Call& call)
{
    const HWND control = control_of(call, call.args[0]);
    std::string text;
    if (!wait_until(call.timeout, [&] { return (text = text_of(control)) == call.args[1]; })) {
        throw std::runtime_error(call.args[0] + " holds " + quoted(text) + ", expected " + quoted(call.args[1]));
    }
}

void set_text_command(const Call& call)
{
    const HWND control = control_of(call, call.args[0]);
    set_text(control, call.args[1]);
    // The search filter runs on key releases only, as it does for a typing operator.
    if (control_id(call.args[0]) == control_id("search")) send_key_release(control);
}

void type_command(const Call& call)
{
    const HWND window = main_window(call);
    const HWND control = wait_for_control(window, control_id(call.args[0]), call.timeout);
    type_text(window, control, call.args[1]);
    std::string text;
    // Typed keys arrive in the window's own time; the text must end with what was typed.
    if (!wait_until(call.timeout, [&] { return (text = text_of(control)).ends_with(call.args[1]); })) {
        throw std::runtime_error(call.args[0] + " holds " + quoted(text) + " after typing " + quoted(call.args[1]));
    }
}

void select_command(const Call& call) { select_item(control_of(call, "models"), call.args[0]); }

void print_selected(const Call& call)
{
    const std::optional<std::string> item = selected_item(control_of(call, "models"));
    if (!item) throw std::runtime_error("no model is selected");
    write_stdout(*item + "\n");
}

void expect_selected(const Call& call)
{
    const HWND list = control_of(call, "models");
    const std::optional<std::string> expected =
        call.args[0] == "--none" ? std::nullopt : std::optional<std::string>(call.args[0]);
    std::optional<std::string> item;
    if (!wait_until(call.timeout, [&] { return (item = selected_item(list)) == expected; })) {
        throw std::runtime_error("selected model is " + (item ? quoted(*item) : std::string("none")) + ", expected " +
                                 (expected ? quoted(*expected) : std::string("none")));
    }
}

void print_list(const Call& call)
{
    for (const std::string& item : list_items(control_of(call, "models"))) write_stdout(item + "\n");
}

void expect_list(const Call& call)
{
    const HWND list = control_of(call, "models");
    std::vector<std::string> items;
    if (!wait_until(call.timeout, [&] { return (items = list_items(list)) == call.args; })) {
        throw std::runtime_error("the model list holds " + joined(items) + ", expected " + joined(call.args));
    }
}

void click_command(const Call& call)
{
    const HWND control = control_of(call, call.args[0]);
    if (!wait_until(call.timeout, [&] { return is_enabled(control); })) {
        throw std::runtime_error("cannot click " + call.args[0] + ": it stayed disabled for " + seconds(call));
    }
    click(control);
}

void expect_state(const Call& call, const char* what, bool (*state)(HWND))
{
    const HWND control = control_of(call, call.args[0]);
    const bool expected = yes_no(call.args[1]);
    if (!wait_until(call.timeout, [&] { return state(control) == expected; })) {
        throw std::runtime_error(call.args[0] + " is " + (expected ? "not " : "") + what + " after " + seconds(call));
    }
}

void print_enabled(const Call& call)
{
    write_stdout(is_enabled(control_of(call, call.args[0])) ? "enabled\n" : "disabled\n");
}

MessageBoxView wait_box(const Call& call, const std::string& title)
{
    const HWND window = main_window(call);
    MessageBoxView box;
    if (!wait_until(call.timeout, [&] { return (box = find_message_box(window, title)).window != nullptr; })) {
        throw std::runtime_error("no " + quoted(title) + " box within " + seconds(call) + "; " + window_state(window));
    }
    return box;
}

void print_box(const Call& call) { write_stdout(wait_box(call, call.args[0]).text + "\n"); }

void expect_box(const Call& call)
{
    const MessageBoxView box = wait_box(call, call.args[0]);
    if (box.text != call.args[1]) {
        throw std::runtime_error("the " + quoted(box.title) + " box says " + quoted(box.text) + ", expected " +
                                 quoted(call.args[1]));
    }
}

void press_and_wait_gone(const Call& call, int button_id, const std::string& button_name)
{
    const MessageBoxView box = wait_box(call, call.args[0]);
    press_button(box.window, button_id, button_name);
    if (!wait_until(call.timeout, [&] { return ::IsWindow(box.window) == FALSE; })) {
        throw std::runtime_error("the " + quoted(box.title) + " box did not close after " + button_name);
    }
}

void press_ok_command(const Call& call) { press_and_wait_gone(call, IDOK, "OK"); }

void answer_command(const Call& call)
{
    const bool yes = yes_no(call.args[1]);
    press_and_wait_gone(call, yes ? IDYES : IDNO, yes ? "Yes" : "No");
}

void expect_no_box(const Call& call)
{
    const HWND window = main_window(call);
    if (!open_message_boxes(window).empty()) throw std::runtime_error(describe_open_boxes(window));
}

void save_as_command(const Call& call)
{
    save_as(wait_for_save_dialog(call.args[0], call.timeout), call.args[1], call.timeout);
}

// "1280x800" as a width and a height.
std::pair<long, long> screen_size(const std::string& text)
{
    const std::size_t x = text.find('x');
    std::size_t width_end = 0;
    std::size_t height_end = 0;
    try {
        if (x != std::string::npos) {
            const long width = std::stol(text.substr(0, x), &width_end);
            const long height = std::stol(text.substr(x + 1), &height_end);
            if (width_end == x && height_end == text.size() - x - 1) return {width, height};
        }
    } catch (const std::exception&) {
    }
    throw UsageError("expected a screen size like 1280x800, not '" + text + "'");
}

// The window's and every control's rectangle, printed; the verdict is whether an operator can reach
// all of them on this screen at this DPI.
void check_layout(const Call& call)
{
    const auto [width, height] = screen_size(call.args[0]);
    const std::string& dpi = call.args[1];
    const HWND window = main_window(call);
    const WindowLayout layout = read_layout(window);
    write_stdout(describe(layout));
    const long screen_width = layout.screen.right - layout.screen.left;
    const long screen_height = layout.screen.bottom - layout.screen.top;
    if (screen_width != width || screen_height != height) {
        throw std::runtime_error("the screen is " + std::to_string(screen_width) + "x" + std::to_string(screen_height) +
                                 ", expected " + call.args[0]);
    }
    if (std::to_string(layout.dpi) != dpi) {
        throw std::runtime_error("the screen works at " + std::to_string(layout.dpi) + " DPI, expected " + dpi);
    }
    const std::vector<std::string> problems = layout_problems(layout);
    if (!problems.empty()) {
        std::string reason = problems.front();
        if (problems.size() > 1) reason += " (and " + std::to_string(problems.size() - 1) + " more problems)";
        throw std::runtime_error(reason);
    }
}

// Labels, access keys and Tab order, printed; the verdict is whether a keyboard and a screen reader
// can use the window as it stands.
void check_access(const Call& call)
{
    const AccessReport report = check_accessibility(main_window(call));
    for (const std::string& line : report.lines) write_stdout(line + "\n");
    if (!report.problems.empty()) {
        std::string reason = report.problems.front();
        if (report.problems.size() > 1) reason += " (and " + std::to_string(report.problems.size() - 1) + " more problems)";
        throw std::runtime_error(reason);
    }
}

void press_command(const Call& call)
{
    int times = 1;
    if (call.args.size() == 2) {
        try {
            times = std::stoi(call.args[1]);
        } catch (const std::exception&) {
            throw UsageError("expected a number of presses, not '" + call.args[1] + "'");
        }
    }
    try {
        press_key(main_window(call), call.args[0], times);
    } catch (const std::invalid_argument& error) {
        throw UsageError(error.what());
    }
}

void type_keys_command(const Call& call)
{
    const HWND window = main_window(call);
    HWND const focus = focused_control(window);
    if (focus == nullptr) throw std::runtime_error("nothing in the installer has the keyboard focus");
    type_into_focus(window, call.args[0]);
    std::string text;
    if (!wait_until(call.timeout, [&] { return (text = text_of(focus)).ends_with(call.args[0]); })) {
        throw std::runtime_error(name_of(focus) + " holds " + quoted(text) + " after typing " + quoted(call.args[0]));
    }
}

// Keys arrive in the window's own time: waits until the focus is there.
void expect_focus(const Call& call)
{
    const HWND window = main_window(call);
    const HWND control = control_of(call, call.args[0]);
    HWND focus = nullptr;
    if (!wait_until(call.timeout, [&] { return (focus = focused_control(window)) == control; })) {
        throw std::runtime_error("the focus is on " + (focus == nullptr ? std::string("nothing") : name_of(focus)) +
                                 ", not on " + call.args[0]);
    }
}

void print_point(const Call& call)
{
    const HWND window = main_window(call);
    const HWND control = control_of(call, call.args[0]);
    const POINT point = call.args.size() == 2 ? click_point(window, control, call.args[1]) : click_point(window, control);
    write_stdout(std::to_string(point.x) + " " + std::to_string(point.y) + "\n");
}

}  // namespace

const std::map<std::string, Command>& commands()
{
    static const std::map<std::string, Command> table{
        {"wait-window", {"", "the installer's window exists", 0, 0, wait_window}},
        {"wait-gone", {"", "the installer's window is gone", 0, 0, wait_gone}},
        {"wait-status", {"equals|starts-with TEXT", "the status line shows TEXT", 2, 2, wait_status}},
        {"text", {"CONTROL", "prints the control's text", 1, 1, print_text}},
        {"expect-text", {"CONTROL TEXT", "the control holds exactly TEXT", 2, 2, expect_text}},
        {"set-text",
         {"CONTROL TEXT", "sets the text (the search entry then gets a key release)", 2, 2, set_text_command}},
        {"type", {"CONTROL TEXT", "types TEXT into the control through the keyboard", 2, 2, type_command}},
        {"select", {"MODEL", "selects the model list entry MODEL, as a click does", 1, 1, select_command}},
        {"selected", {"", "prints the selected model", 0, 0, print_selected}},
        {"expect-selected", {"MODEL|--none", "the selected model is MODEL (or none)", 1, 1, expect_selected}},
        {"list", {"", "prints the model list, one entry a line", 0, 0, print_list}},
        {"expect-list", {"[MODEL...]", "the model list holds exactly these entries", 0, ANY_NUMBER, expect_list}},
        {"click", {"CONTROL", "clicks a button or radio button once it is enabled", 1, 1, click_command}},
        {"enabled", {"CONTROL", "prints enabled or disabled", 1, 1, print_enabled}},
        {"expect-enabled", {"CONTROL yes|no", "the control is (not) enabled", 2, 2,
                            [](const Call& c) { expect_state(c, "enabled", is_enabled); }}},
        {"expect-checked", {"CONTROL yes|no", "the radio button or check box is (not) checked", 2, 2,
                            [](const Call& c) { expect_state(c, "checked", is_checked); }}},
        {"wait-box", {"TITLE", "prints the text of the message box titled TITLE", 1, 1, print_box}},
        {"expect-box", {"TITLE TEXT", "the message box titled TITLE shows exactly TEXT", 2, 2, expect_box}},
        {"press-ok",
         {"TITLE", "presses OK in the box titled TITLE and waits until it is gone", 1, 1, press_ok_command}},
        {"answer",
         {"TITLE yes|no", "presses Yes or No in the box titled TITLE and waits until it is gone", 2, 2, answer_command}},
        {"expect-no-box", {"", "no message box is open", 0, 0, expect_no_box}},
        {"check-layout",
         {"WIDTHxHEIGHT DPI", "prints the window's and every control's rectangle; all lie on this screen", 2, 2,
          check_layout}},
        {"check-access",
         {"", "prints each input's label and oleacc name, the access keys and the Tab order; all are usable", 0, 0,
          check_access}},
        {"press",
         {"KEY [TIMES]", "presses KEY (tab, shift+tab, up, down, home, end, space, enter, escape, alt+LETTER)", 1, 2,
          press_command}},
        {"type-keys", {"TEXT", "types TEXT through the keyboard into the focused control", 1, 1, type_keys_command}},
        {"expect-focus", {"CONTROL", "the control has the keyboard focus", 1, 1, expect_focus}},
        {"point",
         {"CONTROL [MODEL]", "prints where a click lands on the control (or the model's list entry): X Y", 1, 2,
          print_point}},
        {"save-as",
         {"TITLE FILE", "enters FILE in the save dialog titled TITLE, saves, waits until it is gone", 2, 2,
          save_as_command}},
    };
    return table;
}


}  // namespace e2e
