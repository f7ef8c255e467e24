#pragma once
// A private folder in the system's temporary folder that is removed, with everything in it, when
// its owner goes, however it goes. Removal errors are ignored: nothing useful can follow them.

#include <filesystem>
#include <string_view>
#include <system_error>

#include "runtime/app_folders.h"

namespace support {

class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string_view prefix) : path_(runtime::create_private_temp_dir(prefix)) {}
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace support
