#include "runtime/folder_removal.h"

#include "platform/platform.h"

namespace runtime {

namespace fs = std::filesystem;

namespace {

// A copy from a read-only medium keeps the attribute, and Windows refuses to delete such a file.
bool remove_one(const fs::path& path)
{
    if (platform::remove_entry(path)) return true;
    try {
        platform::clear_read_only(path);
    } catch (...) {
        return false;
    }
    return platform::remove_entry(path);
}

}  // namespace

bool remove_folder_tree(const fs::path& folder)
{
    try {
        // Asked of the platform: the C++ library enters junctions on Windows, and its listing
        // stops at 260 characters there, where a package's deep paths go on.
        if (platform::entry_kind(folder) == platform::EntryKind::folder) {
            // std::filesystem::remove_all would give up at the first entry it cannot remove.
            for (const fs::path& child : platform::folder_entries(folder)) remove_folder_tree(child);
        }
        return remove_one(folder);
    } catch (...) {
        return false;
    }
}

}  // namespace runtime
