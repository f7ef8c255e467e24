#pragma once
// One run of either program: the application folder with its run log and support-file folder, and
// the run's private temporary folder, held from start to clean-up. Both front ends create exactly
// one, so the folders, the log's first lines and the clean-up are the same wherever a run starts.

#include <filesystem>
#include <string_view>

#include "platform/platform.h"
#include "runtime/app_folders.h"

namespace runtime {

class RunSession {
public:
    // Chooses the application folder (with its Logs and support-file folders), opens the run log with
    // `first_line` as its first record and creates the run's temporary folder. Throws when any of
    // them cannot be made.
    RunSession(const BaseFolders& bases, std::string_view first_line);
    // Removes the temporary folder unless clean_up() ran or keep_temp_folder() was asked for.
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    const std::filesystem::path& app_dir() const noexcept { return app_dir_; }
    const std::filesystem::path& log_file_path() const noexcept { return log_file_path_; }
    const std::filesystem::path& support_dir() const noexcept { return support_dir_; }
    const std::filesystem::path& temp_dir() const noexcept { return temp_dir_; }
    bool cleaned_up() const noexcept { return cleaned_up_; }

    // Releases and removes the temporary folder, once, and logs whether everything went: a run that
    // leaves its package copy behind every time would otherwise fill the disk unnoticed.
    void clean_up() noexcept;
    // For a run that ends while a worker may still use the folder: it stays where it is.
    void keep_temp_folder() noexcept { cleaned_up_ = true; }

private:
    std::filesystem::path app_dir_;
    std::filesystem::path log_file_path_;
    std::filesystem::path support_dir_;
    // Held open until the clean-up so that it cannot be swapped for another folder.
    platform::HeldFolder temp_folder_;
    std::filesystem::path temp_dir_;
    bool cleaned_up_ = false;
};

}  // namespace runtime
