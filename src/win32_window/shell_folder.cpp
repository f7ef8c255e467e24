#include "win32_window/shell_folder.h"

#include <windows.h>

#include <string>

#include "platform/win32/child_environment.h"
#include "platform/win32/unique_handle.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/win32_error.h"
#include "platform/windows_command_line.h"
#include "text/path_text.h"

namespace ui::win32 {

namespace {

std::filesystem::path windows_folder()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const UINT length = ::GetWindowsDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0) platform::win32::throw_last_error("GetWindowsDirectoryW");
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(length);
    }
}

}  // namespace

FileManagerStart file_manager_start(const std::filesystem::path& windows_folder, const std::filesystem::path& folder)
{
    // Joined as text, as the system's tools are: the Windows folder is a plain folder path.
    const std::filesystem::path program(windows_folder.native() + L"\\explorer.exe");
    const std::string line =
        platform::join_windows_arguments({text::path_utf8(program), text::path_utf8(folder)});
    return {program, platform::win32::to_wide(line)};
}

void open_in_shell(const std::filesystem::path& folder)
{
    const FileManagerStart start = file_manager_start(windows_folder(), folder);
    std::wstring command_line = start.command_line;
    std::wstring environment = platform::win32::child_environment_block();
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(start.program.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                          CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr, &startup, &info)) {
        throw platform::win32::SystemError(::GetLastError(), "Cannot open the folder " + text::path_utf8(folder));
    }
    // Not waited for: the file manager is the operator's.
    const platform::win32::UniqueHandle process(info.hProcess);
    const platform::win32::UniqueHandle thread(info.hThread);
}

}  // namespace ui::win32
