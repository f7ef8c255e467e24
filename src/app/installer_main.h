#pragma once
// The life of the installer's process: the elevation check, the window and its event loop.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "app/elevation.h"
#include "runtime/admin_rights.h"
#include "ui/main_window.h"

namespace app {

using MainWindowFactory = std::function<std::unique_ptr<ui::MainWindow>()>;

// What start-up takes from outside; tests replace the elevation test and the relaunch, which in
// the product does not return.
struct StartupServices {
    // Before anything else: no DLL from the program's folder, no console window.
    std::function<void()> prepare_process = [] {
        platform::restrict_dll_search();
        platform::hide_console_window();
    };
    std::function<bool()> is_admin = runtime::is_admin;
    std::function<void(const std::vector<std::string>& argv)> run_as_admin = app::run_as_admin;
    std::function<void(const std::string& title, const std::string& text)> show_notice = platform::show_info_box;
    AppServices app;
};

// Runs the installer with the program's argument vector (its first element the program itself).
// Without administrator rights it says so and relaunches itself elevated; that check exists only
// on Windows, so elsewhere the window opens and explains that the installer only supports Windows.
// Returns the process's exit status: 0 once the window is closed, 1 when start-up fails (the
// failure is then shown in a box).
int run_installer(const std::vector<std::string>& argv, const MainWindowFactory& create_main_window,
                  const StartupServices& services = {});

}  // namespace app
