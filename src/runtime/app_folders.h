#pragma once
// Where a run keeps what outlives it (the application folder with its logs and support files) and
// the private temporary folders it works in.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

// The base of the application folder: ProgramData, else LOCALAPPDATA, else the temporary folder;
// a variable that is set but empty counts as unset.
std::filesystem::path choose_base_folder(const std::optional<std::string>& program_data,
                                         const std::optional<std::string>& local_app_data,
                                         const std::filesystem::path& temp_dir);

// The application folder (base\QEL\PrinterInstaller), created with its parents.
std::filesystem::path get_app_data_dir();

struct LogSetup {
    std::filesystem::path app_dir;
    std::filesystem::path log_file_path;
};

// "YYYYMMDD_HHMMSS", local time: how every file name of the program carries a moment.
std::string file_name_timestamp(std::chrono::system_clock::time_point when);

// "install_{YYYYMMDD_HHMMSS}.log" for the given moment, local time.
std::string log_file_name(std::chrono::system_clock::time_point when);

// Creates the Logs folder, opens the run log for appending and writes its first two lines.
LogSetup setup_logging();

// A new folder in the system's temporary folder named `prefix` plus 32 random hexadecimal digits,
// created exclusively and readable only by its owner (Administrators and SYSTEM on Windows).
std::filesystem::path create_private_temp_dir(std::string_view prefix);

// The run's own temporary folder prefix.
inline constexpr std::string_view RUN_TEMP_PREFIX = "qel_printer_installer_";

}  // namespace runtime
