// The tests' tool-path seam, which on a real Windows machine points the installer's tools at the
// simulated print system: a tool present in the seam's folder comes from there, every other one
// still from the system folder, and without the variable nothing changes.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/environment_override.h"
#include "fixtures/scratch_folder.h"
#include "platform/platform.h"
#include "platform/win32/program_path.h"
#include "text/path_text.h"

namespace {

namespace fs = std::filesystem;
using platform::win32::resolve_program;
using platform::win32::system_directory;
using testing_support::EnvironmentOverride;

TEST(ToolPathSeam, ToolsInTheSeamFolderComeFromThereAndOthersFromTheSystemFolder)
{
    const testing_support::ScratchFolder seam;
    fs::create_directories(seam.path() / "WindowsPowerShell" / "v1.0");
    testing_support::write_file(seam.path() / "WindowsPowerShell" / "v1.0" / "powershell.exe", "x");
    testing_support::write_file(seam.path() / "pnputil.exe", "x");
    fs::create_directories(seam.path() / "rundll32.exe");  // a folder of that name is no tool
    const std::wstring system = system_directory().native();
    const std::wstring folder = seam.path().native();

    {
        const EnvironmentOverride unset("QEL_TEST_TOOL_FOLDER", std::nullopt);
        EXPECT_EQ(resolve_program("pnputil.exe").native(), system + L"\\pnputil.exe");
    }
    const EnvironmentOverride set("QEL_TEST_TOOL_FOLDER", text::path_utf8(seam.path()));
    EXPECT_EQ(resolve_program("powershell.exe").native(), folder + L"\\WindowsPowerShell\\v1.0\\powershell.exe");
    EXPECT_EQ(resolve_program("pnputil.exe").native(), folder + L"\\pnputil.exe");
    EXPECT_EQ(resolve_program("reg.exe").native(), system + L"\\reg.exe");
    EXPECT_EQ(resolve_program("rundll32.exe").native(), system + L"\\rundll32.exe");
    EXPECT_EQ(resolve_program(R"(C:\tools\x.exe)").native(), LR"(C:\tools\x.exe)");
}

TEST(ToolPathSeam, ARealRunGoesToTheSeamTool)
{
    const testing_support::ScratchFolder seam;
    fs::copy_file(system_directory() / "cmd.exe", seam.path() / "where-am-i.exe");
    const EnvironmentOverride set("QEL_TEST_TOOL_FOLDER", text::path_utf8(seam.path()));
    // cmd.exe copied under another name: only the seam folder has a tool of that name.
    const auto result = platform::run_child({"where-am-i.exe", "/c", "exit 4"}, std::chrono::seconds(30));
    EXPECT_EQ(result.exit_code, 4);
}

}  // namespace
