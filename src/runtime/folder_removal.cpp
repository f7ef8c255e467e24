#include "app/folder_removal.h"

#include <system_error>
#include <vector>

namespace app {

namespace fs = std::filesystem;

void remove_folder_tree(const fs::path& folder)
{
    std::error_code error;
    if (fs::is_directory(fs::symlink_status(folder, error))) {
        // std::filesystem::remove_all gives up at the first entry it cannot remove.
        std::vector<fs::path> children;
        for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            children.push_back(it->path());
        for (const fs::path& child : children) remove_folder_tree(child);
    }
    fs::remove(folder, error);
}

}  // namespace app
