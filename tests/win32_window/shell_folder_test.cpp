// "Open Log Folder" starts explorer.exe from the Windows folder by its full path, the folder one
// argument however it is spelt; the folder's open verb, which the user's classes could redirect,
// is never asked for.
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "win32_window/shell_folder.h"

namespace {

std::vector<std::wstring> split(const std::wstring& command_line)
{
    int count = 0;
    const std::unique_ptr<wchar_t*, decltype(&::LocalFree)> argv(::CommandLineToArgvW(command_line.c_str(), &count),
                                                               &::LocalFree);
    std::vector<std::wstring> out;
    for (int i = 0; i < count; ++i) out.emplace_back(argv.get()[i]);
    return out;
}

TEST(FileManagerStart, ExplorerFromTheWindowsFolderWithTheFolderAsItsOneArgument)
{
    for (const std::wstring folder : {L"C:\\ProgramData\\QEL\\PrinterInstaller\\Logs",
                                      L"C:\\Users\\Anna Maria\\AppData\\Local\\QEL\\PrinterInstaller\\Logs"}) {
        const ui::win32::FileManagerStart start = ui::win32::file_manager_start(L"C:\\Windows", folder);
        EXPECT_EQ(start.program.native(), L"C:\\Windows\\explorer.exe");
        EXPECT_EQ(split(start.command_line), (std::vector<std::wstring>{L"C:\\Windows\\explorer.exe", folder}));
    }
}

}  // namespace
