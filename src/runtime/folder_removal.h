#pragma once
// Removing the program's own temporary folders.

#include <filesystem>

namespace app {

// Removes the folder with everything in it, as far as it can: an entry that cannot be removed is
// left behind and the rest still goes. Links are removed, never followed. Reports nothing.
void remove_folder_tree(const std::filesystem::path& folder);

}  // namespace app
