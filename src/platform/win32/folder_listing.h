#pragma once
// The entries of an open folder, listed through its handle ("." and ".." left out).

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win32 {

// Calls `each` with every entry's name and attributes as the listing reports them. The handle
// needs FILE_LIST_DIRECTORY.
void list_folder(HANDLE folder, const std::function<void(std::wstring_view name, DWORD attributes)>& each);

// The entries' names.
std::vector<std::wstring> entry_names(HANDLE folder);

}  // namespace platform::win32
