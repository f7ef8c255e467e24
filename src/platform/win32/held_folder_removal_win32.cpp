// Removing a held folder tree through handles. The tree is removed with administrator rights, and
// a path walked step by step can be re-pointed between two steps by whoever controls a folder on
// it; so every entry is opened relative to the handle of its parent, never by a path, a link or
// junction is opened as itself (FILE_OPEN_REPARSE_POINT) and deleted as itself, and each entry is
// deleted through its own handle. The held folder's handle goes last.
#include <windows.h>

#include <winternl.h>

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/folder_listing.h"
#include "platform/win32/unique_handle.h"

namespace platform {

namespace {

// FileDispositionInfoEx and its flags (Windows 10 1607 and later); the SDK offers them only to
// programs that require that version, and the program also runs where they are refused.
constexpr auto DISPOSITION_INFO_EX = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
struct DispositionInfoEx {
    DWORD flags;
};
constexpr DWORD DISPOSITION_DELETE = 0x01;
constexpr DWORD DISPOSITION_POSIX_SEMANTICS = 0x02;
constexpr DWORD DISPOSITION_IGNORE_READONLY_ATTRIBUTE = 0x10;

struct Entry {
    std::wstring name;
    DWORD attributes;
};

bool is_link(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }
bool is_folder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

std::vector<Entry> list_entries(HANDLE folder)
{
    std::vector<Entry> entries;
    win32::list_folder(folder, [&](std::wstring_view name, DWORD attributes) {
        entries.push_back({std::wstring(name), attributes});
    });
    return entries;
}

// The entry `name` of the folder, opened as itself (a link is not followed) with the rights to list
// and delete it.
win32::UniqueHandle open_entry(HANDLE folder, const std::wstring& name)
{
    std::wstring writable = name;
    UNICODE_STRING unicode_name{};
    unicode_name.Buffer = writable.data();
    unicode_name.Length = static_cast<USHORT>(writable.size() * sizeof(wchar_t));
    unicode_name.MaximumLength = unicode_name.Length;
    OBJECT_ATTRIBUTES attributes{};
    attributes.Length = sizeof(attributes);
    attributes.RootDirectory = folder;
    attributes.ObjectName = &unicode_name;
    attributes.Attributes = OBJ_CASE_INSENSITIVE;
    IO_STATUS_BLOCK status_block{};
    HANDLE handle = nullptr;
    const NTSTATUS status = ::NtCreateFile(
        &handle, DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE, &attributes,
        &status_block, nullptr, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, FILE_OPEN,
        FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    return win32::UniqueHandle(status < 0 ? nullptr : handle);
}

DWORD attributes_of(HANDLE handle)
{
    FILE_BASIC_INFO basic{};
    if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof(basic))) return INVALID_FILE_ATTRIBUTES;
    return basic.FileAttributes;
}

// Marks the entry for deletion through its handle: at once and even when read-only where the
// system takes POSIX semantics (Windows 10 1607 and later on NTFS); elsewhere with the plain
// disposition, once a read-only attribute is cleared. The name goes when the last handle closes.
bool delete_by_handle(HANDLE handle)
{
    DispositionInfoEx posix{DISPOSITION_DELETE | DISPOSITION_POSIX_SEMANTICS | DISPOSITION_IGNORE_READONLY_ATTRIBUTE};
    if (::SetFileInformationByHandle(handle, DISPOSITION_INFO_EX, &posix, sizeof(posix))) return true;
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof(basic)) &&
        (basic.FileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        basic.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
        if (basic.FileAttributes == 0) basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
        ::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof(basic));
    }
    FILE_DISPOSITION_INFO plain{};
    plain.DeleteFile = TRUE;
    return ::SetFileInformationByHandle(handle, FileDispositionInfo, &plain, sizeof(plain)) != FALSE;
}

// Empties the folder; returns whether every entry went.
bool remove_contents(HANDLE folder)
{
    bool all_gone = true;
    for (const Entry& entry : list_entries(folder)) {
        const win32::UniqueHandle child = open_entry(folder, entry.name);
        if (!child) {
            all_gone = false;
            continue;
        }
        // Either report of a link counts: the listing's, or the handle's.
        const DWORD attributes = attributes_of(child.get());
        const bool link = is_link(entry.attributes) || attributes == INVALID_FILE_ATTRIBUTES || is_link(attributes);
        if (!link && is_folder(attributes) && !remove_contents(child.get())) all_gone = false;
        if (!delete_by_handle(child.get())) all_gone = false;
    }
    return all_gone;
}

}  // namespace

bool HeldFolder::remove_tree() noexcept
{
    if (handle_ == nullptr) return false;
    try {
        const win32::UniqueHandle folder(std::exchange(handle_, nullptr));
        const bool contents_gone = remove_contents(folder.get());
        return delete_by_handle(folder.get()) && contents_gone;
    } catch (...) {
        return false;
    }
}

}  // namespace platform
