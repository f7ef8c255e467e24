#pragma once
// Opening a folder in the file manager. The program runs elevated, so the folder's "open" verb is
// not resolved through the shell, which would read the user's own class registrations (HKCU) and
// run whatever they name with administrator rights: explorer.exe is started from the Windows
// folder by its full path, with the folder as its argument and the children's allowed
// environment.

#include <filesystem>
#include <string>

namespace ui::win32 {

struct FileManagerStart {
    std::filesystem::path program;
    std::wstring command_line;
};

// explorer.exe in `windows_folder`, and the command line that opens `folder` in it.
FileManagerStart file_manager_start(const std::filesystem::path& windows_folder, const std::filesystem::path& folder);

// Opens the folder in a normal window, without waiting; throws on failure.
void open_in_shell(const std::filesystem::path& folder);

}  // namespace ui::win32
