#include "platform/win32/program_path.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win32/system_tool_path.h"
#include "platform/win32/win32_error.h"
#include "platform/win32/wide_text.h"

namespace platform::win32 {

namespace fs = std::filesystem;

namespace {

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

fs::path system_directory()
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const UINT length = ::GetSystemDirectoryW(buffer.data(), static_cast<UINT>(buffer.size()));
        if (length == 0) throw_last_error("GetSystemDirectoryW");
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer);
        }
        buffer.resize(length);  // too small: `length` counts the terminator
    }
}

fs::path powershell_directory()
{
    // Joined as text, as system_tool_path does: the system folder is a plain folder path.
    return fs::path(system_directory().native() + L"\\WindowsPowerShell\\v1.0");
}

fs::path system_modules_directory() { return fs::path(powershell_directory().native() + L"\\Modules"); }

fs::path resolve_program(std::string_view program)
{
    if (program.find_first_of("/\\") != std::string_view::npos) return fs::path(to_wide(program));

    if (equals_ignoring_ascii_case(program, "powershell.exe")) {
        return system_tool_path(L"WindowsPowerShell\\v1.0\\powershell.exe");
    }
    return system_tool_path(to_wide(program));
}

}  // namespace platform::win32
