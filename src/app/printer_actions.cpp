#include "app/printer_actions.h"

#include "install/print_commands.h"

namespace app {
namespace {

std::string quoted(const std::string& printer_name) { return "'" + printer_name + "'"; }

}  // namespace

void run_printer_action(PrinterAction action, const std::string& printer_name)
{
    switch (action) {
    case PrinterAction::test_page:
        install::print_test_page(printer_name);
        return;
    case PrinterAction::properties:
        install::open_printer_properties(printer_name, PROPERTIES_DIALOG_TIMEOUT_SECONDS);
        return;
    }
}

std::string action_running_status(PrinterAction action, const std::string& printer_name)
{
    return action == PrinterAction::test_page ? "Printing a test page on " + quoted(printer_name) + "..."
                                              : "Showing the properties of " + quoted(printer_name) + "...";
}

std::string action_done_status(PrinterAction action, const std::string& printer_name)
{
    return action == PrinterAction::test_page ? "Test page sent to " + quoted(printer_name) + "."
                                              : "Closed the properties of " + quoted(printer_name) + ".";
}

std::string action_failure_message(PrinterAction action, const std::string& printer_name, const std::string& error)
{
    const std::string what = action == PrinterAction::test_page ? "print a test page on " : "open the properties of ";
    return "Could not " + what + quoted(printer_name) + ":\n" + error;
}

std::string action_summary_line(PrinterAction action, const std::string& printer_name, const std::string& outcome)
{
    const std::string what = action == PrinterAction::test_page ? "Print test page on " : "Printer properties of ";
    return what + quoted(printer_name) + ": " + outcome;
}

}  // namespace app
