#include "win32_window/shell_folder.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdint>

#include "platform/win32/win32_error.h"
#include "text/path_text.h"

namespace ui::win32 {

void open_in_shell(const std::filesystem::path& folder)
{
    const auto result = reinterpret_cast<std::intptr_t>(
        ::ShellExecuteW(nullptr, nullptr, folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (result > 32) return;
    // The small result codes of ShellExecute are Win32 error codes (file or path not found, ...).
    const DWORD last_error = ::GetLastError();
    const DWORD code = last_error != ERROR_SUCCESS ? last_error : static_cast<DWORD>(result);
    throw platform::win32::SystemError(code, "Cannot open the folder " + text::path_utf8(folder));
}

}  // namespace ui::win32
