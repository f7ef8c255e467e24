#include "install/print_commands.h"

#include <string>
#include <vector>

#include "commands/powershell.h"
#include "commands/process_runner.h"
#include "drivers/architecture.h"

namespace install {
namespace {

std::string literal(std::string_view value) { return commands::ps_literal(value); }
std::string name_pattern_literal(std::string_view value) { return commands::ps_name_pattern_literal(value); }

bool exit_code_zero(const std::string& script)
{
    return commands::run_powershell(script, {.check = false}).returncode == 0;
}

// PrintUI's actions on one printer: "/n" names it, as one argument however it is spelt.
void run_printui_on_printer(std::string_view action, std::string_view printer_name, int timeout_seconds)
{
    commands::run_process(
        {"rundll32.exe", "printui.dll,PrintUIEntry", std::string(action), "/n", std::string(printer_name)},
        {.timeout = timeout_seconds});
}

}  // namespace

const std::string_view RESTART_SPOOLER_SCRIPT =
    "\n"
    "        $ErrorActionPreference = 'Stop'\n"
    "        $svc = Get-Service -Name Spooler\n"
    "        if ($svc.Status -eq 'Running') {\n"
    "            Restart-Service -Name Spooler -Force -ErrorAction Stop\n"
    "        }\n"
    "        else {\n"
    "            Start-Service -Name Spooler -ErrorAction Stop\n"
    "        }\n"
    "        $deadline = (Get-Date).AddSeconds(30)\n"
    "        do {\n"
    "            Start-Sleep -Milliseconds 500\n"
    "            $svc = Get-Service -Name Spooler\n"
    "        } until ($svc.Status -eq 'Running' -or (Get-Date) -ge $deadline)\n"
    "        if ($svc.Status -ne 'Running') {\n"
    "            throw 'Print Spooler did not return to Running state in time.'\n"
    "        }\n"
    "        ";

bool port_exists(std::string_view port_name)
{
    return exit_code_zero("if (Get-PrinterPort -Name " + name_pattern_literal(port_name) +
                          " -ErrorAction SilentlyContinue) { exit 0 } else { exit 1 }");
}

bool driver_exists(std::string_view driver_name)
{
    return exit_code_zero("if (Get-PrinterDriver -Name " + name_pattern_literal(driver_name) +
                          " -ErrorAction SilentlyContinue) { exit 0 } else { exit 1 }");
}

bool printer_exists(std::string_view printer_name)
{
    return exit_code_zero("if (Get-Printer -Name " + name_pattern_literal(printer_name) +
                          " -ErrorAction SilentlyContinue) { exit 0 } else { exit 1 }");
}

void create_lpr_port(std::string_view port_name, std::string_view host, std::string_view queue_name)
{
    commands::run_powershell("Add-PrinterPort -Name " + literal(port_name) + " -LprHostAddress " + literal(host) +
                             " -LprQueueName " + literal(queue_name) + " -LprByteCounting -ErrorAction Stop");
}

void create_raw_port(std::string_view port_name, std::string_view host, int port_number)
{
    commands::run_powershell("Add-PrinterPort -Name " + literal(port_name) + " -PrinterHostAddress " +
                             literal(host) + " -PortNumber " + std::to_string(port_number) +
                             " -ErrorAction Stop");
}

void add_printer_driver(std::string_view driver_name)
{
    commands::run_powershell("Add-PrinterDriver -Name " + literal(driver_name) + " -ErrorAction Stop");
}

std::string printui_architecture(std::string_view architecture)
{
    return architecture == "ARM" ? "ARM64" : std::string(architecture);
}

void add_printer_driver_with_printui(std::string_view driver_name, std::string_view inf_path)
{
    add_printer_driver_with_printui(driver_name, inf_path, drivers::get_architecture());
}

void add_printer_driver_with_printui(std::string_view driver_name, std::string_view inf_path,
                                     std::string_view architecture)
{
    commands::run_process({"rundll32.exe", "printui.dll,PrintUIEntry", "/ia", "/m", std::string(driver_name), "/h",
                           printui_architecture(architecture), "/v", "Type 3 - User Mode", "/f",
                           std::string(inf_path)},
                          {.timeout = 180});
}

void add_printer(std::string_view printer_name, std::string_view driver_name, std::string_view port_name)
{
    commands::run_powershell("Add-Printer -Name " + literal(printer_name) + " -DriverName " + literal(driver_name) +
                             " -PortName " + literal(port_name) + " -ErrorAction Stop");
}

void set_raw_only(std::string_view printer_name)
{
    commands::run_process(
        {"rundll32.exe", "printui.dll,PrintUIEntry", "/Xs", "/n", std::string(printer_name), "attributes", "+RawOnly"},
        {.timeout = 60});
}

void restart_spooler() { commands::run_powershell(RESTART_SPOOLER_SCRIPT, {.timeout = 60}); }

void open_printer_properties(std::string_view printer_name, int timeout_seconds)
{
    run_printui_on_printer("/e", printer_name, timeout_seconds);
}

void print_test_page(std::string_view printer_name)
{
    run_printui_on_printer("/k", printer_name, AFTER_INSTALL_ACTION_TIMEOUT_SECONDS);
}

void set_default_printer(std::string_view printer_name)
{
    run_printui_on_printer("/y", printer_name, AFTER_INSTALL_ACTION_TIMEOUT_SECONDS);
}

}  // namespace install
