#pragma once
// What a technician does with a printer right after installing it, besides setting it as the
// default (which the installation itself does when asked): print a test page, open its printing
// preferences or its properties.

#include <string>

namespace app {

// `preferences` is PrintUI's printing-preferences dialog (the account's paper, layout and quality
// defaults); `properties` the printer's own properties (ports, sharing, device settings).
enum class PrinterAction { test_page, preferences, properties };

// The dialogs are the operator's for as long as they need them: closing one under them after a
// minute would throw away what they were changing, so its limit only catches a hung tool.
inline constexpr int PROPERTIES_DIALOG_TIMEOUT_SECONDS = 30 * 60;

// Runs the action through the Windows tools and waits for it; throws with the tool's error text.
void run_printer_action(PrinterAction action, const std::string& printer_name);

// The status line while the action runs, and once it has ended well.
std::string action_running_status(PrinterAction action, const std::string& printer_name);
std::string action_done_status(PrinterAction action, const std::string& printer_name);
// The error box when it failed.
std::string action_failure_message(PrinterAction action, const std::string& printer_name, const std::string& error);
// The action's line in the support file's summary.
std::string action_summary_line(PrinterAction action, const std::string& printer_name, const std::string& outcome);

}  // namespace app
