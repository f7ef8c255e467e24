// Entry point of the Windows program: the argument vector in UTF-8, and the Win32 view for the
// installer's window.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "app/installer_main.h"
#include "platform/win32/local_memory.h"
#include "platform/win32/wide_text.h"
#include "win32_window/win32_main_window.h"

namespace {

// The process's own command line split the way the C runtime splits it, its first element the program.
std::vector<std::string> command_line_arguments()
{
    int count = 0;
    const platform::win32::LocalMemory<wchar_t*> arguments(::CommandLineToArgvW(::GetCommandLineW(), &count));
    std::vector<std::string> argv;
    if (!arguments) return argv;
    for (int i = 0; i < count; ++i) argv.push_back(platform::win32::from_wide(arguments.get()[i]));
    return argv;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    try {
        return app::run_installer(command_line_arguments(),
                                  [] { return std::make_unique<ui::win32::Win32MainWindow>(); });
    } catch (...) {
        // run_installer reports its own failures; this only keeps an exception from ending the
        // process through std::terminate.
        return 1;
    }
}
