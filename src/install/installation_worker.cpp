#include "install/installation_worker.h"

#include <exception>

#include "install/install_summary.h"
#include "runtime/run_log.h"
#include "text/path_text.h"

namespace install {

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
        install_printer_job(job, context);
        outcome.success = true;
        outcome.summary = completed_summary(job, context.log_file_path);
        outcome.message = "Printer '" + job.printer_name + "' installed successfully.\n\n";
    } catch (const std::exception& error) {
        outcome = failed_installation(job, error, context.log_file_path);
    }
    return outcome;
}

}  // namespace install
