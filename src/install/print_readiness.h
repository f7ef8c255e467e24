#pragma once
// What makes today's Windows refuse a printer installation whatever the installer does, learnt
// before the first change to the print system so that nothing is left half made: protected print
// mode (Windows 11 24H2 and later accept no third-party driver, and turning it on later removes
// them), and a Print Spooler that is disabled or will not start (a common hardening step).

#include <optional>
#include <string>
#include <string_view>

namespace install {

struct PrintReadiness {
    bool protected_print = false;  // the policy's value 1; absent (older Windows) is off
    std::string spooler_status{};      // "Running", "Stopped", ...; empty when there is no such service
    std::string spooler_start_type{};  // "Automatic", "Manual", "Disabled", ...
};

// Reads the protected print policy (HKLM\SOFTWARE\Policies\Microsoft\Windows NT\Printers\WPP,
// WindowsProtectedPrintGroupPolicyState) and the Spooler service through PowerShell.
std::string print_readiness_script();
PrintReadiness read_print_readiness();
PrintReadiness parse_print_readiness(std::string_view output);

// The operator's message when the installation cannot go on, or nothing when it can. A stopped
// spooler that may start is not a refusal: the caller starts it.
std::optional<std::string> readiness_refusal(const PrintReadiness& readiness);

// Said when a stopped spooler would not start; `detail` is the tool's error.
std::string spooler_start_refusal(std::string_view detail);

}  // namespace install
