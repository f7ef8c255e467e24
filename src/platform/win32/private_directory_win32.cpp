// The installer runs elevated and unpacks driver files into a temporary folder before the print
// system reads them; a folder that ordinary users could write to would let them swap files in
// between. So the folder's access list is set at creation (no window with default rights), shuts
// out what the parent would pass down, and is handed on to everything created inside; and the
// folder is held open for its whole life, so it cannot be renamed away and replaced. Before the
// folder is used, the path the held handle really names is compared with the one asked for: a
// junction or link anywhere on the way would have put it somewhere else.
#include <windows.h>

#include <sddl.h>
#include <winternl.h>

#include <stdexcept>
#include <utility>

#include "platform/platform.h"
#include "platform/win32/private_folder_descriptor.h"
#include "platform/win32/win32_error.h"
#include "text/path_text.h"

namespace platform {

namespace win32 {

namespace {

// Owned by Administrators (O:BA); protected (P): nothing inherited from the parent. Full access
// (FA) for Administrators (BA) and SYSTEM (SY), passed on to files (OI) and folders (CI) inside.
constexpr const wchar_t* PRIVATE_FOLDER_SDDL = L"O:BAD:P(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)";

}  // namespace

LocalMemory<void> private_folder_descriptor()
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(PRIVATE_FOLDER_SDDL, SDDL_REVISION_1, &descriptor,
                                                                 nullptr)) {
        throw_last_error("ConvertStringSecurityDescriptorToSecurityDescriptorW");
    }
    return LocalMemory<void>(descriptor);
}

}  // namespace win32

namespace fs = std::filesystem;

namespace {

// The NT form of a full DOS path, which NtCreateFile takes: "\??\C:\dir", "\??\UNC\server\share";
// the long form with its "\\?\" written as the NT namespace's "\??\".
std::wstring nt_path(const fs::path& path)
{
    return L"\\??\\" + long_path(path).native().substr(4);
}

// The full path of what the handle names, every link and junction resolved, in the \\?\ form
// long_path gives ("\\?\C:\dir", "\\?\UNC\server\share\dir").
std::wstring final_path(HANDLE handle)
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle, buffer.data(), static_cast<DWORD>(buffer.size()),
                                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) win32::throw_last_error("GetFinalPathNameByHandleW");
        if (length < buffer.size()) {
            buffer.resize(length);
            return buffer;
        }
        buffer.resize(length);  // too small: `length` counts the terminator
    }
}

bool same_path(std::wstring_view a, std::wstring_view b)
{
    return ::CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

}  // namespace

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, nullptr))
{
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept
{
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

void HeldFolder::release() noexcept
{
    if (handle_ != nullptr) ::CloseHandle(static_cast<HANDLE>(std::exchange(handle_, nullptr)));
}

HeldFolder create_private_directory(const fs::path& path)
{
    if (!path.is_absolute()) throw std::invalid_argument("create_private_directory needs a full path");
    const win32::LocalMemory<void> descriptor = win32::private_folder_descriptor();
    std::wstring name = nt_path(path);
    UNICODE_STRING unicode_name{};
    unicode_name.Buffer = name.data();
    unicode_name.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    unicode_name.MaximumLength = unicode_name.Length;
    OBJECT_ATTRIBUTES attributes{};
    attributes.Length = sizeof(attributes);
    attributes.ObjectName = &unicode_name;
    attributes.Attributes = OBJ_CASE_INSENSITIVE;
    attributes.SecurityDescriptor = descriptor.get();
    IO_STATUS_BLOCK status_block{};
    HANDLE handle = nullptr;
    // One call creates the folder with its access list and opens it without delete sharing:
    // CreateDirectoryW and a later open would leave a moment to swap the folder in between.
    // DELETE, so that the clean-up removes the folder through this handle, last.
    const NTSTATUS status = ::NtCreateFile(&handle, DELETE | FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES |
                                                        FILE_WRITE_ATTRIBUTES | SYNCHRONIZE,
                                           &attributes,
                                           &status_block, nullptr, FILE_ATTRIBUTE_NORMAL,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_CREATE,
                                           FILE_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    if (status < 0) {
        const ULONG error = ::RtlNtStatusToDosError(status);
        throw fs::filesystem_error("Cannot create folder", path,
                                   std::error_code(static_cast<int>(error), std::system_category()));
    }
    HeldFolder held(path, handle);
    const std::wstring intended = long_path(path).native();
    const std::wstring reached = final_path(handle);
    if (!same_path(reached, intended)) {
        // Made where a link led: taken away again, and nothing is put into it.
        held.remove_tree();
        throw std::runtime_error("The folder " + text::path_utf8(path) + " was made at " +
                                 text::path_utf8(fs::path(reached)) +
                                 ": a link or junction is in its path, so it is not used.");
    }
    return held;
}

}  // namespace platform
