#include "runtime/app_folders.h"

#include <array>
#include <cstdio>
#include <stdexcept>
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

BaseFolders system_base_folders()
{
    return {platform::program_data_dir(), platform::get_env("LOCALAPPDATA"), platform::system_temp_dir()};
}

namespace {

struct Refused {
    std::string reason;
};

// Creates (where missing) and checks one folder of the application folder's path.
void make_checked_folder(const fs::path& dir, bool machine_wide)
{
    if (machine_wide) {
        platform::create_shared_directory(dir);
    } else {
        std::error_code exists;
        if (!fs::create_directory(dir, exists) && exists) throw fs::filesystem_error("Cannot create folder", dir, exists);
    }
    if (const std::optional<std::string> why = platform::folder_refusal(dir, machine_wide)) {
        throw Refused{"Application folder not used: " + text::path_utf8(dir) + ": " + *why};
    }
}

fs::path make_app_folder(const fs::path& base, bool machine_wide)
{
    fs::create_directories(base);
    const fs::path app_dir = base / "QEL" / "PrinterInstaller";
    make_checked_folder(base / "QEL", machine_wide);
    make_checked_folder(app_dir, machine_wide);
    make_checked_folder(app_dir / "Logs", machine_wide);
    make_checked_folder(app_dir / text::utf8_path(SUPPORT_FOLDER_NAME), machine_wide);
    make_checked_folder(app_dir / text::utf8_path(RUN_FOLDERS_NAME), machine_wide);
    return app_dir;
}

}  // namespace

AppFolderChoice choose_app_folder(const BaseFolders& bases)
{
    struct Candidate {
        fs::path base;
        bool machine_wide;
    };
    std::vector<Candidate> candidates;
    if (bases.program_data && !bases.program_data->empty()) candidates.push_back({*bases.program_data, true});
    if (bases.local_app_data && !bases.local_app_data->empty())
        candidates.push_back({text::utf8_path(*bases.local_app_data), false});
    candidates.push_back({bases.temp_dir, false});

    AppFolderChoice choice;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        try {
            choice.app_dir = make_app_folder(candidates[i].base, candidates[i].machine_wide);
            return choice;
        } catch (const Refused& refused) {
            if (i + 1 == candidates.size()) throw std::runtime_error(refused.reason);
            choice.refusals.push_back(refused.reason);
        }
    }
    throw std::logic_error("no base folder");  // the temporary folder is always a candidate
}

fs::path get_app_data_dir(const BaseFolders& bases) { return choose_app_folder(bases).app_dir; }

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

LogSetup setup_logging(const BaseFolders& bases, std::string_view first_line)
{
    LogSetup setup;
    const AppFolderChoice choice = choose_app_folder(bases);
    setup.app_dir = choice.app_dir;
    // A new file every run, never one found there (which someone could have prepared).
    setup.log_file_path = open_new_run_log(setup.app_dir / "Logs",
                                           "install_" + file_name_timestamp(std::chrono::system_clock::now()));
    log_info(first_line);
    log_info(std::string("App version: ") + APP_VERSION);
    for (const std::string& refusal : choice.refusals) log_warning(refusal);
    return setup;
}

platform::HeldFolder create_private_temp_dir(std::string_view prefix, const fs::path& parent)
{
    std::array<std::uint8_t, 16> random{};
    platform::random_bytes(random);
    std::string name(prefix);
    for (const std::uint8_t b : random) {
        std::array<char, 3> hex{};
        std::snprintf(hex.data(), hex.size(), "%02x", b);
        name += hex.data();
    }
    return platform::create_private_directory(parent / text::utf8_path(name));
}

}  // namespace runtime
