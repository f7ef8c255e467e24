#pragma once
// A private folder in the system's temporary folder that is removed, with everything in it, when
// its owner goes, however it goes; held open until then. Removal errors are ignored: nothing
// useful can follow them.

#include <filesystem>
#include <string_view>
#include "runtime/app_folders.h"

namespace support {

class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string_view prefix) : held_(runtime::create_private_temp_dir(prefix)) {}
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() { held_.remove_tree(); }

    const std::filesystem::path& path() const { return held_.path(); }

private:
    platform::HeldFolder held_;
};

}  // namespace support
