#include "deploy_console/step_exit_codes.h"

#include <array>
#include <utility>

namespace deploy {

namespace {

// The sequence's own status texts; a test fails each step through the simulated print system, so a
// changed text shows there.
constexpr std::array<std::pair<std::string_view, ExitCode>, 18> STEP_CODES{{
    {"Checking the print system...", ExitCode::print_system_not_ready},
    {"Starting the Print Spooler...", ExitCode::print_system_not_ready},
    {"Checking whether printer already exists...", ExitCode::printer_exists},
    {"Checking port...", ExitCode::step_port},
    {"Creating RAW TCP/IP port...", ExitCode::step_port},
    {"Creating LPR port...", ExitCode::step_port},
    {"Staging printer driver...", ExitCode::step_driver_staging},
    {"Verifying printer driver...", ExitCode::step_driver_registration},
    {"Registering printer driver...", ExitCode::step_driver_registration},
    {"Falling back to PrintUI driver registration...", ExitCode::step_driver_registration},
    {"Removing the existing printer...", ExitCode::step_printer_removal},
    {"Creating printer...", ExitCode::step_printer_creation},
    {"Changing printer...", ExitCode::step_printer_change},
    {"Applying printer preferences and defaults...", ExitCode::step_configuration},
    {"Reapplying printer attributes...", ExitCode::step_configuration},
    {"Refreshing spooler...", ExitCode::step_spooler_restart},
    {"Verifying printer state...", ExitCode::verification_failed},
    {"Final verification...", ExitCode::verification_failed},
}};

}  // namespace

ExitCode failed_step_exit_code(std::string_view last_status)
{
    for (const auto& [status, code] : STEP_CODES) {
        if (status == last_status) return code;
    }
    return ExitCode::installation_failed;
}

}  // namespace deploy
