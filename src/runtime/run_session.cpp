#include "runtime/run_session.h"

#include <exception>
#include <string>

#include "runtime/folder_removal.h"
#include "runtime/run_log.h"
#include "text/path_text.h"

namespace runtime {

namespace fs = std::filesystem;

RunSession::RunSession(const BaseFolders& bases, std::string_view first_line)
{
    const LogSetup logging = setup_logging(bases, first_line);
    app_dir_ = logging.app_dir;
    log_file_path_ = logging.log_file_path;
    support_dir_ = app_dir_ / text::utf8_path(SUPPORT_FOLDER_NAME);
    temp_folder_ = create_private_temp_dir(RUN_TEMP_PREFIX);
    temp_dir_ = temp_folder_.path();
}

RunSession::~RunSession() { clean_up(); }

void RunSession::clean_up() noexcept
{
    if (cleaned_up_ || temp_dir_.empty()) return;
    cleaned_up_ = true;
    try {
        temp_folder_.release();
        if (remove_folder_tree(temp_dir_)) {
            log_info("Cleaned up temp dir: " + text::path_utf8(temp_dir_));
        } else {
            log_warning("Could not remove everything in temp dir: " + text::path_utf8(temp_dir_));
        }
    } catch (const std::exception& error) {
        log_warning(std::string("Cleanup failed: ") + error.what());
    }
}

}  // namespace runtime
