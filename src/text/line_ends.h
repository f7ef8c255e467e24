#pragma once

#include <string>
#include <string_view>

namespace text {

// CR LF and lone CR become LF.
std::string normalize_line_ends(std::string_view text);

}  // namespace text
