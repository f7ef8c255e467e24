#pragma once

#include <filesystem>
#include <string_view>

namespace runtime {

// The shipped file `relative_path` beside the executable (mx_driver.zip, BLK.jpg, favicon.ico).
// Whether it exists is the caller's question.
std::filesystem::path resource_path(std::string_view relative_path);

}  // namespace runtime
