#include "install/installation_worker.h"

#include <exception>
#include <optional>
#include <vector>

#include "install/install_summary.h"
#include "install/print_commands.h"
#include "runtime/run_log.h"
#include "text/line_ends.h"
#include "text/path_text.h"

namespace install {
namespace {

// The printer is installed whatever happens here: a failure is only a WARNING, and its message is
// given back (nothing when it worked) for the operator's note.
std::optional<std::string> make_default_printer(const InstallJob& job, const InstallContext& context)
{
    try {
        if (context.status) context.status("Setting as default printer...");
        set_default_printer(job.printer_name);
        runtime::log_info("Printer '" + job.printer_name + "' is now the default printer.");
        return std::nullopt;
    } catch (const std::exception& error) {
        const std::string message = error.what();
        runtime::log_warning("Could not set printer '" + job.printer_name + "' as the default printer: " + message);
        return message;
    }
}

}  // namespace

InstallOutcome failed_installation(const InstallJob& job, const std::exception& error,
                                   const std::filesystem::path& log_file_path)
{
    const std::string message = error.what();
    runtime::log_error("Installation failed: " + message, error);
    return {false, "Installation failed:\n" + message + "\n\nLog: " + text::path_utf8(log_file_path),
            failed_summary(job, message, log_file_path)};
}

InstallOutcome run_installation(const InstallJob& job, const InstallContext& context)
{
    InstallOutcome outcome;
    try {
        const InstallReport report = install_printer_job(job, context);
        outcome.success = true;
        outcome.restart_required = report.restart_required;
        outcome.summary = completed_summary(job, context.log_file_path, report.port_name);

        std::vector<std::string> notes;
        if (report.restart_required) notes.emplace_back(RESTART_REQUIRED_TEXT);
        if (job.set_as_default) {
            const std::optional<std::string> error = make_default_printer(job, context);
            outcome.default_printer = error ? "failed: " + *error : "done";
            if (error) notes.push_back("The printer could not be set as the default printer: " + *error);
        }
        outcome.message = "Printer '" + job.printer_name + "' " + (report.updated ? "updated" : "installed") +
                          " successfully.\n\n" + text::join_lines(notes);
    } catch (const std::exception& error) {
        outcome = failed_installation(job, error, context.log_file_path);
    }
    return outcome;
}

}  // namespace install
