#include "runtime/app_folders.h"

#include <array>
#include <cstdio>
#include <system_error>

#include "platform/platform.h"
#include "runtime/run_log.h"
#include "runtime/version.h"
#include "text/path_text.h"

namespace runtime {

namespace fs = std::filesystem;

fs::path choose_base_folder(const std::optional<std::string>& program_data,
                            const std::optional<std::string>& local_app_data, const fs::path& temp_dir)
{
    if (program_data && !program_data->empty()) return text::utf8_path(*program_data);
    if (local_app_data && !local_app_data->empty()) return text::utf8_path(*local_app_data);
    return temp_dir;
}

fs::path get_app_data_dir()
{
    const fs::path base = choose_base_folder(platform::get_env("ProgramData"), platform::get_env("LOCALAPPDATA"),
                                             platform::system_temp_dir());
    fs::path dir = base / "QEL" / "PrinterInstaller";
    fs::create_directories(dir);
    return dir;
}

std::string file_name_timestamp(std::chrono::system_clock::time_point when)
{
    const std::tm t = platform::local_time(when);
    std::array<char, 64> stamp{};
    std::snprintf(stamp.data(), stamp.size(), "%04d%02d%02d_%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1,
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return stamp.data();
}

std::string log_file_name(std::chrono::system_clock::time_point when)
{
    return "install_" + file_name_timestamp(when) + ".log";
}

LogSetup setup_logging()
{
    LogSetup setup;
    setup.app_dir = get_app_data_dir();
    const fs::path log_dir = setup.app_dir / "Logs";
    fs::create_directories(log_dir);
    setup.log_file_path = log_dir / log_file_name(std::chrono::system_clock::now());
    open_run_log(setup.log_file_path);
    log_info("Installer started");
    log_info(std::string("App version: ") + APP_VERSION);
    return setup;
}

fs::path create_private_temp_dir(std::string_view prefix)
{
    std::array<std::uint8_t, 16> random{};
    platform::random_bytes(random);
    std::string name(prefix);
    for (const std::uint8_t b : random) {
        std::array<char, 3> hex{};
        std::snprintf(hex.data(), hex.size(), "%02x", b);
        name += hex.data();
    }
    fs::path dir = platform::system_temp_dir() / text::utf8_path(name);
    platform::create_private_directory(dir);
    return dir;
}

}  // namespace runtime
