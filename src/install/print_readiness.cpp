#include "install/print_readiness.h"

#include "commands/powershell.h"
#include "install/key_value_output.h"

namespace install {

std::string print_readiness_script()
{
    return "$policy = Get-ItemProperty -Path 'HKLM:\\SOFTWARE\\Policies\\Microsoft\\Windows NT\\Printers\\WPP' "
           "-ErrorAction SilentlyContinue\n"
           "'ProtectedPrint=' + ($null -ne $policy -and $policy.WindowsProtectedPrintGroupPolicyState -eq 1)\n"
           "$svc = Get-Service -Name Spooler -ErrorAction SilentlyContinue\n"
           "'SpoolerStatus=' + $svc.Status\n"
           "'SpoolerStartType=' + $svc.StartType";
}

PrintReadiness parse_print_readiness(std::string_view output)
{
    PrintReadiness readiness;
    for (const auto& [key, value] : key_value_lines(output)) {
        if (key == "ProtectedPrint") readiness.protected_print = value == "True";
        if (key == "SpoolerStatus") readiness.spooler_status = value;
        if (key == "SpoolerStartType") readiness.spooler_start_type = value;
    }
    return readiness;
}

PrintReadiness read_print_readiness()
{
    return parse_print_readiness(commands::run_powershell(print_readiness_script(), {.check = false}).stdout_text);
}

std::optional<std::string> readiness_refusal(const PrintReadiness& readiness)
{
    if (readiness.protected_print) {
        return "Windows protected print mode is on: Windows then accepts only its own printer drivers, so this "
               "printer's driver cannot be installed. Nothing was changed. Turn protected print mode off (Settings, "
               "Printers & scanners, or the policy \"Configure Windows protected print\") and try again.";
    }
    if (readiness.spooler_status.empty()) {
        return "The Print Spooler service was not found, so no printer can be installed. Nothing was changed. "
               "Restore the Print Spooler service and try again.";
    }
    if (readiness.spooler_start_type == "Disabled") {
        return "The Print Spooler service is disabled, so no printer can be installed. Nothing was changed. In "
               "Services (services.msc) set the Print Spooler's startup type to Automatic, start it and try again.";
    }
    return std::nullopt;
}

std::string spooler_start_refusal(std::string_view detail)
{
    return "The Print Spooler service is stopped and could not be started, so no printer can be installed. Nothing "
           "was changed. Start the Print Spooler in Services (services.msc), or see the System event log for why it "
           "fails, and try again.\n" + std::string(detail);
}

}  // namespace install
