#pragma once
// The "Key=value" lines the installer's query scripts print, one setting a line.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace install {

// Each line holding '=' as its key (before the first '=') and value, in order; CR LF or LF line
// ends; lines without '=' are skipped.
std::vector<std::pair<std::string, std::string>> key_value_lines(std::string_view output);

}  // namespace install
