#pragma once
// Removing the program's own temporary folders. They are removed with administrator rights, so a
// link or junction that someone put inside must go as the link itself: entering it would delete
// whatever it points at.

#include <filesystem>

namespace runtime {

// Removes the folder with everything in it, as far as it can: an entry that cannot be removed is
// left behind and the rest still goes. A link or junction is removed itself, never entered, and a
// read-only entry has the attribute cleared before it is tried again. Returns whether nothing is
// left; it throws nothing.
bool remove_folder_tree(const std::filesystem::path& folder);

}  // namespace runtime
