#pragma once
// One run of either program: the application folder with its run log and support-file folder, and
// the run's private temporary folder, held from start to clean-up. Both front ends create exactly
// one, so the folders, the log's first lines and the clean-up are the same wherever a run starts.
//
// The run folder lies in the application folder's Temp, not in the user's TEMP: the elevated run
// imports registry files from it, and a user who controls a path can re-point a junction in it.
// While the session lasts, this process's temporary folder (its TMP, TEMP and TMPDIR, which the
// system's temporary-path query reads and the children get) is the run folder's "tmp", so the
// support export's folders and every child's scratch files are inside the protected folder too.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "runtime/app_folders.h"

namespace runtime {

class RunSession {
public:
    // Chooses the application folder (with its Logs and support-file folders), opens the run log with
    // `first_line` as its first record and creates the run's temporary folder. Throws when any of
    // them cannot be made.
    RunSession(const BaseFolders& bases, std::string_view first_line);
    // Removes the temporary folder unless clean_up() ran or keep_temp_folder() was asked for, and
    // gives the process its temporary folder back.
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    const std::filesystem::path& app_dir() const noexcept { return app_dir_; }
    const std::filesystem::path& log_file_path() const noexcept { return log_file_path_; }
    const std::filesystem::path& support_dir() const noexcept { return support_dir_; }
    const std::filesystem::path& temp_dir() const noexcept { return temp_dir_; }
    bool cleaned_up() const noexcept { return cleaned_up_; }

    // Removes the temporary folder through its held handle, once, and logs whether everything went: a run that
    // leaves its package copy behind every time would otherwise fill the disk unnoticed.
    void clean_up() noexcept;
    // For a run that ends while a worker may still use the folder: it stays where it is.
    void keep_temp_folder() noexcept { cleaned_up_ = true; }

private:
    void restore_temp_variables() noexcept;

    std::filesystem::path app_dir_;
    std::filesystem::path log_file_path_;
    std::filesystem::path support_dir_;
    // Held open until the clean-up so that it cannot be swapped for another folder.
    platform::HeldFolder temp_folder_;
    std::filesystem::path temp_dir_;
    // The variables naming the process's temporary folder as they were before the session.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_temp_variables_;
    bool cleaned_up_ = false;
};

}  // namespace runtime
