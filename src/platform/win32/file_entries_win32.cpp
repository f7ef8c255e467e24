// Looking at and removing single entries of the program's folders without the C runtime, whose
// functions neither see junctions nor take paths beyond 260 characters. Every path is passed in
// its long_path form, which the system takes at any length and does not normalise (the program's
// own paths are full and normal already).
#include <windows.h>

#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/win32/win32_error.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

DWORD attributes_of(const fs::path& path) { return ::GetFileAttributesW(long_path(path).c_str()); }

struct FindHandle {
    void operator()(HANDLE handle) const { ::FindClose(handle); }
};

}  // namespace

EntryKind entry_kind(const fs::path& path)
{
    const DWORD attributes = attributes_of(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return EntryKind::missing;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::link;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? EntryKind::folder : EntryKind::file;
}

std::vector<fs::path> folder_entries(const fs::path& folder)
{
    std::vector<fs::path> entries;
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = long_path(folder).native() + L"\\*";
    const HANDLE raw = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (raw == INVALID_HANDLE_VALUE) return entries;
    const std::unique_ptr<void, FindHandle> search(raw);
    do {
        const std::wstring_view name(found.cFileName);
        if (name != L"." && name != L"..") entries.push_back(folder / fs::path(std::wstring(name)));
    } while (::FindNextFileW(raw, &found));
    return entries;
}

bool remove_entry(const fs::path& path)
{
    const std::wstring name = long_path(path).native();
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // RemoveDirectoryW takes a folder link or junction away as itself; DeleteFileW a file link.
    // Wine refuses the first for a Unix link to a folder, so the second is tried as well.
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || !::RemoveDirectoryW(name.c_str())) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            ::DeleteFileW(name.c_str());
    }
    return ::GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES;
}

void clear_read_only(const fs::path& path)
{
    // Both functions act on a link itself, not on what it points at.
    const std::wstring name = long_path(path).native();
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) win32::throw_last_error("GetFileAttributesW");
    if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return;
    if (!::SetFileAttributesW(name.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)))
        win32::throw_last_error("SetFileAttributesW");
}

}  // namespace platform
