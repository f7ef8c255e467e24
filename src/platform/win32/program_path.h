#pragma once
// Where a child program is started from. The installer runs elevated, often from a Downloads
// folder, so a bare tool name must never be found next to the exe, in the working folder or on
// PATH, where anyone could have put a file of that name.

#include <filesystem>
#include <string_view>

namespace platform::win32 {

// The system folder (System32 for a 64-bit process).
std::filesystem::path system_directory();

// Windows PowerShell's own folder below the system folder.
std::filesystem::path powershell_directory();

// The system's PowerShell modules, the only ones a child may load: the user's own module folder
// comes first in PowerShell's default search, and -NoProfile does not stop auto-loading from it.
std::filesystem::path system_modules_directory();

// A bare name (no slash or backslash) names a tool in the system folder, PowerShell in its own
// folder below it; anything else is a path and is used as it is.
std::filesystem::path resolve_program(std::string_view program);

}  // namespace platform::win32
