#pragma once
// The simulated print system put in place for one test: a fresh state folder named by PRINTSIM_DIR,
// and printsim's copies where the installer's runner looks for the tools. Natively that is PATH,
// so the copies' folder goes first on it. On Windows bare names resolve in the system folder, so
// under Wine the copies are written into the prefix's system32 (powershell.exe into
// WindowsPowerShell\v1.0). On a real Windows machine nothing is written there: the test program's
// tool-path seam (tests/fixtures/tool_path_seam_win32.cpp) is pointed at the copies' folder through
// QEL_TEST_TOOL_FOLDER, and reg.exe, which printsim does not stand in for there, stays the real one.
//
// Wine runs its own rundll32.exe instead of a file of that name unless WINEDLLOVERRIDES says
// "rundll32.exe=n" in the environment Wine itself was started with (setting it from inside the
// test program has no effect), so the test runner's environment must carry it.
//
// The test program needs the copies beside it: qel_use_printsim(<target>) in CMake.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

#include "fixtures/scratch_folder.h"
#include "platform/platform.h"
#include "printsim/printsim_state.h"
#include "text/path_text.h"

namespace testing_support {

class SimulatedPrintSystem {
public:
    SimulatedPrintSystem()
        : state_(folder_.path() / "printsim"),
          saved_dir_(platform::get_env("PRINTSIM_DIR")),
          saved_path_(platform::get_env("PATH")),
          saved_tool_folder_(platform::get_env("QEL_TEST_TOOL_FOLDER"))
    {
        state_.initialize();
        platform::set_env("PRINTSIM_DIR", text::path_utf8(state_.dir()));
        if (platform::is_windows() && is_wine()) {
            install_into_wine_system_folder();
        } else if (platform::is_windows()) {
            point_tool_path_seam_at_copies();
        } else {
            const std::string bin = text::path_utf8(tools_dir());
            platform::set_env("PATH", saved_path_ ? bin + ":" + *saved_path_ : bin);
        }
    }
    SimulatedPrintSystem(const SimulatedPrintSystem&) = delete;
    SimulatedPrintSystem& operator=(const SimulatedPrintSystem&) = delete;
    ~SimulatedPrintSystem()
    {
        platform::set_env("PRINTSIM_DIR", saved_dir_);
        platform::set_env("PATH", saved_path_);
        platform::set_env("QEL_TEST_TOOL_FOLDER", saved_tool_folder_);
    }

    const printsim::StateFolder& state() const { return state_; }

    // printsim's own name, for `printsim show DIR` and the like.
    static std::filesystem::path admin_program()
    {
        return tools_dir() / (platform::is_windows() ? "printsim.exe" : "printsim");
    }

    // The folder of the copies beside the test program.
    static std::filesystem::path tools_dir() { return platform::executable_dir() / "printsim_bin"; }

private:
    static std::filesystem::path system_folder()
    {
        const std::optional<std::string> root = platform::get_env("SystemRoot");
        if (!root) throw std::runtime_error("printsim: SystemRoot is not set");
        return text::utf8_path(*root) / "system32";
    }

    static bool is_wine() { return std::filesystem::exists(system_folder() / "wineboot.exe"); }

    // The copies' folder laid out like the system folder for the seam, powershell.exe in its own
    // sub-folder.
    static void point_tool_path_seam_at_copies()
    {
        install(tools_dir() / "powershell.exe", tools_dir() / "WindowsPowerShell" / "v1.0" / "powershell.exe");
        platform::set_env("QEL_TEST_TOOL_FOLDER", text::path_utf8(tools_dir()));
    }

    static void install_into_wine_system_folder()
    {
        const std::filesystem::path system = system_folder();
        const std::optional<std::string> overrides = platform::get_env("WINEDLLOVERRIDES");
        if (!overrides || overrides->find("rundll32.exe=n") == std::string::npos) {
            throw std::runtime_error("printsim: Wine must be started with WINEDLLOVERRIDES=\"powershell.exe=n;"
                                     "rundll32.exe=n\", or its own rundll32.exe answers instead of printsim");
        }
        install(tools_dir() / "powershell.exe", system / "WindowsPowerShell" / "v1.0" / "powershell.exe");
        install(tools_dir() / "pnputil.exe", system / "pnputil.exe");
        install(tools_dir() / "rundll32.exe", system / "rundll32.exe");
    }

    // Test programs run side by side, and a copy in use cannot be replaced: a target that already
    // holds the same bytes is left alone.
    static void install(const std::filesystem::path& from, const std::filesystem::path& to)
    {
        const std::string bytes = read_file(from);
        if (bytes.empty()) throw std::runtime_error("printsim: missing " + text::path_utf8(from));
        if (read_file(to) == bytes) return;
        std::filesystem::create_directories(to.parent_path());
        std::error_code error;
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
        if (error && read_file(to) != bytes) {
            throw std::runtime_error("printsim: cannot install " + text::path_utf8(to) + ": " + error.message());
        }
    }

    ScratchFolder folder_;
    printsim::StateFolder state_;
    std::optional<std::string> saved_dir_;
    std::optional<std::string> saved_path_;
    std::optional<std::string> saved_tool_folder_;
};

}  // namespace testing_support
