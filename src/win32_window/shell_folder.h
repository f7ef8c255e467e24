#pragma once
// Opening a folder in the shell's file manager.

#include <filesystem>

namespace ui::win32 {

// The shell's default action on the folder, in a normal window, without waiting; throws on failure.
void open_in_shell(const std::filesystem::path& folder);

}  // namespace ui::win32
