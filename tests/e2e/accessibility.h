#pragma once
// The window as a screen-reader or keyboard user meets it: the name each input is read out with,
// the access keys, the Tab order. Read from outside, as an assistive program reads it.

#include <windows.h>

#include <string>
#include <vector>

namespace e2e {

struct AccessReport {
    std::vector<std::string> lines;     // what was read, one finding a line
    std::vector<std::string> problems;  // empty when a keyboard and a screen reader get along
};

// Every entry and list has a label (a control that calls itself static, with text) just before it
// in the z-order, which is where screen readers take its name from; the name oleacc reads out is
// printed beside it (Wine's oleacc reads the control's own text, where Windows' takes the label's).
// Every push button, check box, radio button and input's label has an access key, and no key is
// used twice. Tab visits the enabled controls in the order they appear, top to bottom and, in a
// row, left to right.
AccessReport check_accessibility(HWND main_window);

}  // namespace e2e
