// exit_code_of FILE PROGRAM [ARGUMENTS...]: runs the program with the same standard streams and
// writes its whole exit code to FILE. A Unix shell sees only the low 8 bits of a Windows exit code
// through Wine, and the console program's codes 740, 1618 and 3010 need all of them.
#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/windows_command_line.h"

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) return 2;
    std::vector<std::string> arguments;
    for (int i = 2; i < argc; ++i) arguments.push_back(platform::win32::from_wide(argv[i]));
    std::wstring command_line = platform::win32::to_wide(platform::join_windows_arguments(arguments));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(argv[2], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                          &process)) {
        return 3;
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    std::ofstream(argv[1]) << code << "\n";
    return 0;
}
