#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace text {

// CR LF and lone CR become LF.
std::string normalize_line_ends(std::string_view text);

// The lines joined by LF, none after the last.
std::string join_lines(const std::vector<std::string>& lines);

}  // namespace text
