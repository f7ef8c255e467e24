#include "runtime/run_session.h"

#include <exception>
#include <string>

#include "platform/platform.h"
#include "runtime/run_log.h"
#include "text/path_text.h"

namespace runtime {

namespace fs = std::filesystem;

namespace {

// What the system's temporary-path query reads on Windows (TMP first) and on POSIX.
constexpr std::string_view TEMP_VARIABLES[] = {"TMP", "TEMP", "TMPDIR"};

}  // namespace

RunSession::RunSession(const BaseFolders& bases, std::string_view first_line)
{
    const LogSetup logging = setup_logging(bases, first_line);
    app_dir_ = logging.app_dir;
    log_file_path_ = logging.log_file_path;
    support_dir_ = app_dir_ / text::utf8_path(SUPPORT_FOLDER_NAME);
    temp_folder_ = create_private_temp_dir(RUN_TEMP_PREFIX, app_dir_ / text::utf8_path(RUN_FOLDERS_NAME));
    temp_dir_ = temp_folder_.path();
    // Made inside the held folder, whose access list it inherits.
    const fs::path scratch = temp_dir_ / "tmp";
    fs::create_directory(scratch);
    for (const std::string_view name : TEMP_VARIABLES) {
        saved_temp_variables_.emplace_back(std::string(name), platform::get_env(name));
        platform::set_env(name, text::path_utf8(scratch));
    }
}

RunSession::~RunSession()
{
    clean_up();
    restore_temp_variables();
}

void RunSession::restore_temp_variables() noexcept
{
    for (const auto& [name, value] : saved_temp_variables_) {
        try {
            platform::set_env(name, value);
        } catch (...) {
            // Nothing of the run is left to use it.
        }
    }
    saved_temp_variables_.clear();
}

void RunSession::clean_up() noexcept
{
    if (cleaned_up_ || temp_dir_.empty()) return;
    cleaned_up_ = true;
    restore_temp_variables();
    try {
        if (temp_folder_.remove_tree()) {
            log_info("Cleaned up temp dir: " + text::path_utf8(temp_dir_));
        } else {
            log_warning("Could not remove everything in temp dir: " + text::path_utf8(temp_dir_));
        }
    } catch (const std::exception& error) {
        log_warning(std::string("Cleanup failed: ") + error.what());
    }
}

}  // namespace runtime
