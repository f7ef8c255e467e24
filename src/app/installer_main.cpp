#include "app/installer_main.h"

#include <exception>
#include <optional>

#include "app/printer_installer_app.h"
#include "runtime/run_log.h"

namespace app {

int run_installer(const std::vector<std::string>& argv, const MainWindowFactory& create_main_window,
                  const StartupServices& services)
{
    services.prepare_process();

    // Off Windows there is neither an administrator test nor an elevated start; going on lets the
    // window say that the installer only supports Windows.
    if (services.app.is_windows() && !services.is_admin()) {
        services.show_notice("Elevation Required", "The installer needs administrator privileges.\nClick OK to continue.");
        services.run_as_admin(argv);
        return 0;
    }

    std::unique_ptr<ui::MainWindow> window;
    std::optional<PrinterInstallerApp> installer;
    try {
        window = create_main_window();
        installer.emplace(*window, services.app);
    } catch (const std::exception& error) {
        // No log may exist yet, so the operator hears of it in a box.
        runtime::log_error(std::string("Start-up failed: ") + error.what(), error);
        const std::string text = std::string("The installer could not start:\n") + error.what();
        try {
            if (window) window->show_error_box(WINDOW_TITLE, text);
            else services.show_notice(WINDOW_TITLE, text);
        } catch (...) {
            // Nothing is left to report it with.
        }
        runtime::close_run_log();
        return 1;
    }
    window->run_event_loop();
    installer.reset();
    window.reset();
    runtime::close_run_log();
    return 0;
}

}  // namespace app
