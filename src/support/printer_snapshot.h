#pragma once
// A plain-text picture of the print system for the support file: the spooler service and the
// installed printers, drivers and ports, each as PowerShell lists them. The four commands run at
// once: each is mostly PowerShell's start, about a second on a real PC, which the export would
// otherwise wait for four times in a row.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "commands/process_runner.h"

namespace support {

struct SnapshotSection {
    std::string_view title;
    std::string_view script;
};

// Always all four, in this order.
inline constexpr std::array<SnapshotSection, 4> SNAPSHOT_SECTIONS{{
    {"Spooler Service", "Get-Service -Name Spooler | Format-List *"},
    {"Installed Printers", "Get-Printer | Sort-Object Name | Format-List Name,DriverName,PortName,Shared,Published"},
    {"Installed Printer Drivers",
     "Get-PrinterDriver | Sort-Object Name | Format-List Name,PrinterEnvironment,MajorVersion"},
    {"Printer Ports",
     "Get-PrinterPort | Sort-Object Name | Format-List Name,PrinterHostAddress,PortNumber,LprQueueName,PortMonitor"},
}};

inline constexpr int SNAPSHOT_TIMEOUT_SECONDS = 60;

// A section's content from what its command wrote: the output when it is not empty (even if only
// blank), else the error text, trimmed; "(no output)" when that leaves nothing.
std::string snapshot_content(std::string_view stdout_text, std::string_view stderr_text);

// Runs one section's command: through run_powershell, with the section's time limit and any exit
// code accepted. Throws when PowerShell cannot run or outlives the limit.
commands::CommandResult run_snapshot_command(const SnapshotSection& section);

// How collect_printer_snapshot runs a section's command; tests pass their own.
using SnapshotRunner = std::function<commands::CommandResult(const SnapshotSection&)>;

// Runs the four commands at the same time, each on a thread of its own with its own time limit,
// whatever their exit codes, and waits for all four. Never throws for a command: a section whose
// command cannot run or times out says so in its own content. The sections keep their order
// whichever command ends first. Each section is its header, its content and an empty line; lines
// are joined by LF, so the text ends in one LF.
std::string collect_printer_snapshot(const SnapshotRunner& run = run_snapshot_command);

}  // namespace support
