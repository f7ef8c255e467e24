#pragma once
// A list of printers to install in one run, written by hand by an administrator as a TOML file
// (read with toml++): one [[printer]] table per printer, with the keys of the install command's
// options. TOML because it is plain to write and comment, and strict about types and repetitions.
//
//   [[printer]]
//   name = "Front Desk"
//   host = "10.0.0.5"
//   model = "Zorvane Mono 5"
//   protocol = "LPR"        # optional, LPR or RAW
//   queue = "lp1"           # optional
//   default = true          # optional switches: default, test_page, require_answer
//   if_exists = "keep"      # optional, "fail" or "keep"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "deploy_console/deploy_options.h"

namespace deploy {

// A larger file is no hand-written printer list.
inline constexpr std::size_t MAX_PRINTER_LIST_BYTES = 1024 * 1024;

struct PrinterListError {
    std::string message;
};

// The printers in file order, or the first problem, named with `source_name` and a line where the
// text gives one: a syntax error, a key that is not one of the options (a typo must not silently
// drop a setting), a value of the wrong type, a missing name, host or model, or no printer at all.
std::variant<std::vector<InstallCommand>, PrinterListError> parse_printer_list(std::string_view text,
                                                                               std::string_view source_name);

}  // namespace deploy
